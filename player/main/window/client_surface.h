// The client area's background: the drawn shapes and lines, the command
// lights and the volume indicator. Pointer moves over it are the "leave" of
// the button feedback. The volume indicator's level is also a number that
// screen readers read.
#pragma once

#include "player/main/logic/colours.h"

#include <QWidget>

#include <array>
#include <functional>

namespace tunavo {

class LevelIndicator;

class ClientSurface : public QWidget {
  public:
    explicit ClientSurface(QWidget* parent);

    Rgb Light(int index) const { return lights_.at(index); }
    void setLight(int index, Rgb colour);
    Rgb VolumeInd(int index) const { return volume_.at(index); }
    void setVolumeInd(int index, Rgb colour);

    std::function<void()> onBackgroundMove;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

  private:
    std::array<Rgb, 9> lights_{};
    std::array<Rgb, 6> volume_{};
    LevelIndicator* volumeLevel_; // the lit shapes, for screen readers
};

} // namespace tunavo
