// frmMain's shape, size, layout and start-up state.
#include "player/main/window/caption_bar.h"
#include "player/main/window/image_button.h"
#include "tests/player/main/window_fixture.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScreen>
#include <QStyleOptionHeader>

namespace tunavo::testing {
namespace {

// Checks the window as it stands before any track is played: start-up captions and lights, fixed
// size and rounded outline, control positions, playlist columns and selection, and the caption
// bar. Geometry is compared in exact pixels, apart from centring and sizes that depend on a font.
// Several tests then disturb the window with a resize, a drag or a replaced banner and check how
// it settles. No test here presses Play, so the device record stays out of the picture after the
// start-up check.
class Window : public WindowTest {};

TEST_F(Window, StartsWithTheDesignCaptionsTheStartVolumeAndNothingSent) {
    for (Label label : kAllLabels)
        EXPECT_EQ(Caption(label), startCaption(label));
    EXPECT_EQ(Caption(Label::ArtistA), "No Track loaded.");
    EXPECT_EQ(Caption(Label::PlayMode1), "Normal play");
    EXPECT_EQ(Caption(Label::ELTimeD), "0");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(window.commandLight(i), kBlack);
    // The start volume 498 is three steps of 166, hence three lit shapes.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window.VolumeInd(i), i < 3 ? kVolumeLit : kVolumeUnlit);
    EXPECT_EQ(vars().VolumeLevel(), 498);
    EXPECT_EQ(vars().LastLitLight(), 0);
    EXPECT_FALSE(window.Timer1().isActive());
    EXPECT_EQ(window.lstFiles().rowCount(), 0);
    // This reads the record itself and not Take(), so a command sent during construction or
    // showing would be seen too.
    EXPECT_TRUE(mci.Commands.empty());
    EXPECT_EQ(window.windowTitle().toStdString(), "Tunavo [" TUNAVO_SUPPORT_ADDRESS "]");
    EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(Window, KeepsItsFixedSizeAndRoundedRegion) {
    EXPECT_EQ(window.size(), QSize(378, 460));
    // The margins add up to the window's size: 4 + 370 + 4 = 378 across, and 23 + 433 + 4 = 460
    // down, with the caption bar in the upper 23.
    EXPECT_EQ(window.clientArea().geometry(), QRect(4, 23, 370, 433));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);

    const QRegion region = window.mask();
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 378, 460));
    // The last column is 377 and the last row 459. The point (2, 2) shows that more than the
    // outermost pixel is cut away, while (15, 15) below must lie inside the curve.
    for (QPoint corner :
         {QPoint(0, 0), QPoint(377, 0), QPoint(0, 459), QPoint(377, 459), QPoint(2, 2)})
        EXPECT_FALSE(region.contains(corner)) << corner.x() << "," << corner.y();
    for (QPoint inside :
         {QPoint(189, 0), QPoint(0, 230), QPoint(377, 230), QPoint(189, 459), QPoint(15, 15)})
        EXPECT_TRUE(region.contains(inside)) << inside.x() << "," << inside.y();

    // A wrong size is put right width first; the resize that raises fixes the height.
    struct Sizes : QObject {
        std::vector<QSize> seen;
        // A filter sees the event before the window handles it, so a resize made inside the
        // handler is recorded after the one that caused it. Returning false lets the window still
        // receive the event; true would switch off the correction under test.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize)
                seen.push_back(static_cast<QResizeEvent*>(e)->size());
            return false;
        }
    } sizes;
    window.installEventFilter(&sizes);
    window.resize(500, 300);
    QApplication::processEvents();
    // Width and height are put right in separate resizes, so the size passes through 378 by 300.
    EXPECT_EQ(sizes.seen, (std::vector<QSize>{QSize(500, 300), QSize(378, 300), QSize(378, 460)}));
    sizes.seen.clear();
    window.resize(378, 900);
    QApplication::processEvents();
    // With the width already right, a single correction is enough.
    EXPECT_EQ(sizes.seen, (std::vector<QSize>{QSize(378, 900), QSize(378, 460)}));
    EXPECT_EQ(window.size(), QSize(378, 460));
}

TEST_F(Window, TellsTheWindowManagerItHasOneSize) {
    // Equal minimum and maximum: nothing offers to maximise it.
    EXPECT_EQ(QSize(378, 460), window.windowHandle()->minimumSize());
    EXPECT_EQ(QSize(378, 460), window.windowHandle()->maximumSize());
}

