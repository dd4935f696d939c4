// The player's own Qt choices never override one the user made.
#include "player/main/window/qt_setup.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(QtSetup, SetsOnlyWhatTheUserLeftUnset) {
    EnvVar mitshm("QT_XCB_NO_MITSHM", "0");
    EnvVar glib("QT_NO_GLIB", nullptr);
    tunavo::prepareQt();
    EXPECT_EQ(std::string(std::getenv("QT_XCB_NO_MITSHM")), "0");
    ASSERT_NE(std::getenv("QT_NO_GLIB"), nullptr);
    EXPECT_EQ(std::string(std::getenv("QT_NO_GLIB")), "1");
}

TEST(QtSetup, AnEmptyValueIsTheUsersToo) {
    EnvVar mitshm("QT_XCB_NO_MITSHM", nullptr);
    EnvVar glib("QT_NO_GLIB", "");
    tunavo::prepareQt();
    EXPECT_EQ(std::string(std::getenv("QT_XCB_NO_MITSHM")), "1");
    EXPECT_EQ(std::string(std::getenv("QT_NO_GLIB")), "");
}
