// The null-terminated array of C strings that exec and spawn take.
#pragma once

#include <string>
#include <vector>

// Points into `strings`, which must outlive it unchanged.
inline std::vector<char*> cStringArray(const std::vector<std::string>& strings) {
    std::vector<char*> array;
    array.reserve(strings.size() + 1);
    for (const std::string& s : strings)
        array.push_back(const_cast<char*>(s.c_str()));
    array.push_back(nullptr);
    return array;
}
