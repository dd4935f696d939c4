// The component layer the library is built on: the system's own COM,
// registry and automation on Windows, our layer of the same shapes elsewhere.
// The one place in the library that chooses between them.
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
