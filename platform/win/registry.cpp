/*
 * Turns path text such as "HKEY_CLASSES_ROOT\A\B" into calls on the Windows registry, and their
 * error codes into HRESULTs. The methods of Registry pass their path through subkeyOf first, so
 * one that lies elsewhere is refused before the system is asked. No key handle outlives the method
 * that opened it.
 */
#include "platform/win/registry.h"

namespace com::reg {
namespace {

constexpr std::string_view kRootPrefix = "HKEY_CLASSES_ROOT\\";

// The subkey below HKEY_CLASSES_ROOT as the system takes it; false when the
// path lies elsewhere.
bool subkeyOf(std::string_view path, std::wstring* subkey) {
    // A path shorter than the prefix simply compares unequal. The bare prefix is refused as well,
    // because an empty subkey would name the root itself.
    if (path.substr(0, kRootPrefix.size()) != kRootPrefix || path.size() == kRootPrefix.size())
        return false;
    *subkey = wideFromUtf8(path.substr(kRootPrefix.size()));
    return true;
}

HRESULT fromError(LONG error) {
    switch (error) {
    case ERROR_SUCCESS:
        return S_OK;
    case ERROR_FILE_NOT_FOUND:
        return REGDB_E_KEYMISSING;
    case ERROR_ACCESS_DENIED:
        return E_ACCESSDENIED;
    default:
        // Error 87, for one, becomes 0x80070057: the code in the low 16 bits under the Win32
        // facility.
        return HRESULT_FROM_WIN32(static_cast<unsigned long>(error));
    }
}

} // namespace

std::string classesRoot(std::string_view subkey) {
    return std::string(kClassesRoot) + "\\" + std::string(subkey);
}

bool isRootPath(std::string_view path) {
    return path == kClassesRoot;
}

std::string parentPath(std::string_view path) {
    // "HKEY_CLASSES_ROOT\A" gives "HKEY_CLASSES_ROOT", which isRootPath accepts, so a walk upwards
    // can stop there.
    const auto at = path.rfind('\\');
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

HRESULT Registry::setValue(std::string_view path, std::string_view value) {
    std::wstring subkey;
    if (!subkeyOf(path, &subkey))
        return E_INVALIDARG;
    HKEY key = nullptr;
    LONG rc = ::RegCreateKeyExW(HKEY_CLASSES_ROOT, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return fromError(rc);
    const std::wstring text = wideFromUtf8(value);
    // The null name means the key's default value. The size is in bytes and counts the ending NUL:
    // "ab" takes (2 + 1) * 2 = 6.
    rc = ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return fromError(rc);
}

bool Registry::keyExists(std::string_view path) const {
    std::wstring subkey;
    if (!subkeyOf(path, &subkey))
        return false;
    HKEY key = nullptr;
    // Any failure to open the key, refused access included, counts as no key.
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

HRESULT Registry::deleteKey(std::string_view path) {
    std::wstring subkey;
    if (!subkeyOf(path, &subkey))
        return E_INVALIDARG;
    return fromError(::RegDeleteKeyW(HKEY_CLASSES_ROOT, subkey.c_str()));
}

} // namespace com::reg
