#include "player/desktop/keys.h"

#include "player/desktop/intents.h"
#include "player/main/logic/transport.h"

#include <QAction>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>

namespace tunavo {

namespace {

template <int kButton> void Press(PlayerIntents& intents) {
    intents.Click(kButton);
}

} // namespace

const std::vector<KeyBinding>& KeyBindings() {
    static const std::vector<KeyBinding> kBindings = {
        {"Z", {kPrevious, -1}, Press<kPrevious>},
        {"X", {kPlay, -1}, Press<kPlay>},
        {"C", {kPause, -1}, Press<kPause>},
        {"V", {kStop, -1}, Press<kStop>},
        {"B", {kNext, -1}, Press<kNext>},
        {"Space", {kPlay, kPause}, [](PlayerIntents& i) { i.PlayPause(); }},
        {"Return", {-1, -1}, [](PlayerIntents& i) { i.PlayCurrentRow(); }},
        {"Enter", {-1, -1}, [](PlayerIntents& i) { i.PlayCurrentRow(); }},
        {"Left", {-1, -1}, [](PlayerIntents& i) { i.SeekBy(-kSeekStepMs); }},
        {"Right", {-1, -1}, [](PlayerIntents& i) { i.SeekBy(kSeekStepMs); }},
        {"+", {kIncreaseVolume, -1}, Press<kIncreaseVolume>},
        {"Ctrl+Up", {kIncreaseVolume, -1}, Press<kIncreaseVolume>},
        {"-", {kDecreaseVolume, -1}, Press<kDecreaseVolume>},
        {"Ctrl+Down", {kDecreaseVolume, -1}, Press<kDecreaseVolume>},
        {"M", {kMute, -1}, Press<kMute>},
        {"S", {kRandomSelect, -1}, Press<kRandomSelect>},
        {"[", {kSlowPlay, -1}, Press<kSlowPlay>},
        {"]", {kFastPlay, -1}, Press<kFastPlay>},
        {"=", {kNormalPlay, -1}, Press<kNormalPlay>},
        {"L", {kOpen, -1}, Press<kOpen>},
    };
    return kBindings;
}

void InstallKeys(QWidget& window, const std::function<QWidget*(int)>& button,
                 PlayerIntents& intents) {
    QStringList shown[kButtonCount];
    for (const KeyBinding& binding : KeyBindings()) {
        const QKeySequence key(QString::fromLatin1(binding.key));
        auto* action = new QAction(&window);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, &window,
                         [&intents, run = binding.run] { run(intents); });
        window.addAction(action);
        for (int b : binding.shownOn)
            if (b >= 0)
                shown[b] << key.toString(QKeySequence::NativeText);
    }
    for (int b = 0; b < kButtonCount; ++b) {
        QWidget* w = button(b);
        if (w && !shown[b].isEmpty() && !w->toolTip().isEmpty())
            w->setToolTip(w->toolTip() + QStringLiteral(" (") +
                          shown[b].join(QStringLiteral(", ")) + QStringLiteral(")"));
    }
}

} // namespace tunavo
