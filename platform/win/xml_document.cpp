// The XML document on the system's own XMLDOM object.
#include "platform/net/xml_document.h"

#include "platform/win/automation_object.h"

#include <msxml2.h>

#include "platform/win/com.h"

namespace net {
namespace {

XmlNode nodeOf(IXMLDOMNode* node) {
    return XmlNode(std::shared_ptr<void>(node, [](void* n) {
        if (n)
            static_cast<IXMLDOMNode*>(n)->Release();
    }));
}

// The first match of a name (an XPath step) below node, or none.
XmlNode select(IXMLDOMNode* node, const std::string& name) {
    if (!node)
        return XmlNode();
    BSTR query = com::bstrFromUtf8(name);
    IXMLDOMNode* found = nullptr;
    const HRESULT hr = node->selectSingleNode(query, &found);
    ::SysFreeString(query);
    return hr == com::S_OK && found ? nodeOf(found) : XmlNode();
}

} // namespace

XmlNode XmlNode::selectSingleNode(const std::string& name) const {
    return select(static_cast<IXMLDOMNode*>(node_.get()), name);
}

bool XmlNode::text(std::string* out) const {
    auto* node = static_cast<IXMLDOMNode*>(node_.get());
    BSTR text = nullptr;
    if (!node || com::FAILED(node->get_text(&text)))
        return false;
    *out = com::utf8FromBstr(text);
    ::SysFreeString(text);
    return true;
}

XmlDocument::XmlDocument() {
    com::Ref<IXMLDOMDocument> doc =
        createByProgId<IXMLDOMDocument>(L"Microsoft.XMLDOM", IID_IXMLDOMDocument);
    if (doc) {
        // Nothing outside the text is read: no DTD, no external entity, no
        // download of a document.
        doc->put_async(com::VARIANT_FALSE);
        doc->put_validateOnParse(com::VARIANT_FALSE);
        doc->put_resolveExternals(com::VARIANT_FALSE);
    }
    doc_ = doc.detach(); // released by the destructor
}

XmlDocument::~XmlDocument() {
    // Adopts the constructor's reference, and so releases it.
    com::Ref<IXMLDOMDocument>::attach(static_cast<IXMLDOMDocument*>(doc_));
}

bool XmlDocument::loadXML(const std::string& text) {
    auto* doc = static_cast<IXMLDOMDocument*>(doc_);
    if (!doc || text.empty())
        return false;
    BSTR xml = com::bstrFromUtf8(text);
    VARIANT_BOOL loaded = com::VARIANT_FALSE;
    const HRESULT hr = doc->loadXML(xml, &loaded);
    ::SysFreeString(xml);
    return com::SUCCEEDED(hr) && loaded == com::VARIANT_TRUE;
}

XmlNode XmlDocument::selectSingleNode(const std::string& name) const {
    auto* doc = static_cast<IXMLDOMDocument*>(doc_);
    return select(doc, name);
}

} // namespace net
