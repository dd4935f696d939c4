// The values of IKwFile's properties as one structure, made from the member
// list in kwfile_idl.h: the object holds them and the query worker works on
// its copy of them, so a property added to the list has its place in both.
// The Password in it is never traced.
#pragma once

#include "downloader/kwfile_idl.h"

#include <cstdint>
#include <string>

// A row of the member list expands its arguments when it is a property's and
// to nothing when it is a method's.
#define BRELIX_IF_property(...) __VA_ARGS__
#define BRELIX_IF_method(...)

namespace brelix {

// How a value of each automation type is held.
namespace held {
using BSTR = std::string;
using BOOL = int32_t; // 0 false, any other value true
using I4 = int32_t;
} // namespace held

struct KwFileProperties {
#define BRELIX_PROPERTY_VALUE(id, name, kind, type, width) BRELIX_IF_##kind(held::type name{};)
    BRELIX_IKWFILE_MEMBERS(BRELIX_PROPERTY_VALUE)
#undef BRELIX_PROPERTY_VALUE
};

} // namespace brelix
