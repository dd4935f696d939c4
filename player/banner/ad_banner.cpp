/*
 * Runs the banner strip through the control and keeps the download object alive. startup() shows
 * the local banner, fills the settings, then drives the download with them; its result picks the
 * next movie. A settings file that cannot be read does not stop the download.
 */
#include "player/banner/ad_banner.h"

#include "platform/com/interfaces.h"
#include "platform/trace.h"
#include "player/banner/ad_download.h"
#include "player/banner/banner_control.h"
#include "player/banner/writable_folder.h"

#include <QCoreApplication>

namespace tunavo {

// folder_ is declared before writableFolder_, so it is already set when WritableFolder reads it.
AdBanner::AdBanner(std::unique_ptr<BannerControl> control, std::string programFolder,
                   AdBannerSeams seams)
    : control_(std::move(control)), folder_(std::move(programFolder)),
      writableFolder_(WritableFolder(folder_)), seams_(std::move(seams)) {
    if (!seams_.DoEvents)
        seams_.DoEvents = [] {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        };
    if (!seams_.CreateObject)
        seams_.CreateObject = createAdDownloader;
}

AdBanner::~AdBanner() {
    Unload();
}

void AdBanner::LoadBanner(const std::string& path) {
    TRACE("banner", "%s", path.c_str());
    if (!control_ || !control_->Stop())
        return;
    seams_.DoEvents();
    if (!control_->putMovie(std::string()))
        return;
    seams_.DoEvents();
    if (!control_->putMovie(path))
        return;
    control_->Play();
}

void AdBanner::ReadAdConfig() {
    // The qualified name reaches the free function; unqualified it would find this method again.
    tunavo::ReadAdConfig(folder_, settings_);
}

void AdBanner::StartAdDownload() {
    com::Ref<com::IDispatch> created;
    com::HRESULT hr = seams_.CreateObject(created.put());
    // Success without an object counts as a failure, so the dereference below never meets null.
    if (com::SUCCEEDED(hr) && !created)
        hr = com::E_POINTER;
    if (com::SUCCEEDED(hr)) {
        // A new object takes the place of one from an earlier call.
        adDownloader_ = std::move(created);
        hr = driveAdDownloader(*adDownloader_, settings_, downloadedBanner());
    }
    TRACE("banner", "download: 0x%08x", unsigned(hr));
    // A failed creation, property write or Run all end here with the local banner.
    LoadBanner(com::SUCCEEDED(hr) ? downloadedBanner() : localBanner());
}

void AdBanner::startup() {
    LoadBanner(localBanner());
    ReadAdConfig();
    StartAdDownload();
}

void AdBanner::Unload() {
    adDownloader_.reset();
}

} // namespace tunavo
