/*
 * Translates between ProgIDs and class identifiers by looking them up in the standard registry,
 * and supplies the allocator for the strings handed out. Each lookup builds a path under the
 * classes root, queries its default value and maps the registry's result to the caller's error
 * codes. Returned strings go through copyOut, and the caller frees them with CoTaskMemFree.
 */
#include "platform/com/progid.h"

#include "platform/com/registry.h"
#include "platform/trace.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace com {
namespace {

// Leaves out untouched when memory runs out, so callers set it to null first.
HRESULT copyOut(const std::string& utf8, LPOLESTR* out) {
    const std::u16string wide = wideFromUtf8(utf8);
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (!p)
        return E_OUTOFMEMORY;
    std::memcpy(p, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
    *out = p;
    return S_OK;
}

} // namespace

void* CoTaskMemAlloc(std::size_t bytes) {
    // A request for zero bytes still gets one, so null means only that memory ran out.
    return std::malloc(bytes ? bytes : 1);
}

void CoTaskMemFree(void* p) {
    std::free(p);
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId || !clsid)
        return E_INVALIDARG;
    const std::string name = utf8FromWide(progId);
    TRACE("com", "%s", name.c_str());
    // A backslash would add path levels: "A\B" would read the key A\B\CLSID.
    if (name.empty() || name.find('\\') != std::string::npos)
        return CO_E_CLASSSTRING;
    std::string text;
    const HRESULT hr =
        reg::Registry::standard().queryValue(reg::classesRoot(name + "\\CLSID"), &text);
    // An unreadable registry is reported as such, not as an unregistered ProgID.
    if (hr == REGDB_E_READREGDB)
        return hr;
    if (FAILED(hr))
        return CO_E_CLASSSTRING;
    const auto g = guidFromString(text);
    if (!g)
        return CO_E_CLASSSTRING;
    *clsid = *g;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (!progId)
        return E_INVALIDARG;
    *progId = nullptr;
    std::string name;
    const HRESULT hr = reg::Registry::standard().queryValue(
        reg::classesRoot("CLSID\\" + guidToString(clsid) + "\\ProgID"), &name);
    if (hr == REGDB_E_READREGDB)
        return hr;
    if (FAILED(hr))
        return REGDB_E_CLASSNOTREG;
    return copyOut(name, progId);
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
    if (!text)
        return E_INVALIDARG;
    *text = nullptr;
    return copyOut(guidToString(clsid), text);
}

} // namespace com
