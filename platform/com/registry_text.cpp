/*
 * Converts between the registry file's text and a KeyTree. parseRegistryText takes the text line
 * by line, checks key lines with validKeyPath, undoes a value's escapes with unquote and remembers
 * the current key between lines; formatRegistryText walks the tree and escapes values with quote.
 * The two directions must stay in step: a line the formatter writes but the parser refuses would
 * be lost at the next read.
 */
#include "platform/com/registry_text.h"

#include "platform/ascii_case.h"

#include <algorithm>

namespace com::reg {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                       "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

bool validName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    // These bytes would upset the line format or the path: a newline ends the line, a backslash
    // starts another name. Without the cast, a signed char would make UTF-8 bytes from 0x80 up
    // negative and so refused as control characters.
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
    // Walks only what lies between the outer quotes; a bare quote in there makes the whole value
    // invalid.
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '"')
            return std::nullopt;
        if (c == '\\') {
            // In "a\" the backslash is at index 2 of 4 characters; 2 + 2 reaches the size, so the
            // only character left is the closing quote.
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

// The inverse of unquote. Newlines must be escaped because the parser splits the text at each one
// before it looks at quotes.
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

bool validKeyPath(std::string_view path) {
    const auto slash = path.find('\\');
    if (!isRootPath(path.substr(0, slash)))
        return false;
    if (slash == std::string_view::npos)
        return true;
    std::string_view rest = path.substr(slash + 1);
    // Depth counts names below the root, so the 512th passes and a 513th is refused. A trailing or
    // doubled backslash leaves an empty name, which validName rejects.
    for (std::size_t depth = 1;; ++depth) {
        const auto next = rest.find('\\');
        if (depth > kMaxKeyDepth || !validName(rest.substr(0, next)))
            return false;
        if (next == std::string_view::npos)
            return true;
        rest = rest.substr(next + 1);
    }
}

ParsedText parseRegistryText(std::string_view text) {
    ParsedText result;
    // The key that value lines apply to. It is kNone at the start, after a root's line and after a
    // bad key line; a value line met then counts as damage.
    KeyTree::Id current = KeyTree::kNone;
    bool first = true;
    while (!text.empty()) {
        auto end = text.find('\n');
        if (end == std::string_view::npos) {
            result.complete = false; // unfinished last line: read, but not whole
            end = text.size();
        }
        std::string_view line = text.substr(0, end);
        // Without a final newline, end + 1 is one past the text, and remove_prefix must not be
        // given more than the size.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1); // CRLF, as Windows writes these files
        // The header is accepted only as the very first line and may be absent; anywhere else it
        // counts as a bad line.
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
                bool added = false;
                current = isRootPath(path) ? KeyTree::kNone : result.keys.ensure(path, added);
                continue;
            }
        } else if (current != KeyTree::kNone && line.size() > 2 && line.substr(0, 2) == "@=") {
            if (auto v = unquote(line.substr(2)); v && v->size() <= kMaxValueBytes) {
                result.keys.value(current) = std::move(*v);
                continue;
            }
        }
        // A bad line is skipped, and with a bad key the values under it.
        result.complete = false;
        // Without this reset, values under a bad key line would overwrite the value of the key
        // before it. A bad value line leaves the current key in place.
        if (line.front() == '[')
            current = KeyTree::kNone;
    }
    return result;
}

std::string formatRegistryText(const KeyTree& keys) {
    std::string out(kHeader);
    out += "\n\n";
    keys.visit(
        [&](const std::string& path, const std::optional<std::string>& value, bool hasSubkeys) {
            // With A\B under a root and no value on A, only the line for A\B is written; ensure
            // creates A again on reading.
            if (hasSubkeys && !value)
                return; // its subkeys' lines make it
            out += '[';
            out += path;
            out += "]\n";
            if (value) {
                out += "@=";
                out += quote(*value);
                out += '\n';
            }
            out += '\n';
        });
    return out;
}

} // namespace com::reg
