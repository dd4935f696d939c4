#include "platform/module_file.h"

#include "platform/win/com.h"

namespace sys {

// The short (8.3) form where the file system has one, as COM servers register it.
std::string moduleFileOf(const void* address) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module))
        return {};
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    wchar_t shortPath[MAX_PATH];
    const DWORD s = ::GetShortPathNameW(path, shortPath, MAX_PATH);
    return com::utf8FromWide(s > 0 && s < MAX_PATH ? shortPath : path);
}

} // namespace sys
