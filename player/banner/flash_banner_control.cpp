/*
 * Passes the banner calls on to the window's control. The QPointer turns null when that control is
 * destroyed, so later calls return false. True means only that the call was made.
 */
#include "player/banner/flash_banner_control.h"

#include "platform/flash/flash_control.h"

namespace tunavo {

FlashBannerControl::FlashBannerControl(flash::FlashControl* control) : control_(control) {}

bool FlashBannerControl::Stop() {
    if (!control_)
        return false;
    control_->Stop();
    return true;
}

bool FlashBannerControl::putMovie(const std::string& path) {
    if (!control_)
        return false;
    control_->setMovie(QString::fromStdString(path));
    return true;
}

bool FlashBannerControl::Play() {
    if (!control_)
        return false;
    control_->Play();
    return true;
}

} // namespace tunavo
