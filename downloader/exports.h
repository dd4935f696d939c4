// The exports of libbrelix.so, as a client that resolves them by name sees them.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#define BRELIX_EXPORT extern "C" __attribute__((visibility("default")))

BRELIX_EXPORT com::HRESULT DllGetClassObject(com::REFCLSID clsid, com::REFIID iid, void** out);
BRELIX_EXPORT com::HRESULT DllCanUnloadNow();
BRELIX_EXPORT com::HRESULT DllRegisterServer();
BRELIX_EXPORT com::HRESULT DllUnregisterServer();
