/*
 * Makes the GStreamer device by a direct, link-time call.
 */
#include "platform/mci/device_factory.h"
#include "platform/mci/gst_device.h"

namespace mci {

std::unique_ptr<Device> makeDevice() {
    return makeGstDevice();
}

} // namespace mci
