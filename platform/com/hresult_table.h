// The HRESULT numbers the component layer knows, with their meaning; read by
// our layer and, on Windows, beside the system's own definitions.
#pragma once

// One row per result: name, number, what it means.
#define COM_HRESULT_TABLE(X)                                                                       \
    X(S_OK, 0x00000000, "success")                                                                 \
    X(S_FALSE, 0x00000001, "success, with a negative answer")                                      \
    X(E_NOTIMPL, 0x80004001, "not implemented")                                                    \
    X(E_NOINTERFACE, 0x80004002, "the object does not support the interface")                      \
    X(E_POINTER, 0x80004003, "a required pointer is null")                                         \
    X(E_ABORT, 0x80004004, "the operation was aborted")                                            \
    X(E_FAIL, 0x80004005, "unspecified failure")                                                   \
    X(E_UNEXPECTED, 0x8000FFFF, "unexpected failure")                                              \
    X(E_ACCESSDENIED, 0x80070005, "access denied")                                                 \
    X(E_OUTOFMEMORY, 0x8007000E, "out of memory")                                                  \
    X(E_INVALIDARG, 0x80070057, "an argument is not valid")                                        \
    X(CLASS_E_NOAGGREGATION, 0x80040110, "the class cannot be aggregated")                         \
    X(CLASS_E_CLASSNOTAVAILABLE, 0x80040111, "the library does not serve this class")              \
    X(REGDB_E_READREGDB, 0x80040150, "the registry could not be read")                             \
    X(REGDB_E_WRITEREGDB, 0x80040151, "the registry could not be written")                         \
    X(REGDB_E_KEYMISSING, 0x80040152, "the registry key does not exist")                           \
    X(REGDB_E_INVALIDVALUE, 0x80040153, "the registry value is not valid")                         \
    X(REGDB_E_CLASSNOTREG, 0x80040154, "the class is not registered")                              \
    X(CO_E_NOTINITIALIZED, 0x800401F0, "the component layer is not initialised")                   \
    X(CO_E_CLASSSTRING, 0x800401F3, "the ProgID or class string is not registered or not valid")   \
    X(CO_E_DLLNOTFOUND, 0x800401F8, "the server library could not be loaded")                      \
    X(CO_E_ERRORINDLL, 0x800401F9, "the server library lacks a required export")                   \
    X(DISP_E_UNKNOWNINTERFACE, 0x80020001, "unknown interface identifier")                         \
    X(DISP_E_MEMBERNOTFOUND, 0x80020003, "member not found")                                       \
    X(DISP_E_PARAMNOTFOUND, 0x80020004, "parameter not found")                                     \
    X(DISP_E_TYPEMISMATCH, 0x80020005, "type mismatch")                                            \
    X(DISP_E_UNKNOWNNAME, 0x80020006, "unknown name")                                              \
    X(DISP_E_NONAMEDARGS, 0x80020007, "no named arguments")                                        \
    X(DISP_E_BADVARTYPE, 0x80020008, "bad variant type")                                           \
    X(DISP_E_EXCEPTION, 0x80020009, "exception occurred")                                          \
    X(DISP_E_OVERFLOW, 0x8002000A, "out of present range")                                         \
    X(DISP_E_BADINDEX, 0x8002000B, "invalid index")                                                \
    X(DISP_E_UNKNOWNLCID, 0x8002000C, "unknown locale")                                            \
    X(DISP_E_ARRAYISLOCKED, 0x8002000D, "memory is locked")                                        \
    X(DISP_E_BADPARAMCOUNT, 0x8002000E, "invalid number of parameters")                            \
    X(DISP_E_PARAMNOTOPTIONAL, 0x8002000F, "parameter not optional")                               \
    X(DISP_E_BADCALLEE, 0x80020010, "invalid callee")                                              \
    X(DISP_E_NOTACOLLECTION, 0x80020011, "does not support a collection")
