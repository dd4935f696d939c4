#include "platform/files/name_order.h"

#include <gtest/gtest.h>

namespace {

TEST(NameOrderTest, FoldsCaseAcrossScriptsAndKeepsBytesThatAreNotUtf8) {
    const struct {
        char32_t c, folded;
    } folds[] = {
        {U'A', U'a'},
        {U'z', U'z'},
        {U'\u00C9', U'\u00E9'}, // É
        {U'\u00DF', U'\u00DF'}, // ß folds to two letters: it stays
        {U'\u0100', U'\u0101'},
        {U'\u0101', U'\u0101'}, // Latin Extended-A pairs
        {U'\u0130', U'\u0130'}, // İ folds to two letters too
        {U'\u03A3', U'\u03C3'},
        {U'\u03C2', U'\u03C3'}, // Σ and final ς
        {U'\u042F', U'\u044F'},
        {U'\u0401', U'\u0451'}, // Я, Ё
        {U'\u10A0', U'\u2D00'},
        {U'\uFF21', U'\uFF41'},         // Georgian, full-width A
        {U'\U00010400', U'\U00010428'}, // Deseret
        {U'\u3042', U'\u3042'},         // あ has no case
    };
    for (const auto& f : folds)
        EXPECT_EQ(uint32_t(f.folded), uint32_t(files::FoldCase(f.c))) << std::hex << uint32_t(f.c);

    const struct {
        const char* name;
        std::u32string key;
    } keys[] = {
        {"AbC", U"abc"},
        {"\xD0\xAF\xD0\xB1", U"\u044F\u0431"},
        {"d\xE9mo", U"d\u00E9mo"},               // Latin-1 é: the byte's value
        {"\xC0\xAF", U"\u00C0\u00AF"},           // overlong '/': two bytes
        {"\xE3\x81", U"\u00E3\u0081"},           // cut short
        {"\xED\xA0\x80", U"\u00ED\u00A0\u0080"}, // a surrogate
    };
    for (const auto& k : keys)
        EXPECT_TRUE(k.key == files::nameOrderKey(k.name)) << k.name;

    EXPECT_TRUE(files::nameBefore("Song.mp3", "song.mp3")); // equal keys: by bytes
    EXPECT_FALSE(files::nameBefore("song.mp3", "Song.mp3"));
    EXPECT_FALSE(files::nameBefore("x", "x"));
    EXPECT_TRUE(files::nameBefore("apple", "Banana"));
    EXPECT_TRUE(files::nameBefore("\xD0\xB0\xD0\xB1", "\xD0\x91\xD0\x92")); // аб before БВ
}

} // namespace
