// A Windows client of Brelix.KwFile, built for Windows and run under Wine:
// creates the object by its ProgID, puts the eight properties by name with
// the player's types, calls Run, releases the object, then frees unused
// libraries until the component has gone (its workers hold it while they
// run). Prints what it saw, one fact a line, for the test to judge.
//
//   kwclient HttpServer LocalFile [expect-loaded-ms]
// With expect-loaded-ms, the component must still be loaded that long after
// the release (a worker is held up), and the process then exits with it loaded.
#include <windows.h>

#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

constexpr wchar_t kLibrary[] = L"Brelix.dll";

HRESULT put(IDispatch* object, const wchar_t* name, VARIANT value) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr)) {
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS args = {&value, &named, 1, 1};
        hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &args, nullptr,
                            nullptr, nullptr);
    }
    VariantClear(&value);
    std::printf("put %ls 0x%08lx\n", name, static_cast<unsigned long>(hr));
    return hr;
}

VARIANT text(const wchar_t* s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s);
    return v;
}

VARIANT i2(short n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = n;
    return v;
}

VARIANT truth(bool b) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

HRESULT canUnloadNow() {
    HMODULE library = GetModuleHandleW(kLibrary);
    auto query = library ? reinterpret_cast<HRESULT(WINAPI*)()>(
                               reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")))
                         : nullptr;
    return query ? query() : E_FAIL;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kwclient HttpServer LocalFile [expect-loaded-ms]\n");
        return 2;
    }
    const long expectLoadedMs = argc > 3 ? std::wcstol(argv[3], nullptr, 10) : -1;
    CoInitialize(nullptr);
    CLSID clsid;
    IDispatch* object = nullptr;
    HRESULT hr = CLSIDFromProgID(L"Brelix.KwFile", &clsid);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&object));
    std::printf("create 0x%08lx\n", static_cast<unsigned long>(hr));
    if (FAILED(hr))
        return 1;
    std::printf("can unload with an object 0x%08lx\n", static_cast<unsigned long>(canUnloadNow()));
    bool ok = SUCCEEDED(put(object, L"HttpServer", text(argv[1]))) &&
              SUCCEEDED(put(object, L"UserName", text(L"tunavo"))) &&
              SUCCEEDED(put(object, L"Password", text(L"http-pw"))) &&
              SUCCEEDED(put(object, L"ProgramID", text(L"TNV"))) &&
              SUCCEEDED(put(object, L"FailIfExists", truth(false))) &&
              SUCCEEDED(put(object, L"LocalFile", text(argv[2]))) &&
              SUCCEEDED(put(object, L"Passive", i2(1))) &&
              SUCCEEDED(put(object, L"TransferType", i2(0)));
    DISPID run = DISPID_UNKNOWN;
    LPOLESTR runName[] = {const_cast<LPOLESTR>(L"Run")};
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    hr = object->GetIDsOfNames(IID_NULL, runName, 1, LOCALE_USER_DEFAULT, &run);
    if (SUCCEEDED(hr))
        hr = object->Invoke(run, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                            nullptr, nullptr);
    std::printf("run %ld 0x%08lx\n", static_cast<long>(run), static_cast<unsigned long>(hr));
    ok = ok && SUCCEEDED(hr);
    object->Release();

    const DWORD start = GetTickCount();
    // Well inside the test's time limit for a Wine call, so that a component that
    // never goes says so (and what DllCanUnloadNow answers) rather than being killed.
    const DWORD limit = expectLoadedMs >= 0 ? static_cast<DWORD>(expectLoadedMs) : 20000;
    while (GetModuleHandleW(kLibrary) && GetTickCount() - start < limit) {
        CoFreeUnusedLibraries();
        Sleep(5);
    }
    if (GetModuleHandleW(kLibrary))
        std::printf("still loaded after %lu ms, can unload 0x%08lx\n",
                    static_cast<unsigned long>(GetTickCount() - start),
                    static_cast<unsigned long>(canUnloadNow()));
    else
        std::printf("unloaded after %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
    std::fflush(stdout);
    // Exits with a worker still running when one is held up: that must be clean too.
    return ok ? 0 : 1;
}
