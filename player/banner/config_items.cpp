/*
 * Splits the input into raw items, one character at a time, without decoding them. Each readItem
 * call also consumes the separator behind its item, so the next call starts on the following one.
 */
#include "player/banner/config_items.h"

namespace tunavo {

namespace {

constexpr int kEnd = std::char_traits<char>::eof();

bool isSeparator(int c) {
    return c == ',' || c == '\n' || c == '\r';
}

// Takes the separator that ends an item; CRLF counts as one line break.
void takeSeparator(std::istream& in, int c) {
    if (c == '\r' && in.peek() == '\n')
        in.get();
}

// Characters past the limit are dropped but still consumed, so the reader stays in step with the
// separators.
void append(ConfigItem& item, char c) {
    if (item.text.size() < kMaxItemChars)
        item.text += c;
    else
        item.overlong = true;
}

ConfigItem readItem(std::istream& in) {
    ConfigItem item;
    int c = in.get();
    while (c == ' ')
        c = in.get();
    if (c == '"') {
        // Commas and line breaks are plain text in here: "12,34"x,56 gives 12,34 and then 56.
        // Without a closing quote the item runs to the end of input.
        for (c = in.get(); c != kEnd && c != '"'; c = in.get())
            append(item, static_cast<char>(c));
        if (c == '"')
            for (c = in.get(); c != kEnd && !isSeparator(c);)
                c = in.get();
    } else {
        for (; c != kEnd && !isSeparator(c); c = in.get())
            append(item, static_cast<char>(c));
    }
    if (c != kEnd)
        takeSeparator(in, c);
    return item;
}

} // namespace

bool readConfigItems(std::istream& in, std::size_t count, std::vector<ConfigItem>& items) {
    for (std::size_t i = 0; i < count; ++i) {
        if (in.peek() == kEnd)
            return false;
        items.push_back(readItem(in));
    }
    return true;
}

} // namespace tunavo
