// The registry: keys with default values kept in one text file (registry_text.h).
// Every change reads the whole file under an exclusive lock (flock on
// "<file>.lock"), changes it in memory and replaces the file by an atomic
// rename of a synced temporary, so concurrent writers never corrupt it and a
// crash mid-write loses nothing. A file found damaged is read past its bad
// lines; before it is rewritten, the damaged original is kept as
// "<file>.bad" (".bad.1", ".bad.2", ... when earlier copies are there).
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/registry_text.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace com::reg {

inline constexpr char kClassesRoot[] = "HKEY_CLASSES_ROOT";

// $TUNAVO_REGISTRY when set, else $XDG_DATA_HOME/tunavo/registry.reg
// (~/.local/share when XDG_DATA_HOME is unset or not absolute). Read on every call.
std::string defaultRegistryPath();

// "HKEY_CLASSES_ROOT\" + subkey.
std::string classesRoot(std::string_view subkey);

// Results: S_OK; REGDB_E_KEYMISSING for a key that does not exist;
// E_INVALIDARG for a path validKeyPath refuses or a value holding NUL or over
// kMaxValueBytes;
// E_ACCESSDENIED for deleting a key that has subkeys, or a root;
// REGDB_E_READREGDB / REGDB_E_WRITEREGDB when the file cannot be read (also
// when it is not a regular file) / replaced (also when its lock is a link).
class Registry {
  public:
    explicit Registry(std::string file) : file_(std::move(file)) {}
    // The registry at defaultRegistryPath().
    static Registry standard() { return Registry(defaultRegistryPath()); }

    const std::string& file() const { return file_; }

    HRESULT createKey(std::string_view path);
    // Creates the key and its parents when needed, then replaces its default value.
    HRESULT setValue(std::string_view path, std::string_view value);
    // An existing key without a default value reads as the empty string.
    HRESULT queryValue(std::string_view path, std::string* value) const;
    bool keyExists(std::string_view path) const;
    // Names of the direct subkeys, in file order.
    HRESULT enumKeys(std::string_view path, std::vector<std::string>* names) const;
    // Deletes the key only when it has no subkeys.
    HRESULT deleteKey(std::string_view path);

    // The whole content, read without a lock (writers replace the file atomically).
    HRESULT read(ParsedText* content) const;

  private:
    // Runs change on the locked content; writes the file when change returns
    // S_OK and reports that it changed something.
    HRESULT modify(const std::function<HRESULT(KeyTree&, bool& changed)>& change);

    std::string file_;
};

} // namespace com::reg
