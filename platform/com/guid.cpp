/*
 * Applies the shared text templates to GUID and reports malformed text as nullopt.
 */
#include "platform/com/guid.h"

namespace com {

std::string guidToString(const GUID& g) {
    return formatGuid(g);
}

std::optional<GUID> guidFromString(std::string_view text) {
    GUID g;
    if (!detail::parseGuid(text, g))
        return std::nullopt;
    return g;
}

} // namespace com
