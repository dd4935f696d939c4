// Auto-sized captions take exactly the size QLabel's own hint gives for their
// text, also when a text comes back after others, and the fixed-size artist
// caption keeps its designed size.
#include "player/main/window/caption_fit.h"
#include "tests/player/main/window_fixture.h"

namespace tunavo::testing {
namespace {

// The tests put texts into captions through the window and compare each label's size with what
// QLabel reports for the text it then holds. Labels in kFitted must follow their text, whatever
// was shown before, while the artist caption must ignore it. The last test drives CaptionFit on a
// bare label, with no window involved.
class CaptionSize : public WindowTest {};

// ArtistA is left out because its size must not follow its text.
constexpr Label kFitted[] = {Label::LengthA, Label::PositionA, Label::ELTimeA,  Label::ELTimeB,
                             Label::ELTimeC, Label::ELTimeD,   Label::PlayMode1};

TEST_F(CaptionSize, FittedCaptionsTakeTheLabelsOwnHint) {
    // "0" stands first and last, so a text seen before comes back after others. The empty text,
    // the tab and the runs of wide and narrow letters are there because their widths can't be told
    // from the number of characters.
    const char* texts[] = {
        "0",           "1",           "7",         "10", "1111111", "0000000", "4294967295",  "-12",
        "Normal play", "Random play", "Slow play", "",   "a\tb",    "W W W",   "iiiiiiiiiii", "0"};
    for (Label which : kFitted) {
        QLabel& label = window.label(which);
        for (const char* text : texts) {
            window.setCaption(which, text);
            EXPECT_EQ(label.size(), label.sizeHint())
                << label.objectName().toStdString() << " \"" << text << "\"";
        }
    }
}

TEST_F(CaptionSize, ManyTextsInTurnEachFitted) {
    // More texts than are kept, each coming back once after the others.
    QLabel& position = window.label(Label::PositionA);
    // The second round repeats the same 400 texts in the same order, so each returns after 399
    // others.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 400; ++i) {
            // The factor and the prime modulus make all 400 texts different and of mixed length: 0
            // gives "0", 1 gives "7919", and 127 gives 1005713 - 1000003 = "5710".
            const std::string text = std::to_string(i * 7919 % 1000003);
            window.setCaption(Label::PositionA, text);
            ASSERT_EQ(position.size(), position.sizeHint()) << text;
        }
    }
}

TEST_F(CaptionSize, ArtistKeepsItsDesignedSize) {
    QLabel& artist = window.label(Label::ArtistA);
    // Read before the first caption change, as this is the size both later checks compare with.
    const QSize designed = artist.size();
    window.setCaption(Label::ArtistA, "(01) A much longer title than the caption can show.mp3");
    EXPECT_EQ(artist.text().toStdString(),
              "(01) A much longer title than the caption can show.mp3");
    EXPECT_EQ(artist.size(), designed);
    window.setCaption(Label::ArtistA, "x");
    EXPECT_EQ(artist.size(), designed);
}

TEST(CaptionFitAlone, MeasuresTheTextTheLabelHoldsNow) {
    QLabel label;
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CaptionFit fit;
    for (const char* text : {"12", "123456", "12"}) {
        label.setText(QString::fromLatin1(text));
        // sizeFor is checked before fit, while the label still has its former size, so the answer
        // must come from the text and not from the current size.
        EXPECT_EQ(fit.sizeFor(label), label.sizeHint()) << text;
        fit.fit(label);
        EXPECT_EQ(label.size(), label.sizeHint()) << text;
    }
}

} // namespace
} // namespace tunavo::testing
