// The library's embedded resources, readable from the file without loading it.
#include "platform/com/resources.h"
#include "downloader/kwfile_idl.h"

namespace brelix {

// The text grows with the member list: the row for dispid 3 becomes "property 3 FailIfExists
// BOOL", matching the dispatch table built from the same row.
COM_RESOURCE(TYPELIB, 1) const char kTypeLibrary[] = BRELIX_TYPELIB_TEXT;

// BRELIX_TEXT expands the version macro before quoting it, which gives "1, 0, 0, 1".
COM_RESOURCE(VERSION, 1)
const char kVersionInfo[] = "FileVersion=" BRELIX_TEXT(
    BRELIX_FILE_VERSION) "\n"
                         "ProductVersion=" BRELIX_TEXT(
                             BRELIX_FILE_VERSION) "\n"
                                                  "FileType=DLL\n"
                                                  "InternalName=" BRELIX_LIBRARY_NAME "\n"
                                                  "OriginalFilename=" BRELIX_LIBRARY_NAME ".DLL\n"
                                                  "OLESelfRegister=\n";

} // namespace brelix
