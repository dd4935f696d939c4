/*
 * Holds the table of shortcuts and binds it to a window. Each entry joins a key, a function on
 * PlayerIntents and the buttons that advertise the key. installKeys makes one action per entry
 * while gathering key names by button, then writes the tool tips in a second pass, so a button
 * with several keys lists them together.
 */
#include "player/desktop/keys.h"

#include "player/desktop/intents.h"
#include "player/main/logic/transport.h"

#include <QAction>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>

namespace tunavo {

namespace {

// The button is a template argument because KeyBinding::run is a plain function pointer and cannot
// carry a captured number.
template <int kButton> void Press(PlayerIntents& intents) {
    intents.Click(kButton);
}

} // namespace

const std::vector<KeyBinding>& keyBindings() {
    // Built on the first call and kept for the program's life. Return and Enter are separate keys
    // to Qt, the main one and the keypad's, so both are listed.
    static const std::vector<KeyBinding> kBindings = {
        {"Z", {button::kPrevious, -1}, Press<button::kPrevious>},
        {"X", {button::kPlay, -1}, Press<button::kPlay>},
        {"C", {button::kPause, -1}, Press<button::kPause>},
        {"V", {button::kStop, -1}, Press<button::kStop>},
        {"B", {button::kNext, -1}, Press<button::kNext>},
        {"Space", {button::kPlay, button::kPause}, [](PlayerIntents& i) { i.playPause(); }},
        {"Return", {-1, -1}, [](PlayerIntents& i) { i.playCurrentRow(); }},
        {"Enter", {-1, -1}, [](PlayerIntents& i) { i.playCurrentRow(); }},
        {"Left", {-1, -1}, [](PlayerIntents& i) { i.seekBy(-kSeekStepMs); }},
        {"Right", {-1, -1}, [](PlayerIntents& i) { i.seekBy(kSeekStepMs); }},
        {"+", {button::kIncreaseVolume, -1}, Press<button::kIncreaseVolume>},
        {"Ctrl+Up", {button::kIncreaseVolume, -1}, Press<button::kIncreaseVolume>},
        {"-", {button::kDecreaseVolume, -1}, Press<button::kDecreaseVolume>},
        {"Ctrl+Down", {button::kDecreaseVolume, -1}, Press<button::kDecreaseVolume>},
        {"M", {button::kMute, -1}, Press<button::kMute>},
        {"S", {button::kRandomSelect, -1}, Press<button::kRandomSelect>},
        {"[", {button::kSlowPlay, -1}, Press<button::kSlowPlay>},
        {"]", {button::kFastPlay, -1}, Press<button::kFastPlay>},
        {"=", {button::kNormalPlay, -1}, Press<button::kNormalPlay>},
        {"L", {button::kOpen, -1}, Press<button::kOpen>},
    };
    return kBindings;
}

// Call once, after the tool tips are set: a second call would add every action and key name again.
void installKeys(QWidget& window, const std::function<QWidget*(int)>& button,
                 PlayerIntents& intents) {
    // Indexed by button number, so each shownOn entry must be negative or below kCount.
    QStringList shown[button::kCount];
    for (const KeyBinding& binding : keyBindings()) {
        const QKeySequence key(QString::fromLatin1(binding.key));
        auto* action = new QAction(&window);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // intents is captured by reference and must outlive the window's actions; run is a copied
        // pointer.
        QObject::connect(action, &QAction::triggered, &window,
                         [&intents, run = binding.run] { run(intents); });
        window.addAction(action);
        for (int b : binding.shownOn)
            if (b >= 0)
                shown[b] << key.toString(QKeySequence::NativeText);
    }
    for (int b = 0; b < button::kCount; ++b) {
        QWidget* w = button(b);
        // Play's tip gains " (X, Space)", in table order. A button with no tip is left without
        // one.
        if (w && !shown[b].isEmpty() && !w->toolTip().isEmpty())
            w->setToolTip(w->toolTip() + QStringLiteral(" (") +
                          shown[b].join(QStringLiteral(", ")) + QStringLiteral(")"));
    }
}

} // namespace tunavo
