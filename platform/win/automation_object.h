// Creating a system automation object by its ProgID, as the component's
// workers do: CLSIDFromProgID, creation in-process or out of process, OleRun,
// then the interface asked for.
#pragma once

#include <windows.h>

#include <ole2.h>

#include "platform/com/ref.h"

template <class Interface> com::Ref<Interface> createByProgId(const wchar_t* progId, REFIID iid) {
    CLSID clsid;
    if (FAILED(::CLSIDFromProgID(progId, &clsid)))
        return {};
    com::Ref<IUnknown> unknown;
    if (FAILED(::CoCreateInstance(
            clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
            IID_IUnknown, unknown.putVoid())))
        return {};
    com::Ref<Interface> object;
    if (FAILED(::OleRun(unknown.get())) || FAILED(unknown->QueryInterface(iid, object.putVoid())))
        object.reset();
    return object;
}
