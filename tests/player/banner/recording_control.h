// A banner control that keeps every call in a shared log and fails the call
// it is told to fail.
#pragma once

#include "player/banner/banner_control.h"

#include <string>
#include <vector>

class RecordingControl final : public tunavo::BannerControl {
  public:
    explicit RecordingControl(std::vector<std::string>& log, std::string failing = {})
        : log_(log), failing_(std::move(failing)) {}

    bool Stop() override { return record("Stop"); }
    bool putMovie(const std::string& path) override { return record("Movie " + path); }
    bool Play() override { return record("Play"); }

  private:
    bool record(const std::string& call) {
        log_.push_back(call);
        return call != failing_;
    }

    std::vector<std::string>& log_;
    std::string failing_;
};
