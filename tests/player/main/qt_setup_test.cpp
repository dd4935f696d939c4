// The player's own Qt choices never override one the user made.
#include "player/main/window/qt_setup.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
// The variable's value, or "(unset)": an unset one must fail the comparison, not crash.
std::string valueOf(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}
} // namespace

TEST(QtSetup, SetsOnlyWhatTheUserLeftUnset) {
    EnvVar mitshm("QT_XCB_NO_MITSHM", "0");
    EnvVar glib("QT_NO_GLIB", nullptr);
    tunavo::prepareQt();
    EXPECT_EQ(valueOf("QT_XCB_NO_MITSHM"), "0");
    EXPECT_EQ(valueOf("QT_NO_GLIB"), "1");
}

TEST(QtSetup, AnEmptyValueIsTheUsersToo) {
    EnvVar mitshm("QT_XCB_NO_MITSHM", nullptr);
    EnvVar glib("QT_NO_GLIB", "");
    tunavo::prepareQt();
    EXPECT_EQ(valueOf("QT_XCB_NO_MITSHM"), "1");
    EXPECT_EQ(valueOf("QT_NO_GLIB"), "");
}
