// The device that mciSendStringA opens. Which one is a link-time choice (see
// CMakeLists.txt): tools and tests link GStreamer in, the player loads it.
#pragma once

#include "platform/mci/device.h"

#include <memory>

namespace mci {

// A new device, or null when none can be made.
std::unique_ptr<Device> makeDevice();

} // namespace mci
