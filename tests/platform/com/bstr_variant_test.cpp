#include "platform/com/bstr.h"
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Bstr, LengthPrefixAndEmbeddedNul) {
    const char16_t text[] = {u'a', 0, u'b'};
    com::BSTR s = com::SysAllocStringLen(text, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(com::SysStringLen(s), 3u);
    EXPECT_EQ(com::SysStringByteLen(s), 6u);
    uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(s[3], 0); // terminated past its length
    com::SysFreeString(s);
    EXPECT_EQ(com::SysStringLen(nullptr), 0u);
    EXPECT_EQ(com::utf8FromBstr(nullptr), "");
    com::SysFreeString(nullptr);
}

TEST(Bstr, Utf8RoundTripAndInvalidInput) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xB5"; // ü ß € 🎵
    com::BSTR s = com::bstrFromUtf8(text);
    EXPECT_EQ(com::SysStringLen(s), 9u); // the note is a surrogate pair
    EXPECT_EQ(com::utf8FromBstr(s), text);
    com::SysFreeString(s);
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(com::utf8FromWide(std::u16string(1, char16_t(0xD800))), replacement);
    EXPECT_EQ(com::utf8FromWide(u"\xDC7F\xDD00"), replacement + replacement);
}

// File names are bytes: every byte string comes back from its wide form whole.
TEST(Bstr, AnyBytesSurviveTheWayThereAndBack) {
    struct Case {
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"\xC3", u"\xDCC3"},
        {"\xC0\xAF", u"\xDCC0\xDCAF"},           // overlong '/'
        {"caf\xE9.swf", u"caf\xDCE9.swf"},       // Latin-1
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"}, // an encoded surrogate
        {"\xE2\x82", u"\xDCE2\xDC82"},           // cut short
        {"\xC3\xA9\xFF", u"\xE9\xDCFF"},
        {"\xD0\x96\xD7\x90.mp3", u"\x0416\x05D0.mp3"}, // Cyrillic and Hebrew: two bytes each
    };
    for (const Case& c : cases) {
        EXPECT_EQ(com::wideFromUtf8(c.bytes), c.wide) << c.bytes;
        com::BSTR s = com::bstrFromUtf8(c.bytes);
        EXPECT_EQ(com::utf8FromBstr(s), c.bytes);
        com::SysFreeString(s);
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(com::utf8FromWide(com::wideFromUtf8(all + all.substr(128) + "\xF0\x9F")),
              all + all.substr(128) + "\xF0\x9F");
}

com::VARIANT make(com::VARTYPE vt, int32_t n, const char* text = nullptr) {
    com::VARIANT v;
    v.vt = vt;
    if (vt == com::VT_BSTR)
        v.bstrVal = com::bstrFromUtf8(text);
    else if (vt == com::VT_I2)
        v.iVal = static_cast<int16_t>(n);
    else if (vt == com::VT_BOOL)
        v.boolVal = static_cast<com::VARIANT_BOOL>(n);
    else
        v.lVal = n;
    return v;
}

