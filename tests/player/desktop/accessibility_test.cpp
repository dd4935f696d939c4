// What a screen reader and a keyboard user meet in the main window: every
// control named, with its role, actions and value (through Qt's accessibility,
// which AT-SPI serves), Tab and Shift+Tab through all of them with a frame
// where the focus is, and Space or Return pressing the focused button.
#include "player/main/window/caption_bar.h"
#include "tests/player/desktop/desktop_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QImage>

#include <map>

namespace tunavo::testing {
namespace {

struct Seen {
    QAccessible::Role role;
    QStringList actions;
    QAccessibleInterface* iface;
};

// Calls `visit` for every object of the window's accessible tree.
template <typename Visit> void forEachObject(QWidget& window, Visit visit) {
    std::vector<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(&window)};
    while (!todo.empty()) {
        QAccessibleInterface* node = todo.back();
        todo.pop_back();
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* child = node->child(i))
                todo.push_back(child);
        visit(node);
    }
}

// Every named object under the window, by name.
std::map<std::string, Seen> namedObjects(QWidget& window) {
    std::map<std::string, Seen> seen;
    forEachObject(window, [&](QAccessibleInterface* node) {
        const QString name = node->text(QAccessible::Name);
        if (name.isEmpty())
            return;
        QAccessibleActionInterface* actions = node->actionInterface();
        seen[name.toStdString()] = {node->role(), actions ? actions->actionNames() : QStringList(),
                                    node};
    });
    return seen;
}

// The push buttons in Tab order, after the caption's two.
const char* const kButtons[] = {
    "Previous",
    "Play",
    "Pause",
    "Stop",
    "Next",
    "Open",
    "Increase Volume",
    "Mute",
    "Random Select",
    "Clear Playlist",
    "Slow Play",
    "Normal Play",
    "Fast Play",
    "Decrease Volume",
};

