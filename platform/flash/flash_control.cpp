/*
 * Runs a movie's timeline on the window's thread and shows the last picture finished for it.
 * setMovie loads on a pool thread and ends in install, which makes the player and its worker;
 * ticks, clicks, hover and settings then lead to present. There a display already known goes
 * straight to showFrame, while a new one is sent to the worker, whose answer returns through
 * framePrepared to receive. generation_ tells answers for an earlier load apart, and requested_
 * against answered_ tells whether a picture is still due.
 */
#include "platform/flash/flash_control.h"

#include "platform/flash/frame_cache.h"
#include "platform/flash/known_frames.h"
#include "platform/flash/parser.h"
#include "platform/flash/player.h"
#include "platform/flash/renderer.h"
#include "platform/trace.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFutureWatcher>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace flash {

FlashControl::FlashControl(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    connect(timer_, &QTimer::timeout, this, &FlashControl::tick);
    // The worker's thread hands its frames over through the window's event loop.
    connect(
        this, &FlashControl::framePrepared, this,
        [this](quint64 generation, const FrameWorker::Result& result) {
            // A result may still sit in the event queue when its movie is unloaded; setMovie has
            // raised generation_ by then, so it is dropped here.
            if (generation == generation_)
                receive(result);
        },
        Qt::QueuedConnection);
    // Without tracking, Qt reports moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

// Defined here because the header only declares swf::Player, and unique_ptr needs the whole type
// to delete it.
FlashControl::~FlashControl() = default;

void FlashControl::Stop() {
    playing_ = false;
    if (player_)
        player_->stop();
    updateTimer();
}

// playing_ is recorded even without a player, so a Stop or Play during a load takes effect once
// install reads it.
void FlashControl::Play() {
    playing_ = true;
    if (player_) {
        // A movie that ran to its end without looping starts over.
        if (!player_->playing() && !loop_ && player_->currentFrame() + 1 >= player_->frameCount())
            player_->rewind();
        player_->play();
    }
    updateTimer();
}

void FlashControl::setMovie(const QString& path) {
    unload();
    path_ = path;
    playing_ = true;
    // Raised before the empty path is looked at, so that an unload also supersedes a load still
    // running.
    const quint64 generation = ++generation_;
    if (path.isEmpty())
        return;
    TRACE("flash", "loading %s", path.toUtf8().constData());
    auto* watcher = new QFutureWatcher<std::shared_ptr<const swf::Movie>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != generation_)
            return; // a later Movie put or an unload superseded this one
        auto movie = watcher->result();
        if (movie) {
            install(movie);
            // install has asked for the first picture by now. If there was nothing to ask for, as
            // with a strip of no size, the load is reported at once.
            if (framePending()) {
                announce_ = true; // once the first picture is there
                return;
            }
        }
        emit movieLoaded(movie != nullptr);
    });
    watcher->setFuture(
        QtConcurrent::run([file = path.toStdString()] { return swf::loadMovieFile(file); }));
}

void FlashControl::install(const std::shared_ptr<const swf::Movie>& movie) {
    player_ = std::make_unique<swf::Player>(movie);
    // Copied for the callback, which runs on the worker's thread and must name the load it was
    // made for, not whichever is current later.
    const quint64 generation = generation_;
    worker_ = std::make_unique<FrameWorker>(
        movie, [this, generation](FrameWorker::Result r) { emit framePrepared(generation, r); });
    shown_.reset();
    // Each frame fills the strip: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    player_->setLoop(loop_);
    player_->onGetUrl = [this](const std::string& url, const std::string&) { followUrl(url); };
    if (!playing_)
        player_->stop();
    updateTimer();
    present();
    update();
}

// Back to the empty strip. hover_ is a bare pointer to a button of the movie, so it is cleared
// before the movie is let go. requested_ is not set back: ids keep rising from load to load, and
// making answered_ equal to it leaves nothing pending.
void FlashControl::unload() {
    timer_->stop();
    hover_ = nullptr;
    pressed_ = false;
    worker_.reset(); // stops at the next piece it would draw
    known_.forget();
    player_.reset();
    shown_.reset();
    answered_ = requested_;
    wanted_ = false;
    announce_ = false;
    draws_ = 0;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    unsetCursor();
    update();
}

void FlashControl::updateTimer() {
    // A still frame, a stopped movie or a strip nobody sees need no ticks.
    if (!player_ || !playing_ || hidden_ || covered_ || !player_->animating()) {
        timer_->stop();
        return;
    }
    if (timer_->isActive())
        return; // keep the beat it has
    // The clamp keeps the division sound and the interval between 8 and 1000 ms: 12 frames a
    // second give 83 ms, a rate of 0 gives 1000.
    const double rate = std::clamp(player_->movie().frameRate, 1.0, 120.0);
    timer_->start(static_cast<int>(std::lround(1000.0 / rate)));
}

