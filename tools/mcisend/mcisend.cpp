// Sends each argument to the playback layer as one command string and prints
// "command<TAB>error<TAB>reply" for each. "wait N" sleeps N milliseconds.
#include "platform/mci/mci.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mcisend COMMAND... (\"wait N\" sleeps N ms)\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const char* command = argv[i];
        if (std::strncmp(command, "wait ", 5) == 0) {
            long ms = std::strtol(command + 5, nullptr, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms > 0 ? ms : 0));
            std::printf("%s\t0\t\n", command);
            std::fflush(stdout);
            continue;
        }
        char reply[256] = "";
        uint32_t err = mci::mciSendStringA(command, reply, sizeof reply, nullptr);
        std::printf("%s\t%u\t%s\n", command, err, reply);
        std::fflush(stdout);
    }
    mci::mciSendStringA("close all", nullptr, 0, nullptr);
    return 0;
}
