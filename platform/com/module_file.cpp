/*
 * Finds which loaded module holds an address and returns that file's canonical path, or an empty
 * string when either lookup fails.
 */
#include "platform/module_file.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace sys {

std::string moduleFileOf(const void* address) {
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved))
        return {};
    return resolved;
}

} // namespace sys
