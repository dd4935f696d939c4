/*
 * Turns the bytes of a CappedReader into an HTTP answer in two steps: readAnswerHead takes status
 * and fields, then readAnswerBody uses them to decide where the body ends. Both must run on the
 * same reader in that order, since the body starts where the head's empty line left off. A
 * malformed line or a passed limit ends the reading with false, and the outputs may then be partly
 * filled.
 */
#include "platform/win/http_answer_reader.h"

#include "platform/ascii_case.h"
#include "platform/percent_encoding.h"

#include <cstdint>

namespace net {
namespace {

// "HTTP/1.x NNN reason": the three digits.
bool parseStatusLine(const std::string& line, long* status) {
    // "HTTP/1.1 200" is exactly 12 characters, so a line without a reason still passes; the minor
    // version at index 7 is not looked at.
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || line[8] != ' ')
        return false;
    long number = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        number = number * 10 + (line[i] - '0');
    }
    if (line.size() > 12 && line[12] != ' ')
        return false;
    *status = number;
    return number >= 100;
}

// A number of the given base that fits far below any limit of ours.
bool parseSize(const std::string& text, int base, std::uint64_t* size) {
    // Fifteen hex digits stay below 2^60, so the sum below cannot overflow 64 bits.
    if (text.empty() || text.size() > 15)
        return false;
    std::uint64_t n = 0;
    for (char c : text) {
        const int digit = percent::hexDigitValue(c);
        if (digit < 0 || digit >= base)
            return false;
        n = n * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    *size = n;
    return true;
}

// One line of the head, counted against what is left of its limit.
bool readCountedLine(CappedReader& in, std::size_t* left, std::string* line) {
    std::size_t taken = 0;
    if (!in.readLine(*left, line, &taken))
        return false;
    *left -= taken;
    return true;
}

bool readChunkedBody(CappedReader& in, std::size_t headLeft, std::size_t mostBodyBytes,
                     std::string* body) {
    std::string line;
    for (;;) {
        std::uint64_t size = 0;
        // An extension after ';' is dropped: "1A;x=y" gives 26. Comparing with the room left,
        // instead of adding size to the body's, cannot overflow while body holds at most
        // mostBodyBytes.
        if (!readCountedLine(in, &headLeft, &line) ||
            !parseSize(ascii::trimmed(line.substr(0, line.find(';'))), 16, &size) ||
            size > mostBodyBytes - body->size())
            return false;
        if (size == 0)
            break;
        std::string end;
        // The line break after the data must follow at once; anything before it means the chunk
        // was longer than its stated size.
        if (!in.read(static_cast<std::size_t>(size), body) ||
            !readCountedLine(in, &headLeft, &end) || !end.empty())
            return false;
    }
    // Trailer lines, up to the empty one.
    do {
        if (!readCountedLine(in, &headLeft, &line))
            return false;
    } while (!line.empty());
    return true;
}

} // namespace

std::string AnswerHead::field(const std::string& name) const {
    for (const auto& [n, value] : fields)
        if (n == name)
            return value;
    return "";
}

bool readAnswerHead(CappedReader& in, std::size_t mostHeadBytes, AnswerHead* head) {
    std::size_t left = mostHeadBytes;
    std::string line;
    do {
        // Fields of an interim answer must not mix with those of the final one.
        head->fields.clear();
        if (!readCountedLine(in, &left, &line) || !parseStatusLine(line, &head->status))
            return false;
        for (;;) {
            if (!readCountedLine(in, &left, &line))
                return false;
            if (line.empty())
                break;
            if (line[0] == ' ' || line[0] == '\t') { // a folded line goes on the last field
                if (head->fields.empty())
                    return false;
                head->fields.back().second += " " + ascii::trimmed(line);
                continue;
            }
            const auto colon = line.find(':');
            // Only the first colon divides, so a value may hold more of them; an empty name is
            // refused.
            if (colon == 0 || colon == std::string::npos)
                return false;
            head->fields.emplace_back(ascii::lowered(line.substr(0, colon)),
                                      ascii::trimmed(line.substr(colon + 1)));
        }
    } while (head->status < 200);
    return true;
}

bool readAnswerBody(CappedReader& in, const AnswerHead& head, std::size_t mostHeadBytes,
                    std::size_t mostBodyBytes, std::string* body) {
    // These answers end with their head, whatever length they state; reading on would wait for
    // bytes that don't belong to them.
    if (head.status == 204 || head.status == 304)
        return true;
    // Chunked framing wins over a Content-Length, and its lines get a fresh allowance of
    // mostHeadBytes.
    if (ascii::lowered(head.field("transfer-encoding")).find("chunked") != std::string::npos)
        return readChunkedBody(in, mostHeadBytes, mostBodyBytes, body);
    const std::string length = head.field("content-length");
    if (length.empty())
        return in.readToEnd(mostBodyBytes, body);
    std::uint64_t size = 0;
    return parseSize(length, 10, &size) && size <= mostBodyBytes &&
           in.read(static_cast<std::size_t>(size), body);
}

} // namespace net
