// mkhostile DIR [--largest]: writes each hostile movie into DIR as NAME.swf,
// at the size first found or as large as the loader takes.
#include "tests/platform/flash/hostile_movies.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--largest") != 0)) {
        std::fprintf(stderr, "usage: mkhostile DIR [--largest]\n");
        return 2;
    }
    for (const auto& row : hostile::rows(argc == 3)) {
        std::string name;
        for (char c : row.name)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
        const std::string path = std::string(argv[1]) + "/" + name + ".swf";
        if (!swfw::writeFile(path, row.movie)) {
            std::fprintf(stderr, "mkhostile: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s %zu bytes\n", path.c_str(), row.movie.size());
    }
    return 0;
}
