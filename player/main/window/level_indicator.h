// A level as screen readers read it (VolumeInd's lit shapes): a widget over
// the drawn shapes that paints nothing, takes no pointer and holds the number.
#pragma once

#include <QWidget>

namespace tunavo {

class LevelIndicator final : public QWidget {
  public:
    LevelIndicator(int maximum, QWidget* parent);

    int level() const { return level_; }
    int maximum() const { return maximum_; }
    // Tells assistive technology when the number changes.
    void setLevel(int level);

  private:
    int maximum_;
    int level_ = 0;
};

} // namespace tunavo
