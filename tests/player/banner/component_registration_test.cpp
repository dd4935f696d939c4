// The player registers its component at the first start when the user's
// registry does not have it, or has it with a library that is gone, and
// leaves a registration it finds working alone.
#include "player/banner/component_registration.h"

#include "downloader/kwfile_idl.h"
#include "platform/com/creation.h"
#include "platform/com/interfaces.h"
#include "player/banner/ad_download.h"
#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ComponentRegistration : public testing::Test {
  protected:
    bool creatable() {
        com::IDispatch* object = nullptr;
        if (com::FAILED(tunavo::createAdDownloader(&object)))
            return false;
        object->Release();
        return true;
    }

    TempDir dir;
    EnvVar registry{"TUNAVO_REGISTRY", (dir / "registry.reg").c_str()};
};

TEST_F(ComponentRegistration, FirstStartRegistersTheLibraryBesideThePlayer) {
    ASSERT_FALSE(creatable());
    EXPECT_TRUE(tunavo::registerComponentIfMissing(BRELIX_LIBRARY));
    EXPECT_TRUE(creatable());
}

TEST_F(ComponentRegistration, AnExistingRegistrationIsLeftAlone) {
    ASSERT_TRUE(tunavo::registerComponentIfMissing(BRELIX_LIBRARY));
    const std::string before = readFile(dir / "registry.reg");
    ASSERT_NE(before.find("libbrelix.so"), std::string::npos);
    EXPECT_TRUE(tunavo::registerComponentIfMissing(dir / "elsewhere/libbrelix.so"));
    EXPECT_EQ(readFile(dir / "registry.reg"), before);
    EXPECT_TRUE(creatable());
}

TEST_F(ComponentRegistration, ARegistrationWhoseLibraryIsGoneTakesTheOneBesideThePlayer) {
    // Registered from a build or a package that has gone since.
    const std::string gone = dir / "removed/libbrelix.so";
    std::filesystem::create_directory(dir / "removed");
    std::filesystem::copy_file(BRELIX_LIBRARY, gone);
    ASSERT_TRUE(tunavo::registerComponentIfMissing(gone));
    std::filesystem::remove_all(dir / "removed");
    ASSERT_FALSE(creatable());

    EXPECT_TRUE(tunavo::registerComponentIfMissing(BRELIX_LIBRARY));
    std::string library;
    ASSERT_EQ(com::S_OK, com::inProcServerOf(brelix::CLSID_KwFile, &library));
    EXPECT_EQ(library, BRELIX_LIBRARY);
    EXPECT_TRUE(creatable());
}

TEST_F(ComponentRegistration, AMissingLibraryLeavesItUnregistered) {
    EXPECT_FALSE(tunavo::registerComponentIfMissing(dir / "libbrelix.so"));
    EXPECT_FALSE(creatable());
}

} // namespace
