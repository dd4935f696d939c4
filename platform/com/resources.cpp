/*
 * Extracts embedded resources from an ELF library by parsing the file's bytes. readResources loads
 * the whole file, checks the header and section table, then walks the sections and copies out
 * those whose names carry the resource prefix. Offsets and sizes come from the file itself, so
 * each range is checked with fits before it is used. A failure part way leaves the resources
 * already found in the vector.
 */
#include "platform/com/resources.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>

namespace com {
namespace {

constexpr std::string_view kPrefix = ".rsrc.";
constexpr std::size_t kMaxFile = 512u << 20;

bool fits(const std::string& file, uint64_t offset, uint64_t size) {
    // Subtracts instead of adding, since offset + size could wrap around. With 100 bytes, offset
    // 90 and size 20, it compares 20 with 10 and refuses.
    return offset <= file.size() && size <= file.size() - offset;
}

HRESULT fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return E_INVALIDARG;
}

} // namespace

HRESULT readResources(const std::string& path, std::vector<Resource>* resources,
                      std::string* error) {
    resources->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(error, path + ": cannot be opened");
    in.seekg(0, std::ios::end);
    // A failed tellg gives -1, which becomes a huge size here and is refused as too large.
    const auto length = static_cast<std::size_t>(in.tellg());
    if (length > kMaxFile)
        return fail(error, path + ": too large");
    in.seekg(0);
    std::string file(length, '\0');
    in.read(file.data(), static_cast<std::streamsize>(length));
    if (!in)
        return fail(error, path + ": cannot be read");

    Elf64_Ehdr eh;
    if (file.size() < sizeof eh || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
        return fail(error, path + ": not an ELF file");
    std::memcpy(&eh, file.data(), sizeof eh);
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB)
        return fail(error, path + ": not a 64-bit little-endian ELF file");
    // The index test also refuses a table with no sections, as no index is below zero.
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum ||
        !fits(file, eh.e_shoff, uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr)))
        return fail(error, path + ": damaged section table");

    auto section = [&](unsigned i) {
        Elf64_Shdr sh;
        // Copied out because the file may place the table at an offset not aligned for Elf64_Shdr.
        std::memcpy(&sh, file.data() + eh.e_shoff + uint64_t{i} * sizeof sh, sizeof sh);
        return sh;
    };
    const Elf64_Shdr names = section(eh.e_shstrndx);
    if (!fits(file, names.sh_offset, names.sh_size))
        return fail(error, path + ": damaged section names");

    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        if (sh.sh_name >= names.sh_size)
            return fail(error, path + ": damaged section names");
        const char* start = file.data() + names.sh_offset + sh.sh_name;
        // The name may lack its terminating NUL, so the scan stops at the end of the name table.
        const std::string name(start, strnlen(start, names.sh_size - sh.sh_name));
        if (name.compare(0, kPrefix.size(), kPrefix) != 0)
            continue;
        const std::string rest = name.substr(kPrefix.size());
        // Splits at the last dot: "TYPELIB.1" gives type "TYPELIB" and id "1". A SHT_NOBITS
        // section has no bytes in the file to copy.
        const auto dot = rest.rfind('.');
        if (dot == std::string::npos || sh.sh_type == SHT_NOBITS ||
            !fits(file, sh.sh_offset, sh.sh_size))
            return fail(error,
                        std::string(path).append(": damaged resource section ").append(name));
        resources->push_back(
            {rest.substr(0, dot), rest.substr(dot + 1), file.substr(sh.sh_offset, sh.sh_size)});
    }
    return S_OK;
}

} // namespace com
