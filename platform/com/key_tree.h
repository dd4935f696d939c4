// The registry's keys as a tree in which each key holds only its own name, so
// that reading a file costs time and memory in proportion to its size however
// deep its keys go (full paths exist only while a file is written). Names
// compare ignoring ASCII case, as the platform's do; a key keeps the spelling
// it was first given. Roots are keys of the tree but never count or list.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace com::reg {

struct Key {
    std::string path;                 // "HKEY_CLASSES_ROOT\CLSID\{...}"
    std::optional<std::string> value; // the default value, when set
};

class KeyTree {
  public:
    using Id = std::size_t;
    static constexpr Id kNone = static_cast<Id>(-1);

    // Paths given here are valid ones (validKeyPath); a root path names its root.
    // The key, kNone when absent.
    Id find(std::string_view path) const;
    // The key, added with its missing parents when absent; added is set when something was.
    Id ensure(std::string_view path, bool& added);

    std::optional<std::string>& value(Id key) { return nodes_[key].value; }
    const std::optional<std::string>& value(Id key) const { return nodes_[key].value; }
    bool hasSubkeys(Id key) const { return !nodes_[key].children.empty(); }
    // Names of the direct subkeys, in the order they were added.
    std::vector<std::string> subkeyNames(Id key) const;
    // Removes a key that is not a root and has no subkeys.
    void erase(Id key);

    std::size_t size() const { return size_; } // roots not counted

    // Every key below a root with its full path, parent before child, siblings
    // in name order ignoring case.
    using Visitor = std::function<void(const std::string& path,
                                       const std::optional<std::string>& value, bool hasSubkeys)>;
    void visit(const Visitor& visitor) const;
    std::vector<Key> list() const; // the same, collected

  private:
    struct Node {
        std::string name;
        Id parent;
        std::optional<std::string> value;
        std::vector<Id> children;
    };
    // A name under its parent, folded to lower case.
    struct Slot {
        Id parent;
        std::string name;
        bool operator==(const Slot& other) const {
            return parent == other.parent && name == other.name;
        }
    };
    struct SlotHash {
        std::size_t operator()(const Slot& s) const;
    };

    Id child(Id parent, std::string_view name) const;
    std::vector<Id> sorted(std::vector<Id> ids) const;
    void visitBelow(Id key, std::string& path, const Visitor& visitor) const;

    std::vector<Node> nodes_;
    std::vector<Id> roots_;
    std::unordered_map<Slot, Id, SlotHash> index_;
    std::size_t size_ = 0;
};

} // namespace com::reg
