// The player registers its component at the first start when the user's
// registry does not have it, and leaves a registration it finds alone.
#include "player/banner/component_registration.h"

#include "platform/com/interfaces.h"
#include "player/banner/ad_download.h"
#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

class ComponentRegistration : public testing::Test {
  protected:
    bool Creatable() {
        com::IDispatch* object = nullptr;
        if (com::FAILED(tunavo::CreateAdDownloader(&object)))
            return false;
        object->Release();
        return true;
    }

    TempDir dir;
    EnvVar registry{"TUNAVO_REGISTRY", (dir / "registry.reg").c_str()};
};

TEST_F(ComponentRegistration, FirstStartRegistersTheLibraryBesideThePlayer) {
    ASSERT_FALSE(Creatable());
    EXPECT_TRUE(tunavo::RegisterComponentIfMissing(BRELIX_LIBRARY));
    EXPECT_TRUE(Creatable());
}

TEST_F(ComponentRegistration, AnExistingRegistrationIsLeftAlone) {
    ASSERT_TRUE(tunavo::RegisterComponentIfMissing(BRELIX_LIBRARY));
    const std::string before = readFile(dir / "registry.reg");
    ASSERT_NE(before.find("libbrelix.so"), std::string::npos);
    EXPECT_TRUE(tunavo::RegisterComponentIfMissing(dir / "elsewhere/libbrelix.so"));
    EXPECT_EQ(readFile(dir / "registry.reg"), before);
    EXPECT_TRUE(Creatable());
}

TEST_F(ComponentRegistration, AMissingLibraryLeavesItUnregistered) {
    EXPECT_FALSE(tunavo::RegisterComponentIfMissing(dir / "libbrelix.so"));
    EXPECT_FALSE(Creatable());
}

} // namespace
