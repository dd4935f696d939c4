// The layer's error numbers: the MCI numbers the callers know, one table.
#pragma once

#include <cstdint>

namespace mci {

// The command did what it says.
inline constexpr uint32_t kOk = 0;
// No open device has that alias, or the type is unknown.
inline constexpr uint32_t kErrInvalidDeviceName = 263;
// The command text is empty.
inline constexpr uint32_t kErrMissingCommandString = 267;
// The reply did not fit the caller's buffer and was cut.
inline constexpr uint32_t kErrParamOverflow = 268;
// A number is malformed or too large.
inline constexpr uint32_t kErrBadInteger = 270;
// The playback engine failed to do what was asked.
inline constexpr uint32_t kErrDriverInternal = 272;
// The command lacks a required item or value.
inline constexpr uint32_t kErrMissingParameter = 273;
// The device cannot do this.
inline constexpr uint32_t kErrUnsupportedFunction = 274;
// The file to open does not exist.
inline constexpr uint32_t kErrFileNotFound = 275;
// "all" is not allowed with this command.
inline constexpr uint32_t kErrCannotUseAll = 279;
// No type given and none known for the file's extension.
inline constexpr uint32_t kErrExtensionNotFound = 281;
// A value is outside what the device accepts.
inline constexpr uint32_t kErrOutOfRange = 282;
// The alias is already open; nothing changed.
inline constexpr uint32_t kErrDuplicateAlias = 289;
// The device keeps milliseconds; other time formats are refused.
inline constexpr uint32_t kErrBadTimeFormat = 293;
// A quoted item has no closing quote.
inline constexpr uint32_t kErrNoClosingQuote = 294;
// The file is not audio this device can play.
inline constexpr uint32_t kErrInvalidFile = 296;
// The command names no device.
inline constexpr uint32_t kErrMissingDeviceName = 292;
// A word the command does not take.
inline constexpr uint32_t kErrUnrecognizedKeyword = 259;
// The first word is not a command.
inline constexpr uint32_t kErrUnrecognizedCommand = 261;
// "open" names no file.
inline constexpr uint32_t kErrFilenameRequired = 304;

// A one-line English text for an error number; never null.
const char* errorText(uint32_t error);

} // namespace mci
