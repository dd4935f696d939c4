// Resources embedded in a shared library: each one is an ELF section named
// ".rsrc.<TYPE>.<ID>" holding its bytes, so a tool can list them straight
// from the file without loading the library or running any of its code.
#pragma once

#include "platform/com/hresult.h"

#include <string>
#include <vector>

// Places the array that follows in the library's resource TYPE number ID:
//   COM_RESOURCE(TYPELIB, 1) const char kTypeLib[] = "...";
#define COM_RESOURCE(TYPE, ID) [[gnu::used, gnu::section(".rsrc." #TYPE "." #ID)]] static

namespace com {

struct Resource {
    std::string type; // "TYPELIB"
    std::string id;   // "1"
    std::string data; // the bytes as stored
};

// Reads every resource of a 64-bit little-endian ELF file. E_INVALIDARG with
// a reason in error when the file is missing, not ELF, or damaged.
HRESULT readResources(const std::string& path, std::vector<Resource>* resources,
                      std::string* error);

} // namespace com