void FlashControl::tick() {
    if (!player_)
        return;
    player_->tick();
    // Reaching the last frame of a movie that does not loop counts as a Stop, so isPlaying and the
    // menu's tick follow.
    if (!player_->playing() && !loop_ && player_->currentFrame() + 1 >= player_->frameCount())
        playing_ = false;
    if (!playing_ || !player_->animating())
        timer_->stop();
    // Only frames that change something are looked at again.
    if (player_->takeDirty())
        present();
}

// The one way to a new picture: each change of display, size or quality ends here. At most one
// request per epoch is out at a time; changes in the meantime just set wanted_, and receive calls
// back here to catch up with the latest.
bool FlashControl::present() {
    if (!player_ || !worker_ || size().isEmpty())
        return false;
    player_->takeDirty();
    known_.setPicture(size(), devicePixelRatioF(), highQuality_);
    const std::string& key = known_.keyOf(*player_, hover_, pressed_);
    if (const auto* frame = known_.find(key)) {
        // With request 7 out and 6 answered, this sets answered_ to 7; when picture 7 arrives,
        // receive remembers it but does not show it over this newer one.
        answered_ = requested_; // what was asked for before is no longer wanted
        wanted_ = false;
        showFrame(*frame, nullptr, 0);
        announceIfSettled();
        return true;
    }
    // While the worker draws a picture of this size, the display is looked at
    // again once it is done, not copied for each tick in between.
    if (requested_ != answered_ && sentEpoch_ == known_.epoch()) {
        wanted_ = true;
        return true;
    }
    wanted_ = false;
    sentEpoch_ = known_.epoch();
    FrameWorker::Request request;
    // The worker draws from a snapshot, as the player here ticks on meanwhile.
    request.player = player_->snapshot();
    request.size = size();
    request.ratio = devicePixelRatioF();
    request.antialias = highQuality_;
    request.hover = hover_;
    request.pressed = pressed_;
    request.state = KnownFrames::state(hover_, pressed_);
    request.shown = shown_;
    request.id = ++requested_;
    request.key = key;
    request.epoch = known_.epoch();
    worker_->request(std::move(request));
    return true;
}

// What the worker learned is stored before the id is checked, so a picture that comes too late to
// be shown can still spare a drawing later.
void FlashControl::receive(const FrameWorker::Result& result) {
    draws_ = result.draws;
    if (result.kept)
        known_.remember(result.epoch, result.key, result.frame);
    if (result.frame && result.after)
        known_.rememberChange(result.epoch, result.after, result.frame->serial, result.changed);
    if (result.id <= answered_)
        return; // a frame shown since has taken its place
    answered_ = result.id;
    showFrame(result.frame, &result.changed, result.after);
    // The display moved on during the drawing: look at it again, which may find it known or send
    // the next request.
    if (wanted_ && requested_ == answered_)
        present();
    announceIfSettled();
}

void FlashControl::announceIfSettled() {
    if (announce_ && !framePending()) {
        announce_ = false;
        emit movieLoaded(true);
    }
}

void FlashControl::showFrame(const std::shared_ptr<const swf::CachedFrame>& frame,
                             const QRegion* changed, uint64_t after) {
    // A dropped frame leaves the last one on show.
    if (!frame || frame == shown_)
        return;
    if (shown_ && !changed)
        changed = known_.changed(shown_->serial, frame->serial);
    // A changed region holds only against the frame it was worked out from. If it was made after
    // serial 5 and serial 7 shows now, the whole strip is repainted; 0 stands for a region that
    // fits whatever shows.
    const bool follows = shown_ && changed && (after == 0 || after == shown_->serial);
    shown_ = frame;
    // Now: a posted update would cost the loop another wake-up.
    if (!follows)
        repaint();
    else if (!changed->isEmpty())
        repaint(*changed);
}

bool FlashControl::ticking() const {
    return timer_->isActive();
}

int FlashControl::currentFrame() const {
    return player_ ? static_cast<int>(player_->currentFrame()) : -1;
}

void FlashControl::setLoop(bool loop) {
    loop_ = loop;
    if (player_)
        player_->setLoop(loop);
}

void FlashControl::setHighQuality(bool high) {
    highQuality_ = high;
    present();
}

void FlashControl::rewind() {
    if (!player_)
        return;
    player_->rewind();
    // A stopped strip goes to the start but does not run on from there.
    if (!playing_)
        player_->stop();
    updateTimer();
    present();
}

