// The four entry points of a self-registering in-process server; the only
// symbols the library exports.
#include "downloader/exports.h"

#include "downloader/module.h"
#include "downloader/object_factory.h"
#include "downloader/registration.h"
#include "downloader/worker_thread.h"
#include "platform/trace.h"

using namespace brelix;

extern "C" {

com::HRESULT DllGetClassObject(com::REFCLSID clsid, com::REFIID iid, void** out) {
    TRACE("brelix", "%s %s", com::guidToString(clsid).c_str(), com::guidToString(iid).c_str());
    if (!out)
        return com::E_POINTER;
    *out = nullptr;
    // The list lock is the one InitInstance takes, so a factory is not looked up while start-up is
    // making it available.
    std::lock_guard<std::mutex> lock(factoryListLock());
    // The first available factory with this class id answers for good, even when it refuses the
    // interface.
    for (ObjectFactory* f : moduleFactories())
        if (f->available() && f->clsid() == clsid)
            return f->QueryInterface(iid, out);
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

com::HRESULT DllCanUnloadNow() {
    // Running workers count as use, since they execute code of this library and unloading would
    // take it from under them. The counts come first, so a busy library answers without taking the
    // lock.
    if (moduleCount() != 0 || serverLockCount() != 0 || workersRunning())
        return com::S_FALSE;
    std::lock_guard<std::mutex> lock(factoryListLock());
    for (ObjectFactory* f : moduleFactories())
        if (f->heldByClient())
            return com::S_FALSE;
    return com::S_OK;
}

com::HRESULT DllRegisterServer() {
    const std::string path = libraryPath();
    TRACE("brelix", "%s", path.c_str());
    std::lock_guard<std::mutex> lock(factoryListLock());
    // The first failure ends the loop, so the factories after it are not registered; the trace is
    // the only sign of it.
    for (ObjectFactory* f : moduleFactories())
        if (com::HRESULT hr = registerFactory(*f, path); com::FAILED(hr)) {
            TRACE("brelix", "registration stopped: %s", com::hresultText(hr).c_str());
            break;
        }
    return com::S_OK; // as specified for this server: failures are not reported
}

com::HRESULT DllUnregisterServer() {
    const std::string path = libraryPath();
    TRACE("brelix", "%s", path.c_str());
    std::lock_guard<std::mutex> lock(factoryListLock());
    // Here a failure does reach the caller, and the factories after it are left as they were.
    for (ObjectFactory* f : moduleFactories())
        if (com::HRESULT hr = unregisterFactory(*f, path); com::FAILED(hr))
            return hr;
    return com::S_OK;
}

} // extern "C"
