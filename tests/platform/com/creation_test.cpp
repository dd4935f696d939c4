/*
 * Checks class look-up, object creation, library loading, OLE initialisation and resource reading,
 * largely through the ways they fail. The Creation tests share a fixture that points
 * TUNAVO_REGISTRY at a file in a temporary folder, write keys there with set(), and then call the
 * look-up or creation functions. The other tests need no registry: they open system libraries that
 * are not components, or hand damaged ELF bytes to readResources. Output pointers and error texts
 * are checked along with the result codes.
 */
#include "platform/com/creation.h"
#include "platform/com/ole.h"
#include "platform/com/progid.h"
#include "platform/com/registry.h"
#include "platform/com/resources.h"
#include "platform/com/server_library.h"

#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <link.h>
#include <random>

namespace {

const com::CLSID kClsid = com::guid("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
const std::string kClsidKey = "CLSID\\{12345678-9ABC-DEF0-1234-56789ABCDEF0}";

class Creation : public testing::Test {
  protected:
    TempDir dir;
    // Members are built in this order: the folder must exist before its path goes into the
    // variable, and the variable must be set before standard() is called below.
    EnvVar registryFile{"TUNAVO_REGISTRY", (dir / "registry.reg").c_str()};
    com::reg::Registry registry = com::reg::Registry::standard();

    // A failed ASSERT_EQ leaves only this helper, so the calling test would run on.
    void set(const std::string& key, const std::string& value) {
        ASSERT_EQ(registry.setValue(com::reg::classesRoot(key), value), com::S_OK);
    }
};

TEST_F(Creation, ProgIdAndClsidLookUps) {
    com::CLSID clsid;
    EXPECT_EQ(com::CLSIDFromProgID(u"Some.Thing", &clsid), com::CO_E_CLASSSTRING);
    set("Some.Thing\\CLSID", "not a guid");
    EXPECT_EQ(com::CLSIDFromProgID(u"Some.Thing", &clsid), com::CO_E_CLASSSTRING);
    set("Some.Thing\\CLSID", com::guidToString(kClsid));
    ASSERT_EQ(com::CLSIDFromProgID(u"Some.Thing", &clsid), com::S_OK);
    EXPECT_EQ(clsid, kClsid);
    EXPECT_EQ(com::CLSIDFromProgID(u"Some\\Thing", &clsid), com::CO_E_CLASSSTRING);
    EXPECT_EQ(com::CLSIDFromProgID(nullptr, &clsid), com::E_INVALIDARG);

    com::LPOLESTR text = nullptr;
    EXPECT_EQ(com::ProgIDFromCLSID(kClsid, &text), com::REGDB_E_CLASSNOTREG);
    EXPECT_EQ(text, nullptr);
    set(kClsidKey + "\\ProgID", "Some.Thing");
    ASSERT_EQ(com::ProgIDFromCLSID(kClsid, &text), com::S_OK);
    EXPECT_EQ(std::u16string(text), u"Some.Thing");
    // The caller owns the returned text, and the pointer is used again for the next call, so it is
    // freed first.
    com::CoTaskMemFree(text);
    ASSERT_EQ(com::StringFromCLSID(kClsid, &text), com::S_OK);
    EXPECT_EQ(std::u16string(text), u"{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
    com::CoTaskMemFree(text);
}

TEST_F(Creation, FailuresToCreateLoadNothing) {
    // A non-null start value lets the check after the first call show that failure clears the out
    // pointer.
    com::IUnknown* out = reinterpret_cast<com::IUnknown*>(&out);
    auto create = [&](com::IUnknown* outer = nullptr, uint32_t ctx = com::CLSCTX_INPROC_SERVER) {
        return com::CoCreateInstance(kClsid, outer, ctx, com::IID_IUnknown,
                                     reinterpret_cast<void**>(&out));
    };
    EXPECT_EQ(create(), com::REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    set(kClsidKey + "\\InProcServer32", dir / "missing.so");
    EXPECT_EQ(create(), com::CO_E_DLLNOTFOUND);
    set(kClsidKey + "\\InProcServer32", "libm.so.6"); // a library, but not a component
    EXPECT_EQ(create(), com::CO_E_ERRORINDLL);
    // Only an InProcServer32 key is registered, so asking for a local server finds no class.
    EXPECT_EQ(create(nullptr, com::CLSCTX_LOCAL_SERVER), com::REGDB_E_CLASSNOTREG);
    // This outer pointer is not a real object; the test relies on a refusal before anything is
    // called through it.
    EXPECT_EQ(create(reinterpret_cast<com::IUnknown*>(&out)), com::CLASS_E_NOAGGREGATION);
    EXPECT_EQ(com::CoCreateInstance(kClsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                                    nullptr),
              com::E_POINTER);
    // libm.so.6 was found but rejected, so it must not stay in the list either.
    EXPECT_EQ(com::loadedLibraries().size(), 0u);
}

TEST(ServerLibrary, SaysWhichExportIsMissing) {
    com::HRESULT hr = com::S_OK;
    std::string error;
    EXPECT_EQ(com::ServerLibrary::open("libm.so.6", com::ServerLibrary::kExportRegisterServer, &hr,
                                       &error),
              nullptr);
    EXPECT_EQ(hr, com::CO_E_ERRORINDLL);
    EXPECT_NE(error.find("missing export DllRegisterServer"), std::string::npos) << error;
    auto lib = com::ServerLibrary::open("libm.so.6", 0, &hr, &error); // nothing needed
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->getClassObject(), nullptr);
    EXPECT_EQ(com::ServerLibrary::open("/nonexistent/lib.so", 0, &hr, &error), nullptr);
    EXPECT_EQ(hr, com::CO_E_DLLNOTFOUND);
    EXPECT_NE(error.find("/nonexistent/lib.so"), std::string::npos) << error;
}

TEST(Ole, InitialisationNests) {
    EXPECT_EQ(com::OleInitialize(nullptr), com::S_OK);
    // S_FALSE is a success and counts as a level, so two OleUninitialize calls are needed before
    // S_OK can come back.
    EXPECT_EQ(com::OleInitialize(nullptr), com::S_FALSE);
    com::OleUninitialize();
    com::OleUninitialize();
    EXPECT_EQ(com::OleInitialize(nullptr), com::S_OK);
    com::OleUninitialize();
}

// Where the loader finds a library by its name.
std::string libraryFile(const char* name) {
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return {};
    link_map* map = nullptr;
    std::string path;
    // l_name belongs to the link map, so it is copied into path before the handle is closed.
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
        path = map->l_name;
    ::dlclose(handle);
    return path;
}

TEST(Resources, DamagedFilesAreRefusedWithoutCrashing) {
    TempDir dir;
    std::vector<com::Resource> found;
    std::string error;
    EXPECT_EQ(com::readResources(dir / "none", &found, &error), com::E_INVALIDARG);
    std::ofstream(dir / "text") << "not an ELF file";
    EXPECT_EQ(com::readResources(dir / "text", &found, &error), com::E_INVALIDARG);
    EXPECT_NE(error.find("not an ELF"), std::string::npos);
    // The running test program is a valid ELF file without resources: success with an empty list,
    // not an error.
    EXPECT_EQ(com::readResources("/proc/self/exe", &found, &error), com::S_OK) << error;
    EXPECT_TRUE(found.empty());

    // Seeded damage to the headers and section table of a small real ELF file.
    const std::string elf = readFile(libraryFile("libdl.so.2"));
    ASSERT_GT(elf.size(), 1024u);
    EXPECT_EQ(com::readResources(libraryFile("libdl.so.2"), &found, &error), com::S_OK) << error;
    std::mt19937 random(4242);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = elf;
        // Rounds 0, 4, 8 and so on change the length to 0 to 4095 bytes; the other 150 rounds keep
        // it and overwrite bytes.
        if (round % 4 == 0) {
            bytes.resize(random() % 4096);
        } else {
            // Offset 0x28 of a 64-bit ELF header holds the file offset of the section table; the
            // size check above keeps this read in bounds.
            uint64_t shoff;
            std::memcpy(&shoff, bytes.data() + 0x28, 8);
            for (int e = 0; e < 8; ++e) {
                // Odd steps hit the first 512 bytes, even steps the 512 from the section table on;
                // the modulo wraps positions past the end.
                const std::size_t base = e % 2 ? 0 : static_cast<std::size_t>(shoff);
                const std::size_t at = (base + random() % 512) % bytes.size();
                bytes[at] = static_cast<char>(random());
            }
        }
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before they are read.
        std::ofstream(dir / "damaged", std::ios::binary) << bytes;
        com::readResources(dir / "damaged", &found, &error); // any answer, but no crash
    }
}

} // namespace
