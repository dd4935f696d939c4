// Class identifiers and ProgIDs as the registry holds them.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <cstddef>

namespace com {

void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* p);

// HKEY_CLASSES_ROOT\<ProgID>\CLSID. CO_E_CLASSSTRING when the ProgID is not
// registered or its entry is not a GUID.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// HKEY_CLASSES_ROOT\CLSID\{...}\ProgID, in memory from CoTaskMemAlloc.
// REGDB_E_CLASSNOTREG when the class has no ProgID entry.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
// The registry form, in memory from CoTaskMemAlloc.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);

} // namespace com
