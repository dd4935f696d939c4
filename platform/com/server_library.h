// Loads an in-process server library and resolves its fixed list of exports.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <memory>
#include <string>

namespace com {

using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
using DllServerFn = HRESULT (*)(); // DllCanUnloadNow, DllRegisterServer, DllUnregisterServer

class ServerLibrary {
  public:
    // The exports a server library may have, as bits for the need mask of open().
    static constexpr unsigned kExportGetClassObject = 1u << 0;
    static constexpr unsigned kExportCanUnloadNow = 1u << 1;
    static constexpr unsigned kExportRegisterServer = 1u << 2;
    static constexpr unsigned kExportUnregisterServer = 1u << 3;

    // Loads the library at path (as dlopen takes it) and resolves every export
    // it has. Fails with CO_E_DLLNOTFOUND when it cannot be loaded and with
    // CO_E_ERRORINDLL when an export named in need is missing; error then says
    // which library and which export.
    static std::unique_ptr<ServerLibrary> open(const std::string& path, unsigned need, HRESULT* hr,
                                               std::string* error);
    ~ServerLibrary();
    ServerLibrary(const ServerLibrary&) = delete;
    ServerLibrary& operator=(const ServerLibrary&) = delete;

    const std::string& path() const { return path_; }
    // Null when the library does not export it.
    DllGetClassObjectFn getClassObject() const;
    DllServerFn canUnloadNow() const;
    DllServerFn registerServer() const;
    DllServerFn unregisterServer() const;

  private:
    ServerLibrary(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {}

    std::string path_;
    void* handle_;
    void* symbols_[4] = {};
};

} // namespace com
