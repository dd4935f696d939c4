// The block that Run hands to ServiceQueryThread: a snapshot of the object's
// properties, each text in a field of the width the member list gives it.
// The worker owns it from the moment its thread starts.
#pragma once

#include "downloader/fixed_field.h"
#include "downloader/kwfile_idl.h"
#include "downloader/kwfile_properties.h"

#include <cstddef>
#include <cstdint>

namespace brelix {

// How a value of each automation type lies in the block.
namespace field {
template <std::size_t width> using BSTR = char[width]; // zero-terminated
template <std::size_t> using BOOL = int32_t;
template <std::size_t> using I4 = int32_t;
} // namespace field

#define BRELIX_FIELD_WIDTH_CHECK(id, name, kind, type, width)                                      \
    static_assert((idl::type == com::VT_BSTR) == ((width) > 0),                                    \
                  #name ": a text property has a field width and no other member has one");
BRELIX_IKWFILE_MEMBERS(BRELIX_FIELD_WIDTH_CHECK)
#undef BRELIX_FIELD_WIDTH_CHECK

struct QueryParams {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a member's name stands bare
#define BRELIX_QUERY_FIELD(id, name, kind, type, width) BRELIX_IF_##kind(field::type<width> name;)
    BRELIX_IKWFILE_MEMBERS(BRELIX_QUERY_FIELD)
#undef BRELIX_QUERY_FIELD
};

// Calls visit(info, value, field) for each property in dispid order, with
// its description, its member of KwFileProperties and its member of
// QueryParams: every hop of a property's value goes through here.
template <class Visit> void forEachProperty(Visit&& visit) {
#define BRELIX_VISIT(id, name, kind, type, width)                                                  \
    BRELIX_IF_##kind(visit(kKwFileMembers[(id)-1], &KwFileProperties::name, &QueryParams::name);)
    BRELIX_IKWFILE_MEMBERS(BRELIX_VISIT)
#undef BRELIX_VISIT
}

// False when a text does not fit its field; it is never cut.
inline bool fillQueryParams(QueryParams& block, const KwFileProperties& values) {
    bool fits = true;
    forEachProperty([&](const MemberInfo&, auto value, auto field) {
        fits = fits && copyToField(block.*field, values.*value);
    });
    return fits;
}

inline KwFileProperties readQueryParams(const QueryParams& block) {
    KwFileProperties values;
    forEachProperty([&](const MemberInfo&, auto value, auto field) {
        copyFromField(block.*field, values.*value);
    });
    return values;
}

} // namespace brelix
