/*
 * Makes throwaway certificates with the openssl command line and runs a Python script that serves
 * HTTPS with one of them. The server takes paths to a PEM certificate and key, such as those
 * makeTestCertificates leaves in a folder. Its constructor writes the fixed answer to a file and
 * hands the script that path and a log path; what the clients sent comes back through the log,
 * which authorizations() reads afresh on each call.
 */
#include "tests/platform/net/https_test_server.h"

#include <cstdlib>
#include <fstream>

namespace {

std::string writeAnswer(const std::string& folder, const std::string& answer) {
    std::string path = folder + "/answer.xml";
    std::ofstream(path, std::ios::binary) << answer;
    return path;
}

// The command goes through the shell, so callers put paths in single quotes, and the paths
// themselves must hold none.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A P-256 key and a certificate for the names in san, signed by the
// authority at ca (its .pem and .key), or self-signed as an authority.
bool makeCertificate(const std::string& base, const std::string& subject, const std::string& san,
                     const std::string& ca) {
    const std::string key = "'" + base + ".key'";
    const std::string pem = "'" + base + ".pem'";
    if (!run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + key))
        return false;
    if (ca.empty())
        return run("openssl req -x509 -new -key " + key + " -out " + pem + " -days 2 -subj '/CN=" +
                   subject + "' -addext basicConstraints=critical,CA:TRUE" +
                   " -addext keyUsage=critical,keyCertSign,cRLSign");
    const std::string csr = "'" + base + ".csr'";
    const std::string ext = base + ".ext";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // openssl reads it.
    std::ofstream(ext) << "subjectAltName=" << san << "\nbasicConstraints=CA:FALSE\n"
                       << "extendedKeyUsage=serverAuth\n";
    return run("openssl req -new -key " + key + " -out " + csr + " -subj '/CN=" + subject + "'") &&
           run("openssl x509 -req -in " + csr + " -CA '" + ca + ".pem' -CAkey '" + ca +
               ".key' -CAcreateserial -out " + pem + " -days 2 -extfile '" + ext + "'");
}

} // namespace

// log_ is declared before server_, so it is set by the time the script's arguments are built from
// it.
HttpsTestServer::HttpsTestServer(const std::string& cert, const std::string& key,
                                 const std::string& folder, const std::string& answer,
                                 bool challenge)
    : log_(folder + "/requests.log"),
      server_(HTTPS_SERVER_SCRIPT,
              challenge ? std::vector<std::string>{cert, key, writeAnswer(folder, answer), log_,
                                                   "challenge"}
                        : std::vector<std::string>{cert, key, writeAnswer(folder, answer), log_},
              "") {}

std::vector<std::string> HttpsTestServer::authorizations() const {
    std::ifstream in(log_);
    std::vector<std::string> out;
    // A line without a tab is kept whole, since npos + 1 wraps to 0.
    for (std::string line; std::getline(in, line);)
        out.push_back(line.substr(line.find('\t') + 1));
    return out;
}

// The authorities come first because the other certificates are signed with their files; out is
// filled only when all five succeed.
bool makeTestCertificates(const std::string& folder, TestCertificates* out) {
    const std::string ca = folder + "/ca", stranger = folder + "/stranger-ca";
    if (!makeCertificate(ca, "Tunavo Test Authority", "", "") ||
        !makeCertificate(stranger, "Stranger Authority", "", "") ||
        !makeCertificate(folder + "/server", "127.0.0.1", "IP:127.0.0.1", ca) ||
        !makeCertificate(folder + "/wrong", "ads.example", "DNS:ads.example", ca) ||
        !makeCertificate(folder + "/strange", "127.0.0.1", "IP:127.0.0.1", stranger))
        return false;
    out->authority = ca + ".pem";
    out->cert = folder + "/server.pem";
    out->key = folder + "/server.key";
    out->wrongHostCert = folder + "/wrong.pem";
    out->wrongHostKey = folder + "/wrong.key";
    out->strangerCert = folder + "/strange.pem";
    out->strangerKey = folder + "/strange.key";
    return true;
}
