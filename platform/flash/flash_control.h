// The banner strip: our own player for SWF banner movies, with the three
// operations the main window calls (Stop, Movie put, Play) and the settings it
// is laid out with: plays on load, loops, high quality, shows all of the movie
// centred with its aspect kept, and a context menu.
#pragma once

#include "platform/flash/renderer.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QTimer;

namespace swf {
struct Button;
struct CachedFrame;
class FrameCache;
class Player;
struct Movie;
} // namespace swf

namespace flash {

class FlashControl : public QWidget {
    Q_OBJECT

  public:
    explicit FlashControl(QWidget* parent = nullptr);
    ~FlashControl() override;

    // Stop, Movie and Play keep the names of the control the window was
    // designed for: they are its contract.
    void Stop();
    // Loads the movie named by `path` off the window thread; an empty path
    // unloads. A missing file or one that is no movie leaves the strip empty.
    void setMovie(const QString& path);
    QString Movie() const { return path_; }
    void Play();

    bool isPlaying() const { return playing_; }
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool highQuality() const { return highQuality_; }
    void setHighQuality(bool high);
    void rewind();
    bool hasMovie() const { return player_ != nullptr; }
    int currentFrame() const; // 0-based; -1 without a movie
    // A window that others cover whole shows nothing of the strip either; the
    // windowing system's notices say when (Qt has none for it).
    void setCovered(bool covered);
    // Whether the frame timer runs: only while something can move and the strip shows.
    bool ticking() const;
    // How many frames were drawn since the movie was loaded; the rest came from the cache.
    size_t framesDrawn() const;

    // Opens an address a click on a button asked for; http and https only ever
    // reach it. Tests replace it; by default it is the user's browser.
    std::function<void(const QUrl&)> openUrl;

    // The context menu as shown on a right click; the caller owns it.
    QMenu* createContextMenu();

  signals:
    // A load started by setMovie has ended; `ok` is false when the strip stays empty.
    void movieLoaded(bool ok);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void install(const std::shared_ptr<const swf::Movie>& movie);
    void unload();
    void tick();
    void updateTimer();
    void followUrl(const std::string& url);
    void hoverAt(const QPointF& pos, bool pressed);
    const swf::Renderer::HitArea* hitAt(const QPointF& pos) const;
    // Brings the frame the player is on to the screen: from the cache where it
    // was drawn before, and only the part that differs from what shows.
    void present();
    std::shared_ptr<const swf::CachedFrame> currentImage();

    QString path_;
    bool playing_ = true; // plays on load
    bool loop_ = true;
    bool highQuality_ = true;
    quint64 generation_ = 0; // the load whose result is still wanted
    QTimer* timer_ = nullptr;
    std::unique_ptr<swf::Player> player_;
    std::unique_ptr<swf::Renderer> renderer_;
    std::unique_ptr<swf::FrameCache> frames_;
    std::shared_ptr<const swf::CachedFrame> shown_; // what the strip shows now
    bool hidden_ = false;                           // hidden, or its window minimised
    bool covered_ = false;                          // its window covered by others
    const swf::Button* hover_ = nullptr;            // the button under the pointer
    bool pressed_ = false;
};

} // namespace flash
