// regsvr: registers or unregisters a component library by calling its
// DllRegisterServer / DllUnregisterServer, or lists its embedded resources.
//
//   regsvr LIB       register
//   regsvr -u LIB    unregister
//   regsvr -r LIB    list resources (read from the file; nothing of it runs)
//
// Exit status: 0 the call succeeded, 1 usage, 3 the library cannot be loaded
// or read, 4 the export is missing, 5 the call returned a failure.
#include "platform/com/resources.h"
#include "platform/com/server_library.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitLoad = 3;
constexpr int kExitExport = 4;
constexpr int kExitCallFailed = 5;

int usage() {
    std::fprintf(stderr, "usage: regsvr [-u | -r] LIBRARY\n");
    return kExitUsage;
}

// dlopen searches the library path for a bare name; a file name is meant here.
std::string asFilePath(const char* arg) {
    std::string path = arg;
    return path.find('/') == std::string::npos ? "./" + path : path;
}

int listResources(const std::string& path) {
    std::vector<com::Resource> resources;
    std::string error;
    if (com::FAILED(com::readResources(path, &resources, &error))) {
        std::fprintf(stderr, "regsvr: %s\n", error.c_str());
        return kExitLoad;
    }
    for (const com::Resource& r : resources) {
        std::string text = r.data;
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        std::printf("%s %s (%zu bytes)\n%s", r.type.c_str(), r.id.c_str(), r.data.size(),
                    text.c_str());
        if (!text.empty() && text.back() != '\n')
            std::printf("\n");
    }
    return kExitOk;
}

int callServer(const std::string& path, bool unregister) {
    const auto need = unregister ? com::ServerLibrary::kExportUnregisterServer
                                 : com::ServerLibrary::kExportRegisterServer;
    com::HRESULT hr = com::S_OK;
    std::string error;
    auto lib = com::ServerLibrary::open(path, need, &hr, &error);
    if (!lib) {
        std::fprintf(stderr, "regsvr: %s\n", error.c_str());
        return hr == com::CO_E_ERRORINDLL ? kExitExport : kExitLoad;
    }
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    hr = unregister ? lib->unregisterServer()() : lib->registerServer()();
    std::printf("%s in %s returned %s\n", name, path.c_str(), com::hresultText(hr).c_str());
    return com::FAILED(hr) ? kExitCallFailed : kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1][0] != '-')
        return callServer(asFilePath(argv[1]), false);
    if (argc == 3 && std::strcmp(argv[1], "-u") == 0)
        return callServer(asFilePath(argv[2]), true);
    if (argc == 3 && std::strcmp(argv[1], "-r") == 0)
        return listResources(argv[2]);
    return usage();
}
