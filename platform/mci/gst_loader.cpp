#include "platform/mci/device_factory.h"
#include "platform/mci/gst_module.h"
#include "platform/trace.h"

#include <climits>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace mci {

namespace {

constexpr const char* kModuleName = "libtunavo_gst.so";

// The module sits beside the executable, in the program folder.
std::string modulePath() {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return kModuleName;
    const std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/') + 1) + kModuleName;
}

// Loaded once and never unloaded: GStreamer cannot be torn down and started again.
MakeGstDevice loadModule() {
    const std::string path = modulePath();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        TRACE("mci", "%s", why ? why : path.c_str());
        return nullptr;
    }
    auto make = reinterpret_cast<MakeGstDevice>(::dlsym(handle, kMakeGstDeviceExport));
    if (!make)
        TRACE("mci", "%s: missing export %s", path.c_str(), kMakeGstDeviceExport);
    return make;
}

} // namespace

std::unique_ptr<Device> makeDevice() {
    static const MakeGstDevice make = loadModule();
    return std::unique_ptr<Device>(make ? make() : nullptr);
}

} // namespace mci
