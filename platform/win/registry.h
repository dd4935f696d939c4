// The system registry in the shape of our registry layer: keys under
// HKEY_CLASSES_ROOT named by their path text, each with a default value.
#pragma once

#include "platform/win/com.h"

#include <string>
#include <string_view>

namespace com::reg {

inline constexpr char kClassesRoot[] = "HKEY_CLASSES_ROOT";

// "HKEY_CLASSES_ROOT\" + subkey.
std::string classesRoot(std::string_view subkey);
// True for "HKEY_CLASSES_ROOT" itself.
bool isRootPath(std::string_view path);
// The path one level up; empty for a root.
std::string parentPath(std::string_view path);

// Results: S_OK; REGDB_E_KEYMISSING for a key that does not exist;
// E_INVALIDARG for a path outside HKEY_CLASSES_ROOT; E_ACCESSDENIED for
// deleting a key that has subkeys; otherwise the system's error as an HRESULT.
class Registry {
  public:
    static Registry standard() { return Registry(); }

    // Creates the key and its parents when needed, then replaces its default value.
    HRESULT setValue(std::string_view path, std::string_view value);
    bool keyExists(std::string_view path) const;
    // Deletes the key only when it has no subkeys.
    HRESULT deleteKey(std::string_view path);
};

} // namespace com::reg
