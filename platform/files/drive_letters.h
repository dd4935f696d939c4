// Where the drive letters given to mounts are remembered, so that a letter
// stays with its mount from one run to the next.
#pragma once

#include "platform/files/drive_map.h"

#include <string>

namespace files {

// Remember the letters in this registry file, under
// HKEY_LOCAL_MACHINE\SYSTEM\MountedDevices\DosDevices\<letter>: with the
// mount point as the default value. The program calls it at start; until
// then (and in tests) the letters live only as long as the process.
void rememberDriveLettersIn(const std::string& registryFile);

// The letters remembered so far, and storing them; a registry that cannot be
// read or written leaves only the process's own memory.
LetterAssignments loadDriveLetters();
void saveDriveLetters(const LetterAssignments& letters);

} // namespace files
