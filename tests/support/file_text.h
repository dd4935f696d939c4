// Whole files as strings, for tests that lay out or check what is on disk.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The bytes of path; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
