// The description of Brelix's one class: identifiers, the IKwFile members and
// their dispids. The library builds its type library resource and its dispatch
// checks from it; clients that bind at build time include it for the IID and
// the dispids. Nothing else may restate these values. The IDL compiler reads
// the macros too (brelix.idl), so they hold bare tokens that IDL takes as
// they stand and C++ turns into text.
#ifndef BRELIX_KWFILE_IDL_H
#define BRELIX_KWFILE_IDL_H

#define BRELIX_LIBRARY_NAME "Brelix"
#define BRELIX_PROGID "Brelix.KwFile"
// The GUIDs are spelt as IDL takes them, without blanks.
// clang-format off
// NOLINTBEGIN(bugprone-macro-parentheses): the IDL compiler takes these tokens bare
#define BRELIX_LIBID_UUID AD342C52-8280-11D5-998C-00A04B095160
#define BRELIX_LIBVERSION_NUMBER 1.0
#define BRELIX_LIBLCID_NUMBER 0x0409
#define BRELIX_IID_IKWFILE_UUID AD342C5F-8280-11D5-998C-00A04B095160
#define BRELIX_COCLASS_KWFILE_UUID AD342C61-8280-11D5-998C-00A04B095160
// NOLINTEND(bugprone-macro-parentheses)
// clang-format on

// The library file's version, as numbers and as text.
#define BRELIX_FILE_VERSION 1, 0, 0, 1

#define BRELIX_TEXT(...) BRELIX_TEXT_(__VA_ARGS__)
#define BRELIX_TEXT_(...) #__VA_ARGS__
#define BRELIX_BRACED(uuid) "{" BRELIX_TEXT(uuid) "}"
#define BRELIX_LIBID BRELIX_BRACED(BRELIX_LIBID_UUID)
#define BRELIX_LIBVERSION BRELIX_TEXT(BRELIX_LIBVERSION_NUMBER)
#define BRELIX_LIBLCID BRELIX_TEXT(BRELIX_LIBLCID_NUMBER)
#define BRELIX_IID_IKWFILE BRELIX_BRACED(BRELIX_IID_IKWFILE_UUID)
// The factory serves and registers the class under the interface's GUID; the
// type library's coclass GUID is described but served by nobody.
#define BRELIX_CLSID_KWFILE BRELIX_IID_IKWFILE
#define BRELIX_COCLASS_KWFILE BRELIX_BRACED(BRELIX_COCLASS_KWFILE_UUID)

// dispid, name, kind (property or method), automation type, and for a text
// property the width of its field in the block that Run hands to its worker,
// terminator included (Run refuses a value that does not fit; 0 for the other
// members). A property added here is carried from the object to the ad
// service query without further code.
#define BRELIX_IKWFILE_MEMBERS(X)                                                                  \
    X(1, LocalFile, property, BSTR, 1024)                                                          \
    X(2, Proxy, property, BSTR, 256)                                                               \
    X(3, FailIfExists, property, BOOL, 0)                                                          \
    X(4, TransferType, property, I4, 0)                                                            \
    X(5, UserName, property, BSTR, 256)                                                            \
    X(6, Password, property, BSTR, 64)                                                             \
    X(7, Passive, property, I4, 0)                                                                 \
    X(8, HttpServer, property, BSTR, 1024)                                                         \
    X(9, ProgramID, property, BSTR, 32)                                                            \
    X(10, Run, method, EMPTY, 0)

// The type library as the library embeds it (resource TYPELIB 1).
#define BRELIX_TYPELIB_MEMBER(id, name, kind, type, width)                                         \
    "    " #kind " " #id " " #name " " #type "\n"
#define BRELIX_TYPELIB_TEXT                                                                        \
    "library " BRELIX_LIBRARY_NAME "\n"                                                            \
    "  uuid " BRELIX_LIBID "\n"                                                                    \
    "  version " BRELIX_LIBVERSION "\n"                                                            \
    "  lcid " BRELIX_LIBLCID "\n"                                                                  \
    "  importlib stdole2.tlb\n"                                                                    \
    "  dispinterface IKwFile\n"                                                                    \
    "    uuid " BRELIX_IID_IKWFILE                                                                 \
    "\n" BRELIX_IKWFILE_MEMBERS(BRELIX_TYPELIB_MEMBER) "  coclass KwFile\n"                        \
                                                       "    uuid " BRELIX_COCLASS_KWFILE "\n"      \
                                                       "    creatable\n"                           \
                                                       "    default IKwFile\n"

#if !defined(__WIDL__) && !defined(RC_INVOKED)

#include "downloader/platform.h"

#include <cstddef>
#include <iterator>

namespace brelix {

inline constexpr char kProgId[] = BRELIX_PROGID;
inline constexpr com::GUID LIBID_Brelix = com::guid(BRELIX_LIBID);
inline constexpr com::IID IID_IKwFile = com::guid(BRELIX_IID_IKWFILE);
inline constexpr com::CLSID CLSID_KwFile = com::guid(BRELIX_CLSID_KWFILE);
inline constexpr com::GUID COCLASS_KwFile = com::guid(BRELIX_COCLASS_KWFILE);

enum KwFileDispid : com::DISPID {
#define BRELIX_DISPID(id, name, kind, type, width) DISPID_##name = (id),
    BRELIX_IKWFILE_MEMBERS(BRELIX_DISPID)
#undef BRELIX_DISPID
};

namespace idl {
inline constexpr com::VARTYPE BSTR = com::VT_BSTR;
inline constexpr com::VARTYPE BOOL = com::VT_BOOL;
inline constexpr com::VARTYPE I4 = com::VT_I4;
inline constexpr com::VARTYPE EMPTY = com::VT_EMPTY;
inline constexpr bool property = false;
inline constexpr bool method = true;
} // namespace idl

struct MemberInfo {
    com::DISPID dispid;
    const char* name;
    bool isMethod;
    com::VARTYPE type; // VT_EMPTY for a method
};

#define BRELIX_MEMBER_INFO(id, name, kind, type, width) {id, #name, idl::kind, idl::type},
inline constexpr MemberInfo kKwFileMembers[] = {BRELIX_IKWFILE_MEMBERS(BRELIX_MEMBER_INFO)};
#undef BRELIX_MEMBER_INFO

// A member is found at its dispid's place in the list.
constexpr bool dispidsCountFromOne() {
    for (std::size_t i = 0; i < std::size(kKwFileMembers); ++i)
        if (kKwFileMembers[i].dispid != static_cast<com::DISPID>(i + 1))
            return false;
    return true;
}
static_assert(dispidsCountFromOne(), "IKwFile's dispids count from 1 in the list's order");

} // namespace brelix

#endif // !__WIDL__ && !RC_INVOKED
#endif // BRELIX_KWFILE_IDL_H
