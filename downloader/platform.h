// The component layer the library is built on: the system's own COM,
// registry and automation on Windows, our layer of the same shapes elsewhere.
// The library's sources choose between them here and nowhere else. The
// network objects (platform/net) and the worker threads (platform/worker)
// have one header on both systems; the build picks what stands behind it:
// downloader/CMakeLists.txt links tunavo_win or tunavo_net, and
// platform/worker/CMakeLists.txt compiles the Windows or the POSIX worker.
#pragma once

#if defined(_WIN32)
#include "platform/win/com.h"
#include "platform/win/registry.h"
// The .def file names the exports.
#define BRELIX_EXPORT extern "C"
#else
#include "platform/com/interfaces.h"
#include "platform/com/ole.h"
#include "platform/com/progid.h"
#include "platform/com/registry.h"
#define BRELIX_EXPORT extern "C" __attribute__((visibility("default")))
#endif
