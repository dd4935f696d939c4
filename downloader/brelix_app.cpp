#include "downloader/brelix_app.h"

#include "downloader/kwfile.h"
#include "downloader/kwfile_idl.h"
#include "downloader/object_factory.h"

#include <iterator>

namespace brelix {
namespace {

// Constant-initialised, so it exists before any start-up code runs.
ObjectFactory kwFileFactory(CLSID_KwFile, kProgId, &CKwFile::create);
ObjectFactory* const factories[] = {&kwFileFactory};
std::mutex factoryLock;

CBrelixApp theApp;

// The library's start-up, after the objects above are built (same file, later).
struct StartUp {
    StartUp() { theApp.InitInstance(); }
} startUp;

} // namespace

FactoryList moduleFactories() {
    return {factories, std::size(factories)};
}

std::mutex& factoryListLock() {
    return factoryLock;
}

bool CBrelixApp::InitInstance() {
    std::lock_guard<std::mutex> lock(factoryListLock());
    for (ObjectFactory* f : moduleFactories())
        f->makeAvailable();
    return true;
}

} // namespace brelix
