/*
 * Copies the host name out only when the buffer also has room for its NUL.
 */
#include "platform/files/computer_name.h"

#include <climits>
#include <cstring>
#include <unistd.h>

namespace files {

int GetComputerNameA(char* buffer, uint32_t* size) {
    if (!size)
        return 0;
    // Zero filling plus the spare byte keeps the name terminated even if gethostname truncates it.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return 0;
    const auto length = static_cast<uint32_t>(std::strlen(name));
    if (!buffer || *size <= length) {
        *size = length + 1;
        return 0;
    }
    std::memcpy(buffer, name, length + 1);
    *size = length;
    return 1;
}

} // namespace files
