// Where the workers get their network objects. Creation can be refused, so
// that a test can see what a worker does when an object cannot be made.
#pragma once

#include <memory>

namespace net {

class FtpSession;
class HttpRequest;
class XmlDocument;

enum class NetObject { kHttpRequest, kXmlDocument, kFtpSession };

std::unique_ptr<HttpRequest> createHttpRequest();
std::unique_ptr<XmlDocument> createXmlDocument();
std::unique_ptr<FtpSession> createFtpSession();

// Test seam: while it lives, creating that kind of object gives none.
class ScopedRefusal {
  public:
    explicit ScopedRefusal(NetObject which);
    ~ScopedRefusal();
    ScopedRefusal(const ScopedRefusal&) = delete;
    ScopedRefusal& operator=(const ScopedRefusal&) = delete;

  private:
    NetObject which_;
    bool previous_;
};

} // namespace net
