#include "platform/com/registry_text.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <unordered_map>

namespace com::reg {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                       "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

bool validName(std::string_view name) {
    if (name.empty() || name.size() > 255)
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '\\')
            return false;
    return true;
}

// Reads the quoted, escaped value that makes up the rest of the line.
std::optional<std::string> unquote(std::string_view s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '"')
            return std::nullopt;
        if (c == '\\') {
            if (i + 2 >= s.size())
                return std::nullopt; // the closing quote cannot be escaped
            switch (s[++i]) {
            case '\\':
                c = '\\';
                break;
            case '"':
                c = '"';
                break;
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            default:
                return std::nullopt;
            }
        } else if (c == '\0') {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

std::string quote(const std::string& v) {
    std::string out = "\"";
    for (char c : v) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

// Component-wise order, ignoring case, so that a parent comes before its children.
bool pathLess(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    for (; i < a.size() && i < b.size(); ++i) {
        const char x = a[i] == '\\' ? '\0' : ascii::toLower(a[i]);
        const char y = b[i] == '\\' ? '\0' : ascii::toLower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

// Finds keys by path in constant time while a file is read.
class PathIndex {
  public:
    // The position of the key, added with its missing parents when absent.
    std::size_t add(std::vector<Key>& keys, std::string_view path) {
        std::string folded = ascii::lowered(std::string(path));
        if (auto it = positions_.find(folded); it != positions_.end())
            return it->second;
        const std::string parent = parentPath(path);
        if (!isRootPath(parent))
            add(keys, parent);
        keys.push_back({std::string(path), std::nullopt});
        positions_.emplace(std::move(folded), keys.size() - 1);
        return keys.size() - 1;
    }

  private:
    std::unordered_map<std::string, std::size_t> positions_;
};

} // namespace

bool samePath(std::string_view a, std::string_view b) {
    return ascii::equalsIgnoringCase(a, b);
}

bool isRootPath(std::string_view path) {
    for (std::string_view root : kRoots)
        if (samePath(path, root))
            return true;
    return false;
}

std::string parentPath(std::string_view path) {
    const auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

Key* findKey(std::vector<Key>& keys, std::string_view path) {
    for (Key& k : keys)
        if (samePath(k.path, path))
            return &k;
    return nullptr;
}

Key& ensureKey(std::vector<Key>& keys, std::string_view path, bool& changed) {
    if (Key* k = findKey(keys, path))
        return *k;
    const std::string parent = parentPath(path);
    if (!isRootPath(parent))
        ensureKey(keys, parent, changed);
    keys.push_back({std::string(path), std::nullopt});
    changed = true;
    return keys.back();
}

bool validKeyPath(std::string_view path) {
    const auto slash = path.find('\\');
    if (!isRootPath(path.substr(0, slash)))
        return false;
    if (slash == std::string_view::npos)
        return true;
    std::string_view rest = path.substr(slash + 1);
    while (true) {
        const auto next = rest.find('\\');
        if (!validName(rest.substr(0, next)))
            return false;
        if (next == std::string_view::npos)
            return true;
        rest = rest.substr(next + 1);
    }
}

ParsedText parseRegistryText(std::string_view text) {
    ParsedText result;
    PathIndex index;
    Key* current = nullptr;
    bool first = true;
    while (!text.empty()) {
        auto end = text.find('\n');
        if (end == std::string_view::npos) {
            result.complete = false; // unfinished last line: read, but not whole
            end = text.size();
        }
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1); // CRLF, as Windows writes these files
        if (first && line == kHeader) {
            first = false;
            continue;
        }
        first = false;
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
            const std::string_view path = line.substr(1, line.size() - 2);
            if (validKeyPath(path)) {
                current = isRootPath(path) ? nullptr : &result.keys[index.add(result.keys, path)];
                continue;
            }
        } else if (current && line.size() > 2 && line.substr(0, 2) == "@=") {
            if (auto v = unquote(line.substr(2))) {
                current->value = std::move(*v);
                continue;
            }
        }
        // A bad line is skipped, and with a bad key the values under it.
        result.complete = false;
        if (line.front() == '[')
            current = nullptr;
    }
    return result;
}

std::string formatRegistryText(std::vector<Key> keys) {
    std::sort(keys.begin(), keys.end(),
              [](const Key& a, const Key& b) { return pathLess(a.path, b.path); });
    std::string out(kHeader);
    out += "\n\n";
    for (const Key& k : keys) {
        out += '[';
        out += k.path;
        out += "]\n";
        if (k.value) {
            out += "@=";
            out += quote(*k.value);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

} // namespace com::reg
