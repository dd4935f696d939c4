/*
 * Hands out GStreamer devices through an unmangled C symbol, ownership included.
 */
#include "platform/mci/gst_module.h"
#include "platform/mci/gst_device.h"

extern "C" __attribute__((visibility("default"))) mci::Device* tunavo_make_gst_device() {
    return mci::makeGstDevice().release();
}
