// The banner procedures of the main window: the settings it keeps, the
// component object it holds (AdDownloader), and the start-up that shows the
// local banner, reads flashcfg.ini, runs the download and shows its banner.
// Nothing here reports a failure: the ad machinery fails quietly.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/ref.h"
#include "player/banner/ad_config.h"

#include <functional>
#include <memory>
#include <string>

namespace com {
class IDispatch;
}

namespace tunavo {

class BannerControl;

struct AdBannerSeams {
    // Lets pending window events run once; by default the application's event loop.
    std::function<void()> DoEvents;
    // Creates the object and asks it for IKwFile; by default createAdDownloader.
    std::function<com::HRESULT(com::IDispatch**)> CreateObject;
};

class AdBanner {
  public:
    // programFolder: where flashcfg.ini and locflash.swf lie, and advflash.swf
    // too unless the folder is read-only (see WritableFolder).
    AdBanner(std::unique_ptr<BannerControl> control, std::string programFolder,
             AdBannerSeams seams = {});
    ~AdBanner(); // releases AdDownloader
    AdBanner(const AdBanner&) = delete;
    AdBanner& operator=(const AdBanner&) = delete;

    // Stop, events, unload, events, load path, Play; the first failing call ends it.
    void LoadBanner(const std::string& path);
    void ReadAdConfig();
    // Creates and runs the component, then shows the downloaded banner; on any
    // failure the local banner again.
    void StartAdDownload();
    // The load's banner steps: local banner, settings, download.
    void startup();
    // Drops the component's object; its workers run on without being waited for.
    void Unload();

    std::string localBanner() const { return folder_ + "/locflash.swf"; }
    std::string downloadedBanner() const { return writableFolder_ + "/advflash.swf"; }
    const AdSettings& settings() const { return settings_; }
    com::IDispatch* AdDownloader() const { return adDownloader_.get(); }

  private:
    std::unique_ptr<BannerControl> control_;
    std::string folder_;
    std::string writableFolder_;
    AdBannerSeams seams_;
    AdSettings settings_;
    com::Ref<com::IDispatch> adDownloader_;
};

} // namespace tunavo
