#include "platform/storage/replacing_file.h"

#include "platform/storage/temporary_name.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {
namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::uint64_t randomSuffix() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    return random();
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A writer holds a lock on its temporary until the temporary is gone; one
// whose lock can be taken was left by a writer that died.
void sweepStale(const std::string& folder, const std::string& name) {
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        if (!isTemporaryOf(e->d_name, name))
            continue;
        const std::string path = folder + "/" + e->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            sameFile(held, named))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

// Windows' read-only attribute is a file with no write permission at all;
// one that is not ours to write counts the same.
bool readOnly(const std::string& path, const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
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
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::resolveTarget() {
    struct stat st;
    if (::lstat(target_.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) {
        // A link of ours names the file we mean: that file is replaced and
        // the link stays. A link someone else put here is not followed.
        if (st.st_uid != ::geteuid())
            return false;
        char* real = ::realpath(target_.c_str(), nullptr);
        if (!real)
            return false; // dangling or looping
        target_ = real;
        std::free(real);
        if (::lstat(target_.c_str(), &st) != 0)
            return false;
    }
    return S_ISREG(st.st_mode) && !readOnly(target_, st);
}

bool ReplacingFile::create() {
    if (fd_ >= 0 || !resolveTarget())
        return false;
    const std::string name = nameOf(target_);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string folder = folderOf(target_);
    sweepStale(folder, name);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = folder + "/" + temporaryName(name, randomSuffix());
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_);
        if (fd_ < 0) {
            if (errno != EEXIST)
                return false;
            continue;
        }
        // Held until the temporary is gone. A sweep may have taken the name
        // away before the lock: then try another.
        int locked;
        while ((locked = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat held, named;
        if (locked == 0 && ::fstat(fd_, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
            sameFile(held, named)) {
            temp_ = std::move(temp);
            return true;
        }
        ::close(fd_);
        fd_ = -1;
        if (locked != 0)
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
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

bool ReplacingFile::commit(bool keepExisting) {
    if (fd_ < 0)
        return false;
    // Write-through: the data is on disk before the name points at it.
    if (::fsync(fd_) != 0) {
        discard();
        return false;
    }
    // link() never replaces what is there; rename() replaces atomically. The
    // lock is held until the temporary's name is gone, so no sweep takes it.
    const bool placed = keepExisting ? ::link(temp_.c_str(), target_.c_str()) == 0
                                     : ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!placed || keepExisting)
        ::unlink(temp_.c_str());
    temp_.clear();
    ::close(fd_); // the data is on disk since fsync
    fd_ = -1;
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

} // namespace storage
