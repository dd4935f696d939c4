#include "player/main/logic/text.h"

#include <cctype>
#include <cfenv>
#include <cmath>
#include <limits>

namespace tunavo {

std::string TrimAtNull(const std::string& text) {
    const auto nul = text.find('\0');
    if (nul == std::string::npos)
        return {};
    return text.substr(0, nul);
}

double readNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    double sign = 1;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        sign = text[i] == '-' ? -1 : 1;
        ++i;
    }
    // Collect the digits and one decimal point, then let strtod do the arithmetic
    // on exactly that part, so nothing behind it (a NUL, old buffer content) counts.
    std::string number;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            number += c;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    if (number.empty() || number == ".")
        return 0;
    return sign * std::strtod(number.c_str(), nullptr);
}

double roundHalfEven(double value) {
    // rint follows the current rounding mode; make sure it is the default one.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::rint(value);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return r;
}

int32_t roundToInt32(double value) {
    if (std::isnan(value))
        return 0;
    const double r = roundHalfEven(value);
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

std::string decimalText(int64_t value) {
    return std::to_string(value);
}

} // namespace tunavo
