#include "platform/com/hresult.h"

#include <cstdio>

namespace com {

#include "platform/com/hresult_lookup.inc"

} // namespace com
