/*
 * Stores the registry's keys as nodes in one vector, where an Id is a node's position, beside a
 * hash index from parent and folded name to child. find and ensure walk a path name by name
 * through child, while visit rebuilds full paths on its way down from the roots. Adding or erasing
 * a key must update the node, its parent's children and the index together. The vector never
 * shrinks, so other keys keep their Ids after an erase.
 */
#include "platform/com/key_tree.h"

#include "platform/ascii_case.h"

#include <algorithm>

namespace com::reg {
namespace {

// Name order ignoring case, which is also the order of the paths written below them.
bool nameLess(std::string_view a, std::string_view b) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(ascii::toLower(x)) <
               static_cast<unsigned char>(ascii::toLower(y));
    });
}

std::string folded(std::string_view name) {
    return ascii::lowered(std::string(name));
}

} // namespace

std::size_t KeyTree::SlotHash::operator()(const Slot& s) const {
    // Mixing in the parent sets apart equal names that lie under different keys.
    return std::hash<std::string>{}(s.name) ^ (s.parent * 0x9E3779B97F4A7C15ull);
}

KeyTree::Id KeyTree::child(Id parent, std::string_view name) const {
    const auto it = index_.find(Slot{parent, folded(name)});
    return it == index_.end() ? kNone : it->second;
}

KeyTree::Id KeyTree::find(std::string_view path) const {
    // kNone doubles as the parent of the roots, so the first name is looked up among them.
    Id at = kNone;
    while (true) {
        const auto slash = path.find('\\');
        at = child(at, path.substr(0, slash));
        if (at == kNone || slash == std::string_view::npos)
            return at;
        path.remove_prefix(slash + 1);
    }
}

KeyTree::Id KeyTree::ensure(std::string_view path, bool& added) {
    Id at = kNone;
    while (true) {
        const auto slash = path.find('\\');
        const std::string_view name = path.substr(0, slash);
        Id next = child(at, name);
        if (next == kNone) {
            next = nodes_.size();
            // This may move every node, so nodes are reached by Id here and no reference is kept
            // across it.
            nodes_.push_back({std::string(name), at, std::nullopt, {}});
            index_.emplace(Slot{at, folded(name)}, next);
            // A new root alone leaves size_ and added untouched.
            if (at == kNone) {
                roots_.push_back(next);
            } else {
                nodes_[at].children.push_back(next);
                ++size_;
                added = true;
            }
        }
        at = next;
        if (slash == std::string_view::npos)
            return at;
        path.remove_prefix(slash + 1);
    }
}

std::vector<std::string> KeyTree::subkeyNames(Id key) const {
    std::vector<std::string> names;
    for (Id c : nodes_[key].children)
        names.push_back(nodes_[c].name);
    return names;
}

void KeyTree::erase(Id key) {
    Node& node = nodes_[key];
    // A root's parent is kNone, which is no position in nodes_, so a root must not come here.
    auto& siblings = nodes_[node.parent].children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), key));
    index_.erase(Slot{node.parent, folded(node.name)});
    // Cleared last, because the index entry is found by the node's name and parent. The place is
    // not reused.
    node = Node{{}, kNone, std::nullopt, {}}; // unreachable from here on
    --size_;
}

std::vector<KeyTree::Id> KeyTree::sorted(std::vector<Id> ids) const {
    std::sort(ids.begin(), ids.end(),
              [this](Id a, Id b) { return nameLess(nodes_[a].name, nodes_[b].name); });
    return ids;
}

void KeyTree::visitBelow(Id key, std::string& path, const Visitor& visitor) const {
    const std::size_t length = path.size();
    // Sorts a copy, so the children keep the order in which subkeyNames reports them.
    for (Id c : sorted(nodes_[key].children)) {
        const Node& node = nodes_[c];
        path += '\\';
        path += node.name;
        visitor(path, node.value, !node.children.empty());
        visitBelow(c, path, visitor); // as deep as a valid path goes, no deeper
        // One buffer serves the whole walk: after "A\B" it is cut back to "A" before "\C" is
        // added.
        path.resize(length);
    }
}

void KeyTree::visit(const Visitor& visitor) const {
    std::string path;
    for (Id root : sorted(roots_)) {
        path = nodes_[root].name;
        visitBelow(root, path, visitor);
    }
}

std::vector<Key> KeyTree::list() const {
    std::vector<Key> keys;
    visit([&](const std::string& path, const std::optional<std::string>& value, bool) {
        keys.push_back({path, value});
    });
    return keys;
}

} // namespace com::reg
