// libtunavo_gst.so: the GStreamer device as a module the player loads at its
// first open, so that start-up neither maps nor relocates GStreamer's libraries.
#pragma once

namespace mci {

class Device;

// The one name the module exports: a new GStreamer device the caller owns.
inline constexpr const char* kMakeGstDeviceExport = "tunavo_make_gst_device";
using MakeGstDevice = Device* (*)();

} // namespace mci
