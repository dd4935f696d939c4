// The device backed by a GStreamer playbin.
#pragma once

#include "platform/mci/device.h"

#include <memory>

namespace mci {

// Starts GStreamer on first use; creating one costs nothing before open.
std::unique_ptr<Device> makeGstDevice();

} // namespace mci
