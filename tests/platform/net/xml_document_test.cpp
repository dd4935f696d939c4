// The XML document: what loads, what is selected, what the text content is,
// and that no entity is ever expanded or fetched.
#include "platform/net/xml_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

TEST(XmlDocument, LoadsOnlyWellFormedText) {
    struct Case {
        const char* text;
        bool wellFormed;
    } cases[] = {
        {"<a/>", true},
        {"<?xml version='1.0'?>\n<a>x</a>\n", true},
        {"", false},
        {"   ", false},
        {"plain text", false},
        {"<a><b></a>", false},
        {"<a/><b/>", false},
        {"<a>&undeclared;</a>", false},
        {"<a>\x01</a>", false},
    };
    // A new document for each case, so no earlier result can show through.
    for (const Case& c : cases) {
        net::XmlDocument doc;
        EXPECT_EQ(doc.loadXML(c.text), c.wellFormed) << c.text;
    }
}

TEST(XmlDocument, SelectsTheDocumentElementThenItsChild) {
    net::XmlDocument doc;
    ASSERT_TRUE(doc.loadXML("<R><x><F/></x><F>a</F></R>"));
    EXPECT_FALSE(doc.selectSingleNode("F")); // only the document element itself
    net::XmlNode r = doc.selectSingleNode("R");
    ASSERT_TRUE(r);
    net::XmlNode f = r.selectSingleNode("F");
    ASSERT_TRUE(f);
    std::string text;
    ASSERT_TRUE(f.text(&text));
    EXPECT_EQ(text, "a"); // the direct child, not the one deeper down
    EXPECT_FALSE(r.selectSingleNode("G"));
    // A node that selected nothing can still be asked, and answers with an empty node or false.
    EXPECT_FALSE(net::XmlNode().selectSingleNode("F"));
    EXPECT_FALSE(net::XmlNode().text(&text));

    ASSERT_TRUE(doc.loadXML("<n:R xmlns:n='urn:x'/>"));
    EXPECT_FALSE(doc.selectSingleNode("R")); // a name in a namespace is another name
}

TEST(XmlDocument, TextIsEveryTextBelowInOrder) {
    net::XmlDocument doc;
    // The parts are "ab", "c", "<d>", "&", "A" and the last line break, which stays because it
    // shares its text with "&A"; the comment and the processing instruction give nothing.
    ASSERT_TRUE(doc.loadXML("<R>\n  <F>ab<i>c</i><![CDATA[<d>]]></F><!--e--><?pi f?>&amp;&#x41;\n"
                            "</R>"));
    std::string text;
    ASSERT_TRUE(doc.selectSingleNode("R").text(&text));
    EXPECT_EQ(text, "abc<d>&A\n");
    // Text of white space only is layout and drops out; white space beside
    // other text and in CDATA stays.
    ASSERT_TRUE(doc.loadXML("<R>\r\n\t<F> a </F>\n <![CDATA[ ]]>\n<G>\t</G>\n</R>"));
    ASSERT_TRUE(doc.selectSingleNode("R").text(&text));
    // The " a " of F and the one space of the CDATA section; the tab in G and the breaks between
    // elements drop out.
    EXPECT_EQ(text, " a  ");
}

TEST(XmlDocument, ReadsNoExternalEntity) {
    char path[] = "/tmp/tunavo-net-entity-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    // The file must really hold the word, or its absence below would prove nothing.
    ASSERT_EQ(::write(fd, "SECRET", 6), 6);
    ::close(fd);
    const std::string text =
        std::string("<!DOCTYPE R [<!ENTITY x SYSTEM 'file://") + path + "'>]><R><F>a&x;b</F></R>";
    net::XmlDocument doc;
    std::string content;
    // Refusing the document and loading it with the reference left out are both accepted.
    if (doc.loadXML(text)) {
        ASSERT_TRUE(doc.selectSingleNode("R").text(&content));
        EXPECT_EQ(content, "ab");
    }
    EXPECT_EQ(content.find("SECRET"), std::string::npos);
    std::remove(path);
}

TEST(XmlDocument, ExpandsNoDeclaredEntity) {
    std::string laughs = "<!DOCTYPE R [<!ENTITY l0 'lol'>";
    // Each entity refers ten times to the one before, so l9 would expand to 10^9 times "lol",
    // 3,000,000,000 bytes.
    for (int i = 1; i < 10; ++i) {
        std::string tenTimes;
        for (int k = 0; k < 10; ++k)
            tenTimes += "&l" + std::to_string(i - 1) + ";";
        laughs += "<!ENTITY l" + std::to_string(i) + " '" + tenTimes + "'>";
    }
    laughs += "]><R><F>x&l9;&l0;y</F></R>";
    net::XmlDocument doc;
    std::string content;
    if (doc.loadXML(laughs)) {
        ASSERT_TRUE(doc.selectSingleNode("R").text(&content));
    }
    // Only x and y are literal text, so at most 2 bytes may come out; a refused document leaves 0.
    EXPECT_LE(content.size(), 2u) << content.substr(0, 40);
}

TEST(XmlDocument, SurvivesDamagedAnswers) {
    const std::string good =
        "<ResponseFromService><FeedbackMsg>1234567127.0.0.1 FILE=/a.swf USER=u PWD=p"
        "</FeedbackMsg></ResponseFromService>";
    // A fixed seed gives the same 3000 damaged texts on every run, so a failure can be repeated.
    std::mt19937 random(20261214);
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // One past the end is a valid place to insert but not to erase or overwrite, hence the
            // checks below.
            const std::size_t at = random() % (text.size() + 1);
            switch (random() % 3) {
            case 0:
                text.insert(at, 1, static_cast<char>(random()));
                break;
            case 1:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = static_cast<char>(random());
            }
        }
        net::XmlDocument doc;
        std::string content;
        net::XmlNode r;
        if (doc.loadXML(text) && (r = doc.selectSingleNode("ResponseFromService"))) {
            ASSERT_TRUE(r.text(&content));
        }
        // Text is drawn from the input, so more bytes out than in would mean something was
        // expanded.
        EXPECT_LE(content.size(), text.size());
    }
}

} // namespace
