// The items "status" answers, one row each: the parser takes the keywords from
// here and the session the replies, so an item cannot be known to only one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mci {

class Device;

// What the session keeps of an open device beside the device itself: the
// settings the device accepted last.
struct DeviceSettings {
    uint32_t speed = 1000;
    uint32_t volume = 1000;
};

struct StatusItem {
    const char* keyword; // lower case, as the command spells it: "time format"
    std::string (*read)(Device& device, const DeviceSettings& settings);
};

// Every item, in the order the parser lists them.
const std::vector<StatusItem>& statusItems();

// The item of that keyword (lower case); nullptr if there is none.
const StatusItem* findStatusItem(const std::string& keyword);

} // namespace mci