TEST_F(Window, CentredWhenFirstShown) {
    const QRect area = window.screen()->availableGeometry();
    // Halving whole pixels can shift a centre by one, so a difference of 1 is accepted.
    EXPECT_LE(std::abs(window.geometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(window.geometry().center().y() - area.center().y()), 1);
}

TEST_F(Window, ControlsSitWhereTheLayoutPutsThem) {
    auto at = [this](const char* name) {
        // Controls are looked up by object name, so a renamed control fails here. The empty
        // rectangle returned for a missing one lets the remaining checks run without touching a
        // null pointer.
        QWidget* w = window.clientArea().findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w ? w->geometry() : QRect();
    };
    // Pixels = twips / 15, halves to even.
    EXPECT_EQ(at("lblArtist"), QRect(24, 24, 321, 17));
    EXPECT_EQ(at("lblArtistA"), QRect(120, 24, 224, 13));
    EXPECT_EQ(at("lblLength"), QRect(24, 40, 37, 13));
    EXPECT_EQ(at("imgControl_0"), QRect(32, 120, 34, 12));
    EXPECT_EQ(at("imgControl_6"), QRect(256, 136, 17, 12));
    EXPECT_EQ(at("imgControl_10"), QRect(320, 120, 12, 25));
    EXPECT_EQ(at("imgControl_11"), QRect(320, 147, 12, 25));
    EXPECT_EQ(at("imgControl_13"), QRect(287, 161, 12, 10));
    // The bar's 241 pixels are its 3615 twips / 15, the width that the position stroke is scaled
    // to.
    EXPECT_EQ(at("ProgressBar"), QRect(48, 164, 241, 5));
    EXPECT_EQ(at("lstFiles"), QRect(16, 184, 337, 183));
    EXPECT_EQ(at("swfCtrl"), QRect(16, 374, 337, 44));

    // Auto-sized labels keep their place and fit their text.
    QLabel& length = window.label(Label::LengthA);
    window.setCaption(Label::LengthA, "123456789");
    EXPECT_EQ(length.pos(), QPoint(120, 40));
    // The text width depends on the font in use, so only a lower bound can be given.
    EXPECT_GE(length.width(), length.fontMetrics().horizontalAdvance("123456789"));
    const QPalette pal = length.palette();
    EXPECT_EQ(pal.color(QPalette::Window), QColor(0, 0, 64));
    EXPECT_EQ(pal.color(QPalette::WindowText), QColor(0, 255, 255));

    // The position in this list is the button's index. Buttons 12 and 13 have no tip, and their
    // empty entries keep the two after them in step.
    const char* tips[] = {"Previous",
                          "Play",
                          "Pause",
                          "Stop",
                          "Next",
                          "Open",
                          "Slow Play",
                          "Fast Play",
                          "Mute",
                          "Random Select",
                          "Increase Volume",
                          "Decrease Volume",
                          "",
                          "",
                          "Clear Playlist",
                          "Normal Play"};
    for (int i = 0; i < button::kCount; ++i)
        EXPECT_EQ(window.imgControl(i).toolTip().toStdString(), tips[i]) << i;
}

TEST_F(Window, PlaylistShowsOnlyCountAndFileName) {
    PlaylistView& list = window.lstFiles();
    ASSERT_EQ(list.columnCount(), 5);
    const char* headers[] = {"File Path.", "Count.", "File Name.", "Time", "Played"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(list.headerItem()->text(c).toStdString(), headers[c]);
        // The hidden columns still exist and hold text, such as the played mark that other tests
        // read, so column numbers must not close up.
        EXPECT_EQ(list.isColumnHidden(c), c == 0 || c == 3 || c == 4) << c;
    }
    // 500 / 15 is 33 whole pixels, which a wide font may exceed.
    EXPECT_GE(list.columnWidth(1), 33); // its 500 twips, or what its caption needs
    EXPECT_EQ(list.columnWidth(2), 233);
    EXPECT_EQ(list.palette().color(QPalette::Text), QColor(255, 255, 128));
    EXPECT_EQ(list.palette().color(QPalette::Base), QColor(0, 0, 0));
}

TEST_F(Window, TheCountHeaderShowsItsWholeCaption) {
    // The room the header's style leaves the caption between its margins,
    // where the header cuts a caption that does not fit.
    QHeaderView& header = *window.lstFiles().header();
    // The option is filled in by hand for section 1, so that the style can be asked for its label
    // area without painting the header.
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.section = 1;
    option.text = header.model()->headerData(1, Qt::Horizontal).toString();
    option.rect =
        QRect(header.sectionViewportPosition(1), 0, header.sectionSize(1), header.height());
    const QRect room = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
    EXPECT_EQ(option.text, QStringLiteral("Count."));
    // The caption is measured in the header's own font, the one it is drawn with.
    EXPECT_LE(header.fontMetrics().horizontalAdvance(option.text), room.width());
    EXPECT_EQ(header.font(), window.lstFiles().font()); // in the list's face
}

TEST_F(Window, PlaylistKeepsACurrentRow) {
    addTracks(3);
    PlaylistView& list = window.lstFiles();
    // The first row added becomes current without a selection call, so Play has a row to open.
    EXPECT_EQ(Current(), 1);
    const QPoint row2 = list.visualItemRect(list.topLevelItem(1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row2);
    EXPECT_EQ(Current(), 2);
    // Ctrl with a click would normally deselect the row in a view that allows it; here the row has
    // to stay both current and selected.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, row2);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(list.selectedItems().size(), 1);
    EXPECT_TRUE(list.topLevelItem(1)->isSelected());
}

TEST_F(Window, CaptionBarMovesMinimisesAndCloses) {
    CaptionBar& bar = window.captionBar();
    EXPECT_EQ(bar.geometry(), QRect(0, 0, 378, 23));
    const QPoint start = window.pos();
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(&bar, QPoint(130, 30));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(130, 30));
    // The window moves by the pointer's travel: from (100, 10) to (130, 30) is 30 across and 20
    // down.
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));

    QTest::mouseClick(bar.minimiseButton(), Qt::LeftButton);
    EXPECT_TRUE(window.isMinimized());
    // The window is restored first, so that its disappearance below is due to the close button.
    window.showNormal();
    QTest::mouseClick(bar.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Window, TheCaptionHandsAMoveToTheWindowManagerOnlyOnceDragged) {
    CaptionBar& bar = window.captionBar();
    int systemMoves = 0;
    bool systemTakes = true;
    // The hook stands in for the window system: it counts the requests and reports whether the
    // move was taken over. It moves nothing itself, so a changed position has to come from the
    // bar.
    bar.startSystemMove = [&] {
        ++systemMoves;
        return systemTakes;
    };
    const QPoint start = window.pos();
    const int distance = QApplication::startDragDistance();

    // A click, and a press that wanders less than the drag distance, move nothing.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 10));
    // One pixel short of the drag distance is still a click.
    QTest::mouseMove(&bar, QPoint(100 + distance - 1, 10));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(100 + distance - 1, 10));
    EXPECT_EQ(0, systemMoves);
    EXPECT_EQ(start, window.pos());

    // A drag hands the move over once; the window manager moves the window.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 10));
    // Exactly the drag distance is enough to start the move. The further motion must not ask
    // again, so the count stays at 1.
    QTest::mouseMove(&bar, QPoint(100 + distance, 10));
    QTest::mouseMove(&bar, QPoint(150, 40));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(150, 40));
    EXPECT_EQ(1, systemMoves);
    EXPECT_EQ(start, window.pos());

    // Where the window system cannot, the bar follows the pointer from the press.
    systemTakes = false;
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(&bar, QPoint(100, 10 + distance));
    // A new press allows a new request, and it is the refusal of this one that makes the bar move
    // the window itself.
    EXPECT_EQ(2, systemMoves);
    // The offset is measured from the press, so the pixels spent on reaching the drag distance are
    // not lost.
    EXPECT_EQ(start + QPoint(0, distance), window.pos());
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(100, 10 + distance));
}

TEST_F(Window, TheBannerControlTakesThePlaceholdersPlace) {
    // The widget starts without a parent; setBannerControl() puts it under the client area, which
    // as its Qt parent then deletes it.
    auto* banner = new QWidget;
    banner->setObjectName("banner");
    window.setBannerControl(banner);
    EXPECT_EQ(&window.swfCtrl(), banner);
    EXPECT_EQ(banner->parentWidget(), &window.clientArea());
    EXPECT_EQ(banner->geometry(), QRect(16, 374, 337, 44));
    // The placeholder must be out of the widget tree as soon as the call returns, since no events
    // are processed in between.
    EXPECT_EQ(window.clientArea().findChild<QWidget*>("swfCtrl"), nullptr);
}

} // namespace
} // namespace tunavo::testing
