#include "player/banner/config_items.h"

namespace tunavo {

namespace {

constexpr int kEnd = std::char_traits<char>::eof();

bool IsSeparator(int c) {
    return c == ',' || c == '\n' || c == '\r';
}

// Takes the separator that ends an item; CRLF counts as one line break.
void TakeSeparator(std::istream& in, int c) {
    if (c == '\r' && in.peek() == '\n')
        in.get();
}

void Append(ConfigItem& item, char c) {
    if (item.text.size() < kMaxItemChars)
        item.text += c;
    else
        item.overlong = true;
}

ConfigItem ReadItem(std::istream& in) {
    ConfigItem item;
    int c = in.get();
    while (c == ' ')
        c = in.get();
    if (c == '"') {
        for (c = in.get(); c != kEnd && c != '"'; c = in.get())
            Append(item, static_cast<char>(c));
        if (c == '"')
            for (c = in.get(); c != kEnd && !IsSeparator(c);)
                c = in.get();
    } else {
        for (; c != kEnd && !IsSeparator(c); c = in.get())
            Append(item, static_cast<char>(c));
    }
    if (c != kEnd)
        TakeSeparator(in, c);
    return item;
}

} // namespace

bool ReadConfigItems(std::istream& in, std::size_t count, std::vector<ConfigItem>& items) {
    for (std::size_t i = 0; i < count; ++i) {
        if (in.peek() == kEnd)
            return false;
        items.push_back(ReadItem(in));
    }
    return true;
}

} // namespace tunavo
