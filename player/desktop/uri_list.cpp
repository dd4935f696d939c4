/*
 * Reads a URI list line by line and collects the local paths, passing over blank lines, comments
 * and URIs that pathFromFileUri refuses.
 */
#include "player/desktop/uri_list.h"

#include "platform/ascii_case.h"
#include "platform/files/file_uri.h"

#include <sstream>

namespace tunavo {

std::vector<std::string> pathsFromUriList(const std::string& text, const std::string& hostName) {
    std::vector<std::string> paths;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The list's lines end in CR LF and getline removes only the LF, so the CR is trimmed
        // here.
        const size_t begin = line.find_first_not_of(" \t\r");
        const size_t end = line.find_last_not_of(" \t\r");
        if (begin == std::string::npos || line[begin] == '#')
            continue;
        std::string uri = line.substr(begin, end - begin + 1);
        const std::string ownHost = "file://" + hostName + "/";
        if (!hostName.empty() && uri.size() > ownHost.size() &&
            ascii::equalsIgnoringCase(std::string_view(uri).substr(0, ownHost.size()), ownHost))
            uri = "file:///" + uri.substr(ownHost.size());
        std::string path;
        if (files::pathFromFileUri(uri, &path))
            paths.push_back(path);
    }
    return paths;
}

} // namespace tunavo
