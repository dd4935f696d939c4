// An HTTPS server on 127.0.0.1 for tests, with a certificate the test makes:
// answers every POST with a fixed body and records the requests that got
// through the handshake.
#pragma once

#include "tests/platform/net/script_server.h"

#include <string>
#include <vector>

class HttpsTestServer {
  public:
    // cert and key: PEM files; folder: where the answer and the log are kept.
    HttpsTestServer(const std::string& cert, const std::string& key, const std::string& folder,
                    const std::string& answer, bool challenge);

    bool running() const { return server_.port() > 0; }
    std::string url() const {
        return "https://127.0.0.1:" + std::to_string(server_.port()) + "/ads";
    }
    // The Authorization header of each request received ("" when it had none).
    std::vector<std::string> authorizations() const;

  private:
    std::string log_;
    ScriptServer server_;
};

// A certificate authority and certificates signed by it, made with the
// openssl command line in folder. False when openssl fails.
struct TestCertificates {
    std::string authority;                   // the authority's certificate (PEM)
    std::string cert, key;                   // for the address 127.0.0.1
    std::string wrongHostCert, wrongHostKey; // for another name, same authority
    std::string strangerCert, strangerKey;   // for 127.0.0.1, by an authority nobody trusts
};
bool makeTestCertificates(const std::string& folder, TestCertificates* out);
