#include "platform/com/hresult.h"

#include <cstdio>

namespace com {
namespace {

struct Row {
    HRESULT hr;
    const char* name;
    const char* message;
};

#define COM_HRESULT_ROW(name, number, text) {name, #name, text},
constexpr Row kRows[] = {COM_HRESULT_TABLE(COM_HRESULT_ROW)};
#undef COM_HRESULT_ROW

const Row* find(HRESULT hr) {
    for (const Row& r : kRows)
        if (r.hr == hr)
            return &r;
    return nullptr;
}

} // namespace

const char* hresultName(HRESULT hr) {
    const Row* r = find(hr);
    return r ? r->name : nullptr;
}

const char* hresultMessage(HRESULT hr) {
    const Row* r = find(hr);
    return r ? r->message : nullptr;
}

std::string hresultText(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    std::string text = buf;
    if (const Row* r = find(hr)) {
        text += ' ';
        text += r->name;
        text += " (";
        text += r->message;
        text += ')';
    }
    return text;
}

} // namespace com
