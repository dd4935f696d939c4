// frmMain: the player's one window. It lays out the controls, keeps the
// captions that are the player's storage, and forwards its events to the
// player's logic.
#pragma once

#include "player/main/logic/buttons.h"
#include "player/main/logic/main_view.h"
#include "player/main/logic/player.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;

namespace tunavo {

class AdBanner;
class CaptionBar;
class CaptionFit;
class ClientSurface;
class ImageButton;
class PlaylistView;
class ProgressBar;

class frmMain final : public QWidget, public MainView {
  public:
    explicit frmMain(PlayerSeams seams, QWidget* parent = nullptr);
    ~frmMain() override;

    // Open runs this to show the file browser modally.
    void setBrowserSeam(std::function<void()> showBrowser) {
        showBrowser_ = std::move(showBrowser);
    }
    // Puts the banner control where the placeholder strip sits; the window owns it.
    void setBannerControl(QWidget* banner);
    // The banner steps of the load; they run right after the first frame.
    void setAdBanner(std::unique_ptr<AdBanner> banner);
    AdBanner* adBanner() { return adBanner_.get(); }

    Player& logic() { return *player_; }
    PlaylistView& lstFiles() { return *files_; }
    ProgressBar& progressBar() { return *bar_; }
    ImageButton& imgControl(int index) { return *buttons_.at(index); }
    QLabel& label(Label which) { return *labels_.at(static_cast<int>(which)); }
    QWidget& swfCtrl() { return *banner_; }
    QWidget& clientArea();
    CaptionBar& captionBar() { return *captionBar_; }
    const QTimer& Timer1() const { return timer1_; }
    Rgb VolumeInd(int index) const;

    // MainView
    std::string Caption(Label label) const override;
    void setCaption(Label label, const std::string& text) override;
    Rgb commandLight(int index) const override;
    void setCommandLight(int index, Rgb colour) override;
    void setVolumeInd(int index, Rgb colour) override;
    void clearProgressBar() override;
    void drawProgressStroke(int endTwips) override;
    void setHourglass(bool on) override;
    void setTimer1(bool on) override;
    void focusPlaylist() override;
    void showBrowser() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void Form_Load();

    CaptionBar* captionBar_ = nullptr;
    ClientSurface* client_ = nullptr;
    PlaylistView* files_ = nullptr;
    ProgressBar* bar_ = nullptr;
    QWidget* banner_ = nullptr;
    std::array<ImageButton*, button::kCount> buttons_{};
    std::array<QLabel*, 8> labels_{};
    std::unique_ptr<CaptionFit> fit_; // for the auto-sized captions, which share one font
    QTimer timer1_;
    std::function<void()> showBrowser_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<AdBanner> adBanner_;
    QTimer bannerStart_; // single shot, no delay: starts the banner after the first frame
    bool bannerStarted_ = false;
    bool centred_ = false;
};

} // namespace tunavo
