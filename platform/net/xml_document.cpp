/*
 * Parses text into a libxml2 tree and hands out handles to single elements of it. The document
 * owns the tree and frees it on the next load or on destruction, so handles taken earlier dangle
 * from then on. Selection begins at the document, which offers its root alone, and each further
 * step goes one level down by name. A step that finds nothing yields an empty handle on which
 * later steps fail too, so a chain of selections needs checking only at its end.
 */
#include "platform/net/xml_document.h"

#include <climits>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <mutex>

namespace net {
namespace {

void parserReady() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

bool named(const xmlNode* n, const std::string& name) {
    // An element under a default xmlns has ns set as well, so it doesn't match even without a
    // prefix.
    return n->type == XML_ELEMENT_NODE && !n->ns && name == reinterpret_cast<const char*>(n->name);
}

// Space, tab, CR and LF only: the layout of an indented document.
bool whiteSpaceOnly(const xmlChar* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    return true;
}

void appendText(const xmlNode* n, std::string* out) {
    for (const xmlNode* c = n->children; c; c = c->next) {
        switch (c->type) {
        case XML_TEXT_NODE:
            // Only whole nodes of layout are dropped: <a> <b>x</b> y</a> gives "x y", as the space
            // before y belongs to a node with other text.
            if (c->content && !whiteSpaceOnly(c->content))
                out->append(reinterpret_cast<const char*>(c->content));
            break;
        case XML_CDATA_SECTION_NODE:
            if (c->content)
                out->append(reinterpret_cast<const char*>(c->content));
            break;
        case XML_ELEMENT_NODE:
            appendText(c, out);
            break;
        default: // entity references, comments, processing instructions
            break;
        }
    }
}

// Nodes live with their document: the handle owns nothing.
XmlNode nodeOf(xmlNode* n) {
    return XmlNode(std::shared_ptr<void>(n, [](void*) {}));
}

} // namespace

XmlNode XmlNode::selectSingleNode(const std::string& name) const {
    if (auto* node = static_cast<xmlNode*>(node_.get()))
        for (xmlNode* c = node->children; c; c = c->next)
            if (named(c, name))
                return nodeOf(c);
    return XmlNode();
}

bool XmlNode::text(std::string* out) const {
    auto* node = static_cast<const xmlNode*>(node_.get());
    // An empty handle leaves out as it was, while an element without text clears it and succeeds.
    if (!node)
        return false;
    out->clear();
    appendText(node, out);
    return true;
}

XmlDocument::XmlDocument() {
    parserReady();
}

XmlDocument::~XmlDocument() {
    if (doc_)
        xmlFreeDoc(static_cast<xmlDoc*>(doc_));
}

bool XmlDocument::loadXML(const std::string& text) {
    if (doc_)
        xmlFreeDoc(static_cast<xmlDoc*>(doc_));
    doc_ = nullptr;
    // The old tree is already gone, so a refused text leaves the document empty. The upper bound
    // keeps the cast to int below exact.
    if (text.empty() || text.size() > INT_MAX)
        return false;
    // No XML_PARSE_NOENT, DTDLOAD, DTDATTR or XINCLUDE: entities stay
    // references, and nothing outside the text is ever read.
    constexpr int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return false;
    xmlDoc* doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr,
                                    nullptr, options);
    // Read before the context is freed; the tree itself outlives the context.
    const bool wellFormed = doc && ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    if (!wellFormed && doc) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    doc_ = doc;
    return doc_ != nullptr;
}

XmlNode XmlDocument::selectSingleNode(const std::string& name) const {
    xmlNode* root = doc_ ? xmlDocGetRootElement(static_cast<xmlDoc*>(doc_)) : nullptr;
    return root && named(root, name) ? nodeOf(root) : XmlNode();
}

} // namespace net
