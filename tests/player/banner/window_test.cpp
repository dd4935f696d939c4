// The real window, offscreen, with the real SWF control in its banner strip
// and the real component behind the banner steps of its load.
#include "platform/com/interfaces.h"
#include "platform/com/server_library.h"
#include "platform/flash/flash_control.h"
#include "player/banner/ad_banner.h"
#include "player/banner/flash_banner_control.h"
#include "tests/player/banner/config_file.h"
#include "tests/player/main/window_fixture.h"
#include "tests/support/server_registration.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace tunavo::testing {
namespace {

// The folder and registry of a test, made before the window and gone after it.
struct BannerFiles {
    TempDir dir;
    EnvVar registry{"TUNAVO_REGISTRY", (dir / "registry.reg").c_str()};
};

class BannerWindow : public BannerFiles, public WindowTest {
  protected:
    BannerWindow() : WindowTest({}, Show::kLater) {
        std::filesystem::copy_file(TUNAVO_ASSETS_DIR "/locflash.swf", dir / "locflash.swf");
        // Nobody listens on port 9 of the loopback: the worker gives up at once.
        writeConfigFile(dir / "flashcfg.ini", {"http://127.0.0.1:9/ads", "tunavo", "", "tunavo"});
    }

    void registerComponent() { ASSERT_TRUE(registerServerLibrary(BRELIX_LIBRARY)); }

    // Gives the window its banner as the program does, shows it and waits
    // until the banner steps have given the strip its last movie.
    void showAndWaitFor(const std::string& movie) {
        swf = new flash::FlashControl;
        window.setBannerControl(swf);
        window.setAdBanner(
            std::make_unique<AdBanner>(std::make_unique<FlashBannerControl>(swf), dir.path()));
        loads = std::make_unique<QSignalSpy>(swf, &flash::FlashControl::movieLoaded);
        showWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return swf->Movie().toStdString() == movie; }, 10000))
            << swf->Movie().toStdString();
    }

    flash::FlashControl* swf = nullptr;
    std::unique_ptr<QSignalSpy> loads;
};

TEST_F(BannerWindow, RegisteredComponentRunsAndTheStripIsGivenTheDownloadedBanner) {
    registerComponent();
    showAndWaitFor(dir / "advflash.swf");
    EXPECT_EQ(&window.swfCtrl(), swf);
    EXPECT_EQ(swf->parentWidget(), &window.clientArea());
    EXPECT_EQ(swf->geometry(), QRect(16, 374, 337, 44));
    EXPECT_TRUE(swf->isVisible());
    ASSERT_NE(window.adBanner(), nullptr);
    EXPECT_NE(window.adBanner()->AdDownloader(), nullptr);
    EXPECT_EQ(window.adBanner()->settings().AdHttpServer, "http://127.0.0.1:9/ads");
    // The missing file leaves the strip empty: no fallback of the player's own.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !loads->isEmpty() && !loads->last().at(0).toBool() && !swf->hasMovie(); },
        10000));

    window.close();
    EXPECT_EQ(window.adBanner()->AdDownloader(), nullptr);
}

TEST_F(BannerWindow, UnregisteredComponentShowsTheLocalBannerAndNoMessage) {
    showAndWaitFor(dir / "locflash.swf");
    EXPECT_EQ(window.adBanner()->AdDownloader(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return swf->hasMovie(); }, 10000));
    EXPECT_TRUE(swf->isPlaying());
    EXPECT_EQ(QApplication::topLevelWidgets(), QWidgetList{&window});
}

} // namespace
} // namespace tunavo::testing
