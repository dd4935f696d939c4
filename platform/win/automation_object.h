// Creating a system automation object by its ProgID, as the component's
// workers do: CLSIDFromProgID, creation in-process or out of process, OleRun,
// then the interface asked for.
#pragma once

#include <windows.h>

#include <ole2.h>

template <class Interface> Interface* createByProgId(const wchar_t* progId, REFIID iid) {
    CLSID clsid;
    if (FAILED(::CLSIDFromProgID(progId, &clsid)))
        return nullptr;
    IUnknown* unknown = nullptr;
    if (FAILED(::CoCreateInstance(
            clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
            IID_IUnknown, reinterpret_cast<void**>(&unknown))))
        return nullptr;
    Interface* object = nullptr;
    if (FAILED(::OleRun(unknown)) ||
        FAILED(unknown->QueryInterface(iid, reinterpret_cast<void**>(&object))))
        object = nullptr;
    unknown->Release();
    return object;
}
