// Creating objects of in-process servers: the class's InProcServer32 library is
// loaded once, asked for its class factory, and unloaded only when its
// DllCanUnloadNow agrees.
#pragma once

#include "platform/com/interfaces.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace com {

class ServerLibrary;

inline constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr uint32_t CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr uint32_t CLSCTX_LOCAL_SERVER = 0x4;

// The libraries loaded for creation, one entry per path.
class LibraryTable {
  public:
    LibraryTable();
    ~LibraryTable(); // drops its hold on every library it loaded
    LibraryTable(const LibraryTable&) = delete;
    LibraryTable& operator=(const LibraryTable&) = delete;

    // Loads the library when it is not loaded yet and asks its DllGetClassObject.
    HRESULT getClassObject(const std::string& path, REFCLSID clsid, REFIID iid, void** out);
    // Unloads every library whose DllCanUnloadNow answers S_OK; returns how many.
    std::size_t freeUnused();
    std::size_t size() const;
    bool isLoaded(const std::string& path) const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<ServerLibrary>> libraries_;
};

// The process's table, the one the functions below use; never destroyed, since
// code of its libraries may still run while the process exits.
LibraryTable& loadedLibraries();

// The library registered for clsid (CLSID\{...}\InProcServer32); REGDB_E_CLASSNOTREG
// when there is none.
HRESULT inProcServerOf(REFCLSID clsid, std::string* path);

HRESULT CoGetClassObject(REFCLSID clsid, uint32_t clsctx, void* reserved, REFIID iid, void** out);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, uint32_t clsctx, REFIID iid, void** out);
void CoFreeUnusedLibraries();

} // namespace com
