#include "platform/com/registry.h"

#include "platform/storage/replacing_file.h"
#include "platform/trace.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace com::reg {
namespace {

// Closes a descriptor on every way out.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::string directoryOf(const std::string& file) {
    const auto slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

bool makeDirectories(const std::string& dir) {
    if (dir.empty() || dir == "/" || dir == ".")
        return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (!makeDirectories(directoryOf(dir)))
        return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Reads the whole file; a missing file is empty. False when it cannot be
// read or is not a regular file: a FIFO or a device in its place must neither
// block the opening nor feed the reading without end.
bool readFile(const std::string& file, std::string& text) {
    text.clear();
    Fd f(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (f.fd < 0)
        return errno == ENOENT;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    char buf[8192];
    while (true) {
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buf, static_cast<std::size_t>(n));
    }
}

// Writes path whole, in place of what it held, or not at all; keepExisting
// fails rather than replace a file that is there.
bool writeWhole(const std::string& path, const std::string& text, bool keepExisting) {
    storage::ReplacingFile f(path, 0600);
    return f.create() && f.write(text.data(), text.size()) && f.commit(keepExisting);
}

// Keeps text under the first free name of "<file>.bad", "<file>.bad.1", ...,
// never in place of an earlier copy.
bool keepDamagedCopy(const std::string& file, const std::string& text) {
    for (int n = 0; n < 10000; ++n) {
        const std::string name = file + ".bad" + (n ? "." + std::to_string(n) : "");
        if (storage::pathExists(name))
            continue;
        if (writeWhole(name, text, true))
            return true;
        if (!storage::pathExists(name))
            return false; // not taken by another writer: this folder cannot hold it
    }
    return false;
}

// The user's home folder from the password database, "/" without one. The
// reentrant lookup, since any thread may ask for the registry.
std::string passwordHome() {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return "/";
}

} // namespace

std::string defaultRegistryPath() {
    if (const char* p = std::getenv("TUNAVO_REGISTRY"); p && *p)
        return p;
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') {
        base = x;
    } else {
        const char* home = std::getenv("HOME");
        base = (home && *home ? std::string(home) : passwordHome()) + "/.local/share";
    }
    return base + "/tunavo/registry.reg";
}

std::string classesRoot(std::string_view subkey) {
    return std::string(kClassesRoot) + "\\" + std::string(subkey);
}

HRESULT Registry::read(ParsedText* content) const {
    std::string text;
    if (!readFile(file_, text))
        return REGDB_E_READREGDB;
    *content = parseRegistryText(text);
    return S_OK;
}

HRESULT Registry::modify(const std::function<HRESULT(KeyTree&, bool&)>& change) {
    if (!makeDirectories(directoryOf(file_)))
        return REGDB_E_WRITEREGDB;
    const std::string lockName = file_ + ".lock";
    // A link in the lock's place is refused, never followed to create its target.
    Fd lock(::open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.fd < 0)
        return REGDB_E_WRITEREGDB;
    while (::flock(lock.fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return REGDB_E_WRITEREGDB;

    std::string text;
    if (!readFile(file_, text))
        return REGDB_E_READREGDB; // never replace what could not be read
    ParsedText content = parseRegistryText(text);
    bool changed = false;
    if (HRESULT hr = change(content.keys, changed); FAILED(hr) || !changed)
        return hr;
    if (!content.complete) {
        TRACE("com", "registry file %s is damaged; keeping a copy beside it", file_.c_str());
        if (!keepDamagedCopy(file_, text))
            return REGDB_E_WRITEREGDB;
    }
    if (!writeWhole(file_, formatRegistryText(content.keys), false))
        return REGDB_E_WRITEREGDB;
    return S_OK; // the lock ends with its descriptor
}

HRESULT Registry::createKey(std::string_view path) {
    if (!validKeyPath(path))
        return E_INVALIDARG;
    if (isRootPath(path))
        return S_OK;
    return modify([&](KeyTree& keys, bool& changed) {
        keys.ensure(path, changed);
        return S_OK;
    });
}

HRESULT Registry::setValue(std::string_view path, std::string_view value) {
    if (!validKeyPath(path) || isRootPath(path) || value.find('\0') != std::string_view::npos ||
        value.size() > kMaxValueBytes)
        return E_INVALIDARG;
    return modify([&](KeyTree& keys, bool& changed) {
        std::optional<std::string>& v = keys.value(keys.ensure(path, changed));
        if (v != value) {
            v = std::string(value);
            changed = true;
        }
        return S_OK;
    });
}

HRESULT Registry::queryValue(std::string_view path, std::string* value) const {
    if (!validKeyPath(path))
        return E_INVALIDARG;
    ParsedText content;
    if (HRESULT hr = read(&content); FAILED(hr))
        return hr;
    if (isRootPath(path)) {
        if (value)
            value->clear();
        return S_OK;
    }
    const KeyTree::Id k = content.keys.find(path);
    if (k == KeyTree::kNone)
        return REGDB_E_KEYMISSING;
    if (value)
        *value = content.keys.value(k).value_or(std::string());
    return S_OK;
}

bool Registry::keyExists(std::string_view path) const {
    return queryValue(path, nullptr) == S_OK;
}

HRESULT Registry::enumKeys(std::string_view path, std::vector<std::string>* names) const {
    if (!validKeyPath(path))
        return E_INVALIDARG;
    ParsedText content;
    if (HRESULT hr = read(&content); FAILED(hr))
        return hr;
    const KeyTree::Id k = content.keys.find(path);
    if (k == KeyTree::kNone && !isRootPath(path))
        return REGDB_E_KEYMISSING;
    names->clear();
    if (k != KeyTree::kNone)
        *names = content.keys.subkeyNames(k);
    return S_OK;
}

HRESULT Registry::deleteKey(std::string_view path) {
    if (!validKeyPath(path))
        return E_INVALIDARG;
    if (isRootPath(path))
        return E_ACCESSDENIED;
    return modify([&](KeyTree& keys, bool& changed) {
        const KeyTree::Id k = keys.find(path);
        if (k == KeyTree::kNone)
            return REGDB_E_KEYMISSING;
        if (keys.hasSubkeys(k))
            return E_ACCESSDENIED;
        keys.erase(k);
        changed = true;
        return S_OK;
    });
}

} // namespace com::reg
