/*
 * Writes a file under a temporary name beside its target and gives it the real name only once
 * complete, so that readers never meet a partial file. create() opens the temporary, write() fills
 * it, and commit() syncs, closes and places it; discard(), also run by the destructor, removes
 * what was not placed. A negative fd_ means no open file, and an empty temp_ means nothing to
 * unlink.
 */
#include "platform/net/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace net {
namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/x" the part before the slash is empty, so the root is named outright; "/a/x" gives
    // "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomSuffix() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    return text;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool pathExists(const std::string& path) {
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::create() {
    const std::string name = nameOf(target_);
    if (fd_ >= 0 || name.empty() || name == "." || name == "..")
        return false;
    const std::string folder = folderOf(target_);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // In the target's own folder, since rename() and link() cannot cross file systems.
        std::string temp = folder + "/." + name + "." + randomSuffix() + ".part";
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) {
            temp_ = std::move(temp);
            return true;
        }
        // Only a name collision is worth another random name.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool ReplacingFile::write(const char* data, std::size_t size) {
    while (size > 0 && fd_ >= 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may be short: if 60 of 100 bytes are taken, the next round sends the other 40.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

bool ReplacingFile::commit(bool keepExisting) {
    if (fd_ < 0)
        return false;
    // Write-through: the data is on disk before the name points at it.
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    // Cleared even when close() failed, so that discard() does not close the descriptor twice.
    fd_ = -1;
    if (!synced || !closed) {
        discard();
        return false;
    }
    // link() never replaces what is there; rename() replaces atomically.
    const bool placed = keepExisting ? ::link(temp_.c_str(), target_.c_str()) == 0
                                     : ::rename(temp_.c_str(), target_.c_str()) == 0;
    // link() leaves the temporary as a second name for the file, while a successful rename() has
    // already used it up.
    if (!placed || keepExisting)
        ::unlink(temp_.c_str());
    temp_.clear();
    if (placed)
        syncFolder(folderOf(target_));
    return placed;
}

void ReplacingFile::discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

} // namespace net
