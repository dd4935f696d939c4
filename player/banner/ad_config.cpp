/*
 * Turns the settings file into AdSettings in two passes: first all raw items are read, then each
 * is trimmed, decoded and lower-cased. Nothing is stored until the read has succeeded, so a file
 * that ends early never leaves old and new values mixed.
 */
#include "player/banner/ad_config.h"

#include "platform/ascii_case.h"
#include "platform/trace.h"
#include "player/banner/config_items.h"
#include "player/banner/mdl_crypt.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tunavo {

namespace {

// Strips spaces only; tabs stay and make the item fail to decode.
std::string trimSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string decodeItem(const ConfigItem& item) {
    if (item.overlong)
        return {};
    return ascii::lowered(mdlCrypt::DecodeDigitPairs(trimSpaces(item.text)));
}

} // namespace

void ReadAdConfig(const std::string& programFolder, AdSettings& settings) {
    const std::string file = programFolder + kAdConfigName;
    std::error_code error;
    std::ifstream in;
    // A folder opens like an empty file would; it is a file that cannot be read.
    if (std::filesystem::is_regular_file(file, error))
        in.open(file, std::ios::binary);
    if (!in.is_open()) {
        TRACE("banner", "cannot open %s", file.c_str());
        return;
    }
    constexpr std::size_t kCount = std::size(kAdConfigItems);
    std::vector<ConfigItem> items;
    // An empty file skips the reader, which would return false for it, and goes on with no items.
    if (in.peek() != std::char_traits<char>::eof() && !readConfigItems(in, kCount, items)) {
        TRACE("banner", "%s ends after %zu items", file.c_str(), items.size());
        return;
    }
    // Adds blank items after an empty file, which clear the settings; after a full read it changes
    // nothing.
    items.resize(kCount);
    for (std::size_t i = 0; i < kCount; ++i)
        settings.*kAdConfigItems[i].setting = decodeItem(items[i]);
}

} // namespace tunavo
