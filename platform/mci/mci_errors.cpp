/*
 * Turns error numbers into short English texts by a linear search of one constant table, with a
 * fixed text for numbers it lacks.
 */
#include "platform/mci/mci_errors.h"

namespace mci {
namespace {

struct ErrorEntry {
    uint32_t number;
    const char* text;
};

// Order does not matter, since the search compares numbers and not positions. A number missing
// here still gets a text, but only the generic one, so a new error constant needs a row.
const ErrorEntry kErrorTexts[] = {
    {kOk, "The command succeeded."},
    {kErrInvalidDeviceName, "The device is not open or is not known."},
    {kErrMissingCommandString, "The command string is empty."},
    {kErrParamOverflow, "The reply does not fit the reply buffer."},
    {kErrBadInteger, "A number in the command is invalid."},
    {kErrDriverInternal, "The playback engine failed."},
    {kErrMissingParameter, "The command lacks a required parameter."},
    {kErrUnsupportedFunction, "The device does not support this command."},
    {kErrFileNotFound, "The file was not found."},
    {kErrCannotUseAll, "\"all\" cannot be used with this command."},
    {kErrExtensionNotFound, "No device type is known for this file extension."},
    {kErrOutOfRange, "A value is out of range for this command."},
    {kErrDuplicateAlias, "The alias is already in use."},
    {kErrBadTimeFormat, "The time format is not supported by this device."},
    {kErrNoClosingQuote, "A quoted item lacks its closing quote."},
    {kErrInvalidFile, "The file cannot be played by this device."},
    {kErrMissingDeviceName, "The command names no device."},
    {kErrUnrecognizedKeyword, "The command contains an unknown keyword."},
    {kErrUnrecognizedCommand, "The command is not known."},
    {kErrFilenameRequired, "A file name is required."},
};

} // namespace

// The result points to a string literal, so it stays valid and must not be freed. For example, 289
// gives "The alias is already in use."
const char* errorText(uint32_t error) {
    for (const ErrorEntry& e : kErrorTexts) {
        if (e.number == error)
            return e.text;
    }
    return "Unknown error.";
}

} // namespace mci
