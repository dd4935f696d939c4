// An XML document in the shape of the XMLDOM object: load a text, select an
// element by name, read an element's text content. The parser reads nothing
// from the network or the disk and expands no entity a document declares.
#pragma once

#include <memory>
#include <string>

namespace net {

// An element of a loaded document; valid while the document lives. The
// handle is the parser's own node, held as the parser needs (a reference on
// Windows, nothing with libxml2, whose nodes live with their document).
class XmlNode {
  public:
    XmlNode() = default;
    explicit XmlNode(std::shared_ptr<void> node) : node_(std::move(node)) {}
    explicit operator bool() const { return node_ != nullptr; }

    // The first child element with this name (and no namespace), or none.
    XmlNode selectSingleNode(const std::string& name) const;
    // The text of the element and all its descendants, in document order
    // (text and CDATA; comments, processing instructions and, as the
    // platform's parser drops them, text nodes of white space only left out). An
    // entity reference contributes nothing: declared entities are never
    // expanded.
    bool text(std::string* out) const;

  private:
    std::shared_ptr<void> node_;
};

class XmlDocument {
  public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // True when text is a well-formed document (an empty text is not).
    bool loadXML(const std::string& text);
    // The document element when it has this name (and no namespace), or none.
    XmlNode selectSingleNode(const std::string& name) const;

  private:
    void* doc_ = nullptr; // the parser's document
};

} // namespace net
