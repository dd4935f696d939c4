/*
 * Pins down the text form of GUIDs and the numbers, names and descriptions of HRESULT codes. GUIDs
 * are formatted and parsed back, and near misses of the braced form must be refused. The codes are
 * compared with literal numbers written out here, and the whole table is then expanded through a
 * macro to find duplicates.
 */
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Guid, TextRoundTripIsUpperCaseInBraces) {
    // The first two bytes of the last field form the fourth group, 998C, and the other six the
    // fifth, 00A04B095160.
    const com::GUID g{0xAD342C5F, 0x8280, 0x11D5, {0x99, 0x8C, 0x00, 0xA0, 0x4B, 0x09, 0x51, 0x60}};
    EXPECT_EQ(com::guidToString(g), "{AD342C5F-8280-11D5-998C-00A04B095160}");
    const auto lower = com::guidFromString("{ad342c5f-8280-11d5-998c-00a04b095160}");
    ASSERT_TRUE(lower);
    EXPECT_EQ(*lower, g);
    EXPECT_EQ(com::guid("{00020400-0000-0000-C000-000000000046}").Data1, 0x00020400u);
    EXPECT_EQ(com::guidToString(com::GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

// Each text has one fault, such as a digit too few or too many, or a G among the digits. The one
// with 998C00-A04B keeps the right length and only moves a dash, so a length check alone would let
// it through.
TEST(Guid, RefusesEverythingButTheBracedForm) {
    for (const char* bad :
         {"", "AD342C5F-8280-11D5-998C-00A04B095160", "{AD342C5F-8280-11D5-998C-00A04B09516}",
          "{AD342C5F-8280-11D5-998C-00A04B0951600}", "{AD342C5F+8280-11D5-998C-00A04B095160}",
          "{AD342C5F-8280-11D5-998C00-A04B095160}", "{AD342C5G-8280-11D5-998C-00A04B095160}",
          "{AD342C5F-8280-11D5-998C-00A04B095160", " {AD342C5F-8280-11D5-998C-00A04B095160}"})
        EXPECT_FALSE(com::guidFromString(bad)) << bad;
}

TEST(HResult, StandardNumbersAndText) {
    struct Row {
        com::HRESULT hr;
        uint32_t number;
        const char* name;
    } rows[] = {
        {com::S_OK, 0, "S_OK"},
        {com::S_FALSE, 1, "S_FALSE"},
        {com::E_FAIL, 0x80004005, "E_FAIL"},
        {com::E_NOINTERFACE, 0x80004002, "E_NOINTERFACE"},
        {com::E_POINTER, 0x80004003, "E_POINTER"},
        {com::E_OUTOFMEMORY, 0x8007000E, "E_OUTOFMEMORY"},
        {com::E_INVALIDARG, 0x80070057, "E_INVALIDARG"},
        {com::CLASS_E_CLASSNOTAVAILABLE, 0x80040111, "CLASS_E_CLASSNOTAVAILABLE"},
        {com::REGDB_E_CLASSNOTREG, 0x80040154, "REGDB_E_CLASSNOTREG"},
        {com::CO_E_CLASSSTRING, 0x800401F3, "CO_E_CLASSSTRING"},
        {com::DISP_E_MEMBERNOTFOUND, 0x80020003, "DISP_E_MEMBERNOTFOUND"},
        {com::DISP_E_TYPEMISMATCH, 0x80020005, "DISP_E_TYPEMISMATCH"},
        {com::DISP_E_UNKNOWNNAME, 0x80020006, "DISP_E_UNKNOWNNAME"},
        {com::DISP_E_EXCEPTION, 0x80020009, "DISP_E_EXCEPTION"},
        {com::DISP_E_BADPARAMCOUNT, 0x8002000E, "DISP_E_BADPARAMCOUNT"},
        {com::DISP_E_PARAMNOTOPTIONAL, 0x8002000F, "DISP_E_PARAMNOTOPTIONAL"},
    };
    // Failure codes have the top bit set, so both sides are compared as unsigned numbers.
    for (const Row& r : rows) {
        EXPECT_EQ(static_cast<uint32_t>(r.hr), r.number) << r.name;
        EXPECT_STREQ(com::hresultName(r.hr), r.name);
    }
    EXPECT_TRUE(com::FAILED(com::E_FAIL));
    EXPECT_TRUE(com::SUCCEEDED(com::S_FALSE));
    EXPECT_EQ(com::hresultText(com::E_FAIL), "0x80004005 E_FAIL (unspecified failure)");
    // A number outside the table gives the bare hex text and a null name, so callers of
    // hresultName must check for null.
    EXPECT_EQ(com::hresultText(static_cast<com::HRESULT>(0x80991234)), "0x80991234");
    EXPECT_EQ(com::hresultName(static_cast<com::HRESULT>(0x80991234)), nullptr);
}

TEST(HResult, EveryNumberInTheTableIsDistinct) {
    std::set<com::HRESULT> seen;
// The table calls this macro once per row. A number already in the set makes insert() report
// false, and #name prints the constant that repeats it.
#define COM_TEST_ROW(name, number, text) EXPECT_TRUE(seen.insert(com::name).second) << #name;
    COM_HRESULT_TABLE(COM_TEST_ROW)
#undef COM_TEST_ROW
}

} // namespace
