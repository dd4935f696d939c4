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

// Reads the whole file; a missing file is empty. False when it cannot be read.
bool readFile(const std::string& file, std::string& text) {
    text.clear();
    Fd f(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0)
        return errno == ENOENT;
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

bool hasSubkeys(const std::vector<Key>& keys, std::string_view path) {
    for (const Key& k : keys)
        if (samePath(parentPath(k.path), path))
            return true;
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

HRESULT Registry::modify(const std::function<HRESULT(std::vector<Key>&, bool&)>& change) {
    if (!makeDirectories(directoryOf(file_)))
        return REGDB_E_WRITEREGDB;
    const std::string lockName = file_ + ".lock";
    Fd lock(::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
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
    if (!writeWhole(file_, formatRegistryText(std::move(content.keys)), false))
        return REGDB_E_WRITEREGDB;
    return S_OK; // the lock ends with its descriptor
}

HRESULT Registry::createKey(std::string_view path) {
    if (!validKeyPath(path))
        return E_INVALIDARG;
    if (isRootPath(path))
        return S_OK;
    return modify([&](std::vector<Key>& keys, bool& changed) {
        ensureKey(keys, path, changed);
        return S_OK;
    });
}

HRESULT Registry::setValue(std::string_view path, std::string_view value) {
    if (!validKeyPath(path) || isRootPath(path) || value.find('\0') != std::string_view::npos)
        return E_INVALIDARG;
    return modify([&](std::vector<Key>& keys, bool& changed) {
        Key& k = ensureKey(keys, path, changed);
        if (k.value != value) {
            k.value = std::string(value);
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
    Key* k = findKey(content.keys, path);
    if (!k)
        return REGDB_E_KEYMISSING;
    if (value)
        *value = k->value.value_or(std::string());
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
    if (!isRootPath(path) && !findKey(content.keys, path))
        return REGDB_E_KEYMISSING;
    names->clear();
    for (const Key& k : content.keys)
        if (samePath(parentPath(k.path), path))
            names->push_back(k.path.substr(path.size() + 1));
    return S_OK;
}

HRESULT Registry::deleteKey(std::string_view path) {
    if (!validKeyPath(path))
        return E_INVALIDARG;
    if (isRootPath(path))
        return E_ACCESSDENIED;
    return modify([&](std::vector<Key>& keys, bool& changed) {
        Key* k = findKey(keys, path);
        if (!k)
            return REGDB_E_KEYMISSING;
        if (hasSubkeys(keys, path))
            return E_ACCESSDENIED;
        keys.erase(keys.begin() + (k - keys.data()));
        changed = true;
        return S_OK;
    });
}

} // namespace com::reg
