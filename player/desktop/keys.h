// The main window's keys, after what peer players use: Winamp's Z X C V B
// for the transport, Space to play or pause, arrows to seek.
#pragma once

#include <functional>
#include <vector>

class QWidget;

namespace tunavo {

class PlayerIntents;

inline constexpr int kSeekStepMs = 5000;

struct KeyBinding {
    const char* key; // QKeySequence's portable text
    int shownOn[2];  // the buttons whose tool tips name the key; -1 for none
    void (*run)(PlayerIntents&);
};

const std::vector<KeyBinding>& keyBindings();

// Makes the keys work anywhere in window (not in its modal dialogs) and names
// them in the tool tips of the buttons button(i) gives.
void installKeys(QWidget& window, const std::function<QWidget*(int)>& button,
                 PlayerIntents& intents);

} // namespace tunavo
