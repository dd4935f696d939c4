// What the player's logic needs of the main window, so that the logic runs
// against any surface: the real frmMain, or a plain object in a test.
#pragma once

#include "player/main/logic/colours.h"
#include "player/main/logic/speeds.h"

#include <string>

namespace tunavo {

// The labels whose captions are the storage of length, position, elapsed time,
// artist and play mode.
enum class Label { LengthA, PositionA, ELTimeA, ELTimeB, ELTimeC, ELTimeD, ArtistA, PlayMode1 };

inline constexpr Label kAllLabels[] = {Label::LengthA, Label::PositionA, Label::ELTimeA,
                                       Label::ELTimeB, Label::ELTimeC,   Label::ELTimeD,
                                       Label::ArtistA, Label::PlayMode1};

// The caption at start; also what every label but the play mode's shows
// again once no track is loaded.
constexpr const char* startCaption(Label label) {
    switch (label) {
    case Label::ArtistA:
        return "No Track loaded.";
    case Label::PlayMode1:
        return startSpeed().caption;
    default:
        return "0"; // length, position and the elapsed time's digits
    }
}

class MainView {
  public:
    virtual ~MainView() = default;

    virtual std::string Caption(Label label) const = 0;
    virtual void setCaption(Label label, const std::string& text) = 0;

    // speCommandLight(0..8) and VolumeInd(0..5).
    virtual Rgb commandLight(int index) const = 0;
    virtual void setCommandLight(int index, Rgb colour) = 0;
    virtual void setVolumeInd(int index, Rgb colour) = 0;

    // ProgressBar: clear to its background, and the not-xor stroke from the left
    // edge to endTwips.
    virtual void clearProgressBar() = 0;
    virtual void drawProgressStroke(int endTwips) = 0;

    virtual void setHourglass(bool on) = 0;
    virtual void setTimer1(bool on) = 0;
    virtual void focusPlaylist() = 0;

    // Shows the file browser modally; returns when it has closed.
    virtual void showBrowser() = 0;
};

} // namespace tunavo
