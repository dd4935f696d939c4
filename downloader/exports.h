// The exports of the library, as a client that resolves them by name sees them.
#pragma once

#include "downloader/platform.h"

BRELIX_EXPORT com::HRESULT DllGetClassObject(com::REFCLSID clsid, com::REFIID iid, void** out);
BRELIX_EXPORT com::HRESULT DllCanUnloadNow();
BRELIX_EXPORT com::HRESULT DllRegisterServer();
BRELIX_EXPORT com::HRESULT DllUnregisterServer();
