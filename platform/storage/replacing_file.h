// A new file that takes the place of a target path only once it is complete:
// data goes to a temporary file beside the target (same folder, a fresh name
// of its own), and commit moves it into place. Until then the target keeps
// what it held; two writers never mix their data; a writer that gives up
// leaves nothing behind, and the temporary of one that was killed is removed
// by the next writer of the same target (a live writer's never is).
//
// A target that is read-only (no write permission, or none for us) is never
// replaced. A symbolic link of our own is followed: the file it names is
// replaced and the link stays; a dangling link, or one someone else owns, is
// refused.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace storage {

class ReplacingFile {
  public:
    // mode: the new file's permissions, less the umask.
    explicit ReplacingFile(std::string target, mode_t mode = 0666)
        : target_(std::move(target)), mode_(mode) {}
    ~ReplacingFile(); // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False when the target is refused (see above) or no temporary can be made.
    bool create();
    bool write(const char* data, std::size_t size);
    // Flushes the data to disk and moves it into place. With keepExisting an
    // existing target is never replaced, and commit then fails.
    bool commit(bool keepExisting);

    const std::string& temporaryPath() const { return temp_; }

  private:
    bool resolveTarget();
    void discard();

    std::string target_;
    std::string temp_;
    mode_t mode_;
    int fd_ = -1;
};

// True when something (a file, a folder, a dangling link) is at path.
bool pathExists(const std::string& path);

} // namespace storage
