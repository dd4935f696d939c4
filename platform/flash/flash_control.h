// The banner strip: our own player for SWF banner movies, with the three
// operations the main window calls (Stop, Movie put, Play) and the settings it
// is laid out with: plays on load, loops, high quality, shows all of the movie
// centred with its aspect kept, and a context menu.
// The timeline runs here, on the window's thread; its frames are drawn on a
// thread of their own and the strip shows the last one finished, so that no
// movie can hold the window up.
#pragma once

#include "platform/flash/frame_worker.h"
#include "platform/flash/known_frames.h"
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
    // The load ends once its first frame is drawn, or dropped.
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
    size_t framesDrawn() const { return draws_; }
    // Whether the picture of what the movie shows now is still being
    // prepared; the strip shows the one before meanwhile.
    bool framePending() const { return requested_ != answered_ || wanted_; }

    // Opens an address a click on a button asked for; http and https only ever
    // reach it. Tests replace it; by default it is the user's browser.
    std::function<void(const QUrl&)> openUrl;

    // The context menu as shown on a right click; the caller owns it.
    QMenu* createContextMenu();

  signals:
    // A load started by setMovie has ended; `ok` is false when the strip stays empty.
    void movieLoaded(bool ok);
    // From the worker's thread: a picture for the load of `generation` is done.
    void framePrepared(quint64 generation, const flash::FrameWorker::Result& result);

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
    // Brings the frame the player is on to the screen: at once when it was
    // drawn before, else once the worker has drawn it. False when there is
    // nothing to draw.
    bool present();
    void receive(const FrameWorker::Result& result);
    // Puts `frame` on the strip, sending only the part that differs from what
    // shows where that is known: `changed`, from the frame of serial `after`
    // (0: from whatever shows).
    void showFrame(const std::shared_ptr<const swf::CachedFrame>& frame, const QRegion* changed,
                   uint64_t after);
    // Ends a load with its report once its first picture is there.
    void announceIfSettled();

    QString path_;
    bool playing_ = true; // plays on load
    bool loop_ = true;
    bool highQuality_ = true;
    quint64 generation_ = 0; // the load whose result is still wanted
    QTimer* timer_ = nullptr;
    std::unique_ptr<swf::Player> player_;
    std::unique_ptr<FrameWorker> worker_;
    KnownFrames known_;
    uint64_t requested_ = 0, answered_ = 0; // the last picture asked for, and answered
    uint64_t sentEpoch_ = 0;                // of known_, when the last picture was asked for
    bool wanted_ = false;                   // the display changed while the worker drew
    size_t draws_ = 0;
    bool announce_ = false;                         // movieLoaded waits for the first picture
    std::shared_ptr<const swf::CachedFrame> shown_; // what the strip shows now
    bool hidden_ = false;                           // hidden, or its window minimised
    bool covered_ = false;                          // its window covered by others
    const swf::Button* hover_ = nullptr;            // the button under the pointer
    bool pressed_ = false;
};

} // namespace flash
