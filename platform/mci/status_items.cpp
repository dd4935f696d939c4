/*
 * Answers status queries from one fixed table whose rows pair a keyword with a function that turns
 * the device, or the settings kept beside it, into reply text.
 */
#include "platform/mci/status_items.h"

#include "platform/mci/device.h"

namespace mci {
namespace {

std::string modeText(Mode mode) {
    switch (mode) {
    case Mode::kPlaying:
        return "playing";
    case Mode::kPaused:
        return "paused";
    // Leaves the switch for the shared return, so a value outside the three modes also reads
    // "stopped".
    case Mode::kStopped:
        break;
    }
    return "stopped";
}

} // namespace

const std::vector<StatusItem>& statusItems() {
    // Built once on first use and not changed afterwards, so pointers from findStatusItem() stay
    // valid. The lambdas capture nothing, which lets them convert to the plain function pointer in
    // StatusItem.
    static const std::vector<StatusItem> kItems = {
        {"length",
         [](Device& device, const DeviceSettings&) { return std::to_string(device.lengthMs()); }},
        {"position",
         [](Device& device, const DeviceSettings&) { return std::to_string(device.positionMs()); }},
        {"mode", [](Device& device, const DeviceSettings&) { return modeText(device.mode()); }},
        {"volume",
         [](Device&, const DeviceSettings& settings) { return std::to_string(settings.volume); }},
        {"speed",
         [](Device&, const DeviceSettings& settings) { return std::to_string(settings.speed); }},
        {"time format", [](Device&, const DeviceSettings&) { return std::string("milliseconds"); }},
        {"ready", [](Device&, const DeviceSettings&) { return std::string("true"); }},
    };
    return kItems;
}

const StatusItem* findStatusItem(const std::string& keyword) {
    for (const StatusItem& item : statusItems()) {
        // Compares text, not pointers, and minds case: "Mode" finds nothing.
        if (keyword == item.keyword)
            return &item;
    }
    return nullptr;
}

} // namespace mci
