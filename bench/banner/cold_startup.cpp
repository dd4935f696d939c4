// One cold run of the window's banner steps in a fresh process: the local
// banner loaded into the real SWF control, flashcfg.ini read, the component
// created (its library loaded for the first time), driven and run. Prints the
// microseconds of each step: "load <us> config <us> download <us>".
//
//   bench_banner_cold_startup PROGRAM_FOLDER
//
// Uses the registry that TUNAVO_REGISTRY names; run_bench.sh sets one up.
#include "platform/flash/flash_control.h"
#include "player/banner/ad_banner.h"
#include "player/banner/flash_banner_control.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

namespace {

long long Since(std::chrono::steady_clock::time_point& t) {
    const auto now = std::chrono::steady_clock::now();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - t).count();
    t = now;
    return us;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_banner_cold_startup PROGRAM_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    flash::FlashControl control;
    control.resize(337, 44);
    control.show();
    tunavo::AdBanner banner(std::make_unique<tunavo::FlashBannerControl>(&control), argv[1]);

    auto t = std::chrono::steady_clock::now();
    banner.LoadBanner(banner.localBanner());
    const long long load = Since(t);
    banner.ReadAdConfig();
    const long long config = Since(t);
    banner.StartAdDownload();
    const long long download = Since(t);
    std::printf("load %lld config %lld download %lld created %d\n", load, config, download,
                banner.AdDownloader() != nullptr);
    return 0;
}