class AccessibilityTest : public DesktopTest {
  protected:
    QWidget* Focused() const { return QApplication::focusWidget(); }
    std::string focusedName() const {
        QWidget* w = Focused();
        return w ? w->accessibleName().toStdString() : std::string("(none)");
    }
    void Tab(bool back = false) {
        QTest::keyClick(Focused(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    // Tabs (or Shift+Tabs) until the control is focused; false when a round does not reach it.
    bool tabTo(const QWidget* control, bool back = false) {
        for (int i = 0; i < 40 && Focused() != control; ++i)
            Tab(back);
        return Focused() == control;
    }
};

TEST_F(AccessibilityTest, EveryControlHasANameARoleAndItsActions) {
    const std::map<std::string, Seen> seen = namedObjects(window);
    std::vector<std::string> pushButtons = {"Minimize", "Close"};
    pushButtons.insert(pushButtons.end(), std::begin(kButtons), std::end(kButtons));
    for (const std::string& name : pushButtons) {
        SCOPED_TRACE(name);
        ASSERT_EQ(1u, seen.count(name));
        EXPECT_EQ(QAccessible::Button, seen.at(name).role);
        EXPECT_TRUE(seen.at(name).actions.contains(QAccessibleActionInterface::pressAction()));
        EXPECT_TRUE(seen.at(name).iface->state().focusable);
    }
    // The bar's end pictures do nothing: graphics, no press, out of the Tab order.
    for (const char* name : {"Position bar start", "Position bar end"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(1u, seen.count(name));
        EXPECT_EQ(QAccessible::Graphic, seen.at(name).role);
        EXPECT_FALSE(seen.at(name).actions.contains(QAccessibleActionInterface::pressAction()));
        EXPECT_FALSE(seen.at(name).iface->state().focusable);
    }
    ASSERT_EQ(1u, seen.count("Position"));
    EXPECT_EQ(QAccessible::Slider, seen.at("Position").role);
    ASSERT_EQ(1u, seen.count("Volume"));
    EXPECT_EQ(QAccessible::ProgressBar, seen.at("Volume").role);
    ASSERT_EQ(1u, seen.count("Playlist"));
    EXPECT_TRUE(seen.at("Playlist").iface->state().focusable);

    // Nothing that takes the focus is left unnamed.
    forEachObject(window, [](QAccessibleInterface* node) {
        const bool item = node->role() == QAccessible::Cell ||
                          node->role() == QAccessible::ColumnHeader ||
                          node->role() == QAccessible::Row;
        if (!item && node->state().focusable) {
            EXPECT_FALSE(node->text(QAccessible::Name).isEmpty())
                << "role " << node->role() << " unnamed";
        }
    });
}

TEST_F(AccessibilityTest, PressActionsAndValuesWorkTheWindow) {
    prepare(Start::kPlayingRow1);
    std::map<std::string, Seen> seen = namedObjects(window);
    seen.at("Mute").iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Commands{"set mp3 audio all off"}, mci.Take());

    // The position bar: the position and length in seconds, a 5 s step, and a seek.
    QAccessibleValueInterface* position = seen.at("Position").iface->valueInterface();
    ASSERT_NE(nullptr, position);
    EXPECT_DOUBLE_EQ(60.0, position->currentValue().toDouble());
    EXPECT_DOUBLE_EQ(0.0, position->minimumValue().toDouble());
    EXPECT_DOUBLE_EQ(200.0, position->maximumValue().toDouble());
    EXPECT_DOUBLE_EQ(5.0, position->minimumStepSize().toDouble());
    mci.Take();
    position->setCurrentValue(90.5);
    EXPECT_EQ(Commands{"play mp3 from 90500"}, mci.Take());

    // The volume lights as a level: three of six lit at the start, one more per step.
    QAccessibleValueInterface* volume = seen.at("Volume").iface->valueInterface();
    ASSERT_NE(nullptr, volume);
    EXPECT_DOUBLE_EQ(3.0, volume->currentValue().toDouble());
    EXPECT_DOUBLE_EQ(6.0, volume->maximumValue().toDouble());
    seen.at("Increase Volume")
        .iface->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_DOUBLE_EQ(4.0, volume->currentValue().toDouble());
}

TEST_F(AccessibilityTest, TabAndShiftTabVisitEveryControlInReadingOrder) {
    addTracks(2);
    window.lstFiles().setFocus();
    std::vector<std::string> expected = {"Minimize", "Close"};
    expected.insert(expected.end(), std::begin(kButtons), std::end(kButtons));
    expected.insert(expected.end(), {"Position", "Playlist"});
    std::vector<std::string> forward, back;
    for (size_t i = 0; i < expected.size(); ++i) {
        Tab();
        forward.push_back(focusedName());
    }
    EXPECT_EQ(expected, forward);
    for (size_t i = 0; i < expected.size(); ++i) {
        back.insert(back.begin(), focusedName());
        Tab(true);
    }
    EXPECT_EQ(expected, back);

    // The focused cell of the playlist is one a screen reader can read: the file name.
    EXPECT_EQ(window.lstFiles().currentIndex(), 1);
    EXPECT_EQ(sub_item::kFileName, window.lstFiles().currentColumn());
}

TEST_F(AccessibilityTest, AFrameShowsTheKeyboardFocusOnly) {
    const struct {
        const char* name;
        QWidget* control;
    } controls[] = {
        {"a picture button", &window.imgControl(button::kStop)},
        {"a caption button", window.captionBar().closeButton()},
        {"the position bar", &window.progressBar()},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        window.lstFiles().setFocus();
        const QImage plain = c.control->grab().toImage();
        c.control->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(plain, c.control->grab().toImage()) << "a frame without the keyboard";
        window.lstFiles().setFocus();
        ASSERT_TRUE(tabTo(c.control));
        const QImage framed = c.control->grab().toImage();
        EXPECT_NE(plain, framed);
        EXPECT_EQ("#ffff00", framed.pixelColor(0, framed.height() / 2).name().toStdString());
    }
}

TEST_F(AccessibilityTest, SpaceAndReturnPressTheFocusedButtonNotTheWindowsKeys) {
    prepare(Start::kPlayingRow1);
    window.lstFiles().setFocus();
    ASSERT_TRUE(tabTo(&window.imgControl(button::kMute)));
    QTest::keyClick(Focused(), Qt::Key_Space); // not Pause
    EXPECT_EQ(Commands{"set mp3 audio all off"}, mci.Take());
    ASSERT_TRUE(tabTo(&window.imgControl(button::kStop), true));
    QTest::keyClick(Focused(), Qt::Key_Return); // not a fresh start of the row
    EXPECT_EQ((Commands{"stop mp3", "close all"}), mci.Take());

    // The focused bar steps by the window's own keys.
    prepare(Start::kPlayingRow1);
    ASSERT_TRUE(tabTo(&window.progressBar()));
    QTest::keyClick(Focused(), Qt::Key_Right);
    EXPECT_EQ((Commands{"status mp3 position", "play mp3 from 65000"}), mci.Take());
    // Elsewhere Space is still the window's.
    window.lstFiles().setFocus();
    QTest::keyClick(Focused(), Qt::Key_Space);
    EXPECT_EQ(Commands{"pause mp3"}, mci.Take());
}

} // namespace
} // namespace tunavo::testing
