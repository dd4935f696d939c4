// What a Linux path names, links followed: a folder, a regular file.
#pragma once

#include <string>

namespace files {

bool isFolder(const std::string& path);
bool isFile(const std::string& path);

} // namespace files
