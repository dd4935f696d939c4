/*
 * Makes the workers' network objects through one template that first looks at a refusal flag for
 * that kind, so a caller sees null both for a refusal and for exhausted memory.
 */
#include "platform/net/factory.h"

#include "platform/net/ftp_session.h"
#include "platform/net/http_request.h"
#include "platform/net/xml_document.h"

#include <atomic>
#include <new>

namespace net {
namespace {

// Indexed by the value of NetObject, so its size must grow with that enum.
std::atomic<bool> refused[3];

bool isRefused(NetObject which) {
    return refused[static_cast<int>(which)].load();
}

template <class T> std::unique_ptr<T> make(NetObject which) {
    if (isRefused(which))
        return nullptr;
    try {
        return std::make_unique<T>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

std::unique_ptr<HttpRequest> createHttpRequest() {
    return make<HttpRequest>(NetObject::kHttpRequest);
}

std::unique_ptr<XmlDocument> createXmlDocument() {
    return make<XmlDocument>(NetObject::kXmlDocument);
}

std::unique_ptr<FtpSession> createFtpSession() {
    return make<FtpSession>(NetObject::kFtpSession);
}

// Keeps the earlier flag, so that an inner refusal of the same kind does not lift the outer one
// when it ends.
ScopedRefusal::ScopedRefusal(NetObject which)
    : which_(which), previous_(refused[static_cast<int>(which)].exchange(true)) {}

ScopedRefusal::~ScopedRefusal() {
    refused[static_cast<int>(which_)].store(previous_);
}

} // namespace net
