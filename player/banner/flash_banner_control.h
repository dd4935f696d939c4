// The banner procedures' calls on the real SWF control of the window.
#pragma once

#include "player/banner/banner_control.h"

#include <QPointer>

namespace flash {
class FlashControl;
}

namespace tunavo {

class FlashBannerControl final : public BannerControl {
  public:
    explicit FlashBannerControl(flash::FlashControl* control);

    // Each fails once the control is gone.
    bool Stop() override;
    bool putMovie(const std::string& path) override;
    bool Play() override;

  private:
    QPointer<flash::FlashControl> control_;
};

} // namespace tunavo
