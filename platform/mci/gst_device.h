// The device backed by a GStreamer playbin.
#pragma once

#include "platform/mci/device.h"

#include <memory>

typedef struct _GstElement GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's name

namespace mci {

// Starts GStreamer on first use; creating one costs nothing before open.
// The sound goes where makeAudioSink() says.
std::unique_ptr<Device> makeGstDevice();
// The same with another sink maker, which returns a reference the device
// takes over (tests use one that keeps what would sound).
std::unique_ptr<Device> makeGstDeviceWithSink(GstElement* (*makeSink)());

} // namespace mci
