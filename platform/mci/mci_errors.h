// The layer's error numbers: the MCI numbers the callers know, one table.
#pragma once

#include <cstdint>

namespace mci {

enum Error : uint32_t {
    kOk = 0,                      // the command did what it says
    kErrInvalidDeviceName = 263,  // no open device has that alias, or the type is unknown
    kErrMissingCommandString = 267, // the command text is empty
    kErrParamOverflow = 268,      // the reply did not fit the caller's buffer and was cut
    kErrBadInteger = 270,         // a number is malformed or too large
    kErrDriverInternal = 272,     // the playback engine failed to do what was asked
    kErrMissingParameter = 273,   // the command lacks a required item or value
    kErrUnsupportedFunction = 274, // the device cannot do this
    kErrFileNotFound = 275,       // the file to open does not exist
    kErrCannotUseAll = 279,       // "all" is not allowed with this command
    kErrExtensionNotFound = 281,  // no type given and none known for the file's extension
    kErrOutOfRange = 282,         // a value is outside what the device accepts
    kErrDuplicateAlias = 289,     // the alias is already open; nothing changed
    kErrBadTimeFormat = 293,      // the device keeps milliseconds; other time formats are refused
    kErrNoClosingQuote = 294,     // a quoted item has no closing quote
    kErrInvalidFile = 296,        // the file is not audio this device can play
    kErrMissingDeviceName = 292,  // the command names no device
    kErrUnrecognizedKeyword = 259, // a word the command does not take
    kErrUnrecognizedCommand = 261, // the first word is not a command
    kErrFilenameRequired = 304,   // "open" names no file
};

// A one-line English text for an error number; never null.
const char* errorText(uint32_t error);

} // namespace mci
