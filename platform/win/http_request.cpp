// The HTTP request on the system's own XMLHTTP object.
#include "platform/net/http_request.h"

#include "platform/net/limits.h"
#include "platform/win/automation_object.h"

#include <msxml2.h>

#include "platform/win/com.h"

// msxml.h names it IXMLHttpRequest; the interface is the same.
extern "C" const IID IID_IXMLHttpRequest;

namespace net {
namespace {

const IID& kIidXmlHttpRequest = IID_IXMLHttpRequest;

VARIANT stringVariant(const std::string& text) {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = com::bstrFromUtf8(text);
    return v;
}

// Owns a BSTR made from text for the length of one call.
struct Bstr {
    explicit Bstr(const std::string& text) : value(com::bstrFromUtf8(text)) {}
    ~Bstr() { ::SysFreeString(value); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR value;
};

} // namespace

struct HttpRequest::State {
    com::Ref<IXMLHTTPRequest> request;
};

HttpRequest::HttpRequest() : state_(std::make_unique<State>()) {
    state_->request = createByProgId<IXMLHTTPRequest>(L"Microsoft.XMLHTTP", kIidXmlHttpRequest);
}

HttpRequest::~HttpRequest() = default;

bool HttpRequest::open(const std::string& method, const std::string& url, bool async,
                       const std::string& user, const std::string& password) {
    if (!state_->request || async)
        return false;
    VARIANT isAsync;
    ::VariantInit(&isAsync);
    isAsync.vt = VT_BOOL;
    isAsync.boolVal = com::VARIANT_FALSE;
    VARIANT userVariant = stringVariant(user);
    VARIANT passwordVariant = stringVariant(password);
    const Bstr methodText(method);
    const Bstr urlText(url);
    const HRESULT hr = state_->request->open(methodText.value, urlText.value, isAsync, userVariant,
                                             passwordVariant);
    ::VariantClear(&userVariant);
    ::VariantClear(&passwordVariant);
    return com::SUCCEEDED(hr);
}

bool HttpRequest::setRequestHeader(const std::string& name, const std::string& value) {
    if (!state_->request)
        return false;
    const Bstr nameText(name);
    const Bstr valueText(value);
    return com::SUCCEEDED(state_->request->setRequestHeader(nameText.value, valueText.value));
}

bool HttpRequest::send(const std::string& body) {
    if (!state_->request)
        return false;
    VARIANT bodyVariant = stringVariant(body);
    const HRESULT hr = state_->request->send(bodyVariant);
    ::VariantClear(&bodyVariant);
    return com::SUCCEEDED(hr);
}

int HttpRequest::readyState() const {
    long state = kUninitialized;
    if (!state_->request || com::FAILED(state_->request->get_readyState(&state)))
        return kUninitialized;
    return static_cast<int>(state);
}

bool HttpRequest::responseText(std::string* text) const {
    BSTR answer = nullptr;
    if (!state_->request || com::FAILED(state_->request->get_responseText(&answer)))
        return false;
    // The object has the whole answer in memory already; an oversized one is
    // still refused, as it is everywhere.
    const bool fits = ::SysStringLen(answer) <= limits().maxAnswerBytes;
    if (fits)
        *text = com::utf8FromBstr(answer);
    ::SysFreeString(answer);
    return fits && text->size() <= limits().maxAnswerBytes;
}

long HttpRequest::status() const {
    long status = 0;
    if (!state_->request || com::FAILED(state_->request->get_status(&status)))
        return 0;
    return status;
}

void HttpRequest::abort() {
    if (state_->request)
        state_->request->abort();
}

} // namespace net