TEST(Variant, ChangeTypeConversionsAndRefusals) {
    struct Row {
        com::VARIANT src;
        com::VARTYPE to;
        com::HRESULT hr;
        int32_t number;   // expected I2/I4/BOOL value
        const char* text; // expected BSTR value
    } rows[] = {
        {make(com::VT_I2, -5), com::VT_I4, com::S_OK, -5, nullptr},
        {make(com::VT_I4, 1), com::VT_I2, com::S_OK, 1, nullptr},
        {make(com::VT_I4, 70000), com::VT_I2, com::DISP_E_OVERFLOW, 0, nullptr},
        {make(com::VT_BOOL, -1), com::VT_I4, com::S_OK, -1, nullptr},
        {make(com::VT_EMPTY, 0), com::VT_I4, com::S_OK, 0, nullptr},
        {make(com::VT_BSTR, 0, " 42 "), com::VT_I4, com::S_OK, 42, nullptr},
        {make(com::VT_BSTR, 0, "abc"), com::VT_I4, com::DISP_E_TYPEMISMATCH, 0, nullptr},
        {make(com::VT_BSTR, 0, ""), com::VT_I2, com::DISP_E_TYPEMISMATCH, 0, nullptr},
        {make(com::VT_BSTR, 0, "99999999999"), com::VT_I4, com::DISP_E_OVERFLOW, 0, nullptr},
        {make(com::VT_NULL, 0), com::VT_I4, com::DISP_E_TYPEMISMATCH, 0, nullptr},
        {make(com::VT_I2, 2), com::VT_BOOL, com::S_OK, com::VARIANT_TRUE, nullptr},
        {make(com::VT_I4, 0), com::VT_BOOL, com::S_OK, com::VARIANT_FALSE, nullptr},
        {make(com::VT_BSTR, 0, "True"), com::VT_BOOL, com::S_OK, com::VARIANT_TRUE, nullptr},
        {make(com::VT_BSTR, 0, "no"), com::VT_BOOL, com::DISP_E_TYPEMISMATCH, 0, nullptr},
        {make(com::VT_I2, -7), com::VT_BSTR, com::S_OK, 0, "-7"},
        {make(com::VT_BOOL, -1), com::VT_BSTR, com::S_OK, 0, "-1"},
        {make(com::VT_EMPTY, 0), com::VT_BSTR, com::S_OK, 0, ""},
        {make(com::VT_BSTR, 0, "x"), com::VT_BSTR, com::S_OK, 0, "x"},
        {make(com::VT_NULL, 0), com::VT_BSTR, com::DISP_E_TYPEMISMATCH, 0, nullptr},
        {make(0x4003 /* VT_BYREF|VT_I4 */, 0), com::VT_I4, com::DISP_E_BADVARTYPE, 0, nullptr},
        {make(com::VT_I4, 3), 7 /* VT_DATE */, com::DISP_E_BADVARTYPE, 0, nullptr},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "vt " << r.src.vt << " to " << r.to);
        com::VARIANT out = make(com::VT_I4, 1234);
        EXPECT_EQ(com::VariantChangeType(&out, &r.src, 0, r.to), r.hr);
        if (r.hr != com::S_OK) {
            EXPECT_EQ(out.vt, com::VT_I4); // a refusal leaves the target as it was
            EXPECT_EQ(out.lVal, 1234);
        } else if (r.to == com::VT_BSTR) {
            ASSERT_EQ(out.vt, com::VT_BSTR);
            EXPECT_EQ(com::utf8FromBstr(out.bstrVal), r.text);
        } else if (r.to == com::VT_I2) {
            EXPECT_EQ(out.vt, com::VT_I2);
            EXPECT_EQ(out.iVal, r.number);
        } else if (r.to == com::VT_BOOL) {
            EXPECT_EQ(out.vt, com::VT_BOOL);
            EXPECT_EQ(out.boolVal, r.number);
        } else {
            EXPECT_EQ(out.vt, com::VT_I4);
            EXPECT_EQ(out.lVal, r.number);
        }
        com::VariantClear(&out);
        if (r.src.vt == com::VT_BSTR)
            com::VariantClear(&r.src);
    }
}

TEST(Variant, ChangeInPlaceAndAlphaBool) {
    com::VARIANT v = make(com::VT_BSTR, 0, "17");
    ASSERT_EQ(com::VariantChangeType(&v, &v, 0, com::VT_I2), com::S_OK);
    EXPECT_EQ(v.vt, com::VT_I2);
    EXPECT_EQ(v.iVal, 17);
    com::VARIANT b = make(com::VT_BOOL, com::VARIANT_FALSE);
    com::VARIANT text;
    ASSERT_EQ(com::VariantChangeType(&text, &b, com::VARIANT_ALPHABOOL, com::VT_BSTR), com::S_OK);
    EXPECT_EQ(com::utf8FromBstr(text.bstrVal), "False");
    com::VariantClear(&text);
    EXPECT_EQ(text.vt, com::VT_EMPTY);
}

} // namespace