void FlashControl::paintEvent(QPaintEvent* event) {
    if (!player_)
        return; // the empty strip
    QPainter painter(this);
    if (!shown_) {
        // Until the first picture is there, the movie's background.
        const swf::Rgba bg = player_->movie().background;
        painter.fillRect(event->rect(), QColor(bg.r, bg.g, bg.b));
        return;
    }
    // The image is addressed in device pixels, the region in logical ones: at ratio 2, a rectangle
    // at x 10 and 20 wide is read from x 20, 40 wide.
    const qreal ratio = shown_->image.devicePixelRatio();
    for (const QRect& r : event->region())
        painter.drawImage(
            r, shown_->image,
            QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

void FlashControl::resizeEvent(QResizeEvent*) {
    shown_.reset(); // its buttons are no longer where it shows them
    present();
}

void FlashControl::showEvent(QShowEvent*) {
    hidden_ = false;
    updateTimer();
    // A picture on show or on its way needs no second request; this serves a movie that could not
    // ask for one before.
    if (!shown_ && !framePending())
        present();
}

void FlashControl::hideEvent(QHideEvent*) {
    // Also sent when the window is minimised.
    hidden_ = true;
    updateTimer();
}

void FlashControl::setCovered(bool covered) {
    covered_ = covered;
    updateTimer();
}

QMenu* FlashControl::createContextMenu() {
    auto* menu = new QMenu(this);
    QAction* play = menu->addAction(tr("Play"));
    play->setCheckable(true);
    play->setChecked(playing_);
    play->setEnabled(player_ != nullptr);
    // triggered comes from the user's choice and not from setChecked, so setting the ticks above
    // calls neither Play nor Stop.
    connect(play, &QAction::triggered, this, [this](bool on) { on ? Play() : Stop(); });
    QAction* loop = menu->addAction(tr("Loop"));
    loop->setCheckable(true);
    loop->setChecked(loop_);
    connect(loop, &QAction::triggered, this, &FlashControl::setLoop);
    menu->addSeparator();
    QAction* rewindAction = menu->addAction(tr("Rewind"));
    rewindAction->setEnabled(player_ != nullptr);
    connect(rewindAction, &QAction::triggered, this, &FlashControl::rewind);
    menu->addSeparator();
    QMenu* quality = menu->addMenu(tr("Quality"));
    // An action group is exclusive by default: ticking one quality clears the other.
    auto* group = new QActionGroup(quality);
    QAction* low = group->addAction(quality->addAction(tr("Low")));
    QAction* high = group->addAction(quality->addAction(tr("High")));
    for (QAction* a : {low, high})
        a->setCheckable(true);
    (highQuality_ ? high : low)->setChecked(true);
    connect(low, &QAction::triggered, this, [this] { setHighQuality(false); });
    connect(high, &QAction::triggered, this, [this] { setHighQuality(true); });
    return menu;
}

void FlashControl::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void FlashControl::followUrl(const std::string& url) {
    // An address without a scheme, such as page.html, is ignored like one with another scheme,
    // such as mailto.
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    // A banner may send the user to a web page and nowhere else.
    if (!u.isValid() || (scheme != "http" && scheme != "https") || u.host().isEmpty()) {
        TRACE("flash", "ignored address %s", url.c_str());
        return;
    }
    if (openUrl)
        openUrl(u);
}

// Looks in the picture on show, not at the player's present frame, so that a click meets the
// button the user sees.
const swf::Renderer::HitArea* FlashControl::hitAt(const QPointF& pos) const {
    return shown_ ? swf::hitAt(shown_->hits, pos) : nullptr;
}

void FlashControl::hoverAt(const QPointF& pos, bool pressed) {
    if (!player_)
        return;
    const auto* hit = hitAt(pos);
    const swf::Button* button = hit ? hit->button : nullptr;
    // A press beside the buttons counts as none, so it changes nothing and asks for no picture.
    pressed = pressed && button;
    if (button == hover_ && pressed == pressed_)
        return;
    hover_ = button;
    pressed_ = pressed;
    button ? setCursor(Qt::PointingHandCursor) : unsetCursor();
    present();
}

void FlashControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        hoverAt(event->position(), true);
}

void FlashControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !player_)
        return;
    hoverAt(event->position(), false);
    // Looked up after hoverAt, not before: hoverAt may put another frame on show, and the hit
    // points into the shown frame's list.
    if (const auto* hit = hitAt(event->position())) {
        player_->click(*hit->actions);
        // The button's actions may have changed whether the player animates.
        updateTimer();
        if (player_->takeDirty())
            present();
    }
}

void FlashControl::mouseMoveEvent(QMouseEvent* event) {
    // Dragging with the left button held shows a button as pressed when the pointer comes over it.
    hoverAt(event->position(), event->buttons() & Qt::LeftButton);
}

void FlashControl::leaveEvent(QEvent*) {
    hover_ = nullptr;
    pressed_ = false;
    unsetCursor();
    present();
}

} // namespace flash
