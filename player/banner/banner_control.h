// The banner strip as the banner procedures see it: the three calls they make.
// The program uses the SWF control (flash_banner_control.h); tests use a double.
#pragma once

#include <string>

namespace tunavo {

class BannerControl {
  public:
    virtual ~BannerControl() = default;
    // Each returns false when the control fails the call.
    virtual bool Stop() = 0;
    // Loads the movie file at path; an empty path unloads the current movie.
    virtual bool putMovie(const std::string& path) = 0;
    virtual bool Play() = 0;
};

} // namespace tunavo
