#include "platform/flash/flash_control.h"

#include "platform/flash/frame_cache.h"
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
    setMouseTracking(true);
}

FlashControl::~FlashControl() = default;

void FlashControl::Stop() {
    playing_ = false;
    if (player_)
        player_->stop();
    updateTimer();
}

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
        if (movie)
            install(movie);
        emit movieLoaded(movie != nullptr);
    });
    watcher->setFuture(
        QtConcurrent::run([file = path.toStdString()] { return swf::loadMovieFile(file); }));
}

void FlashControl::install(const std::shared_ptr<const swf::Movie>& movie) {
    player_ = std::make_unique<swf::Player>(movie);
    renderer_ = std::make_unique<swf::Renderer>(movie);
    frames_ = std::make_unique<swf::FrameCache>();
    shown_.reset();
    // Each frame fills the strip: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    player_->setLoop(loop_);
    player_->onGetUrl = [this](const std::string& url, const std::string&) { followUrl(url); };
    if (!playing_)
        player_->stop();
    updateTimer();
    update();
}

void FlashControl::unload() {
    timer_->stop();
    hover_ = nullptr;
    pressed_ = false;
    player_.reset();
    renderer_.reset();
    frames_.reset();
    shown_.reset();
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
    const double rate = std::clamp(player_->movie().frameRate, 1.0, 120.0);
    timer_->start(static_cast<int>(std::lround(1000.0 / rate)));
}

void FlashControl::tick() {
    if (!player_)
        return;
    player_->tick();
    if (!player_->playing() && !loop_ && player_->currentFrame() + 1 >= player_->frameCount())
        playing_ = false;
    if (!playing_ || !player_->animating())
        timer_->stop();
    // Only frames that change something are looked at again.
    if (player_->takeDirty())
        present();
}

std::shared_ptr<const swf::CachedFrame> FlashControl::currentImage() {
    // The button under the pointer is drawn in its own state, so it is part of the key.
    const auto hovered = reinterpret_cast<std::uintptr_t>(hover_);
    std::string state(reinterpret_cast<const char*>(&hovered), sizeof hovered);
    state.push_back(pressed_ ? 'd' : 'u');
    return frames_->frame(*renderer_, *player_, size(), devicePixelRatioF(), highQuality_, state);
}

void FlashControl::present() {
    if (!player_ || size().isEmpty())
        return;
    auto frame = currentImage();
    if (frame == shown_)
        return; // the same picture: nothing to send
    const QRegion changed = shown_ ? frames_->changed(*shown_, *frame) : QRegion(rect());
    shown_ = std::move(frame);
    if (!changed.isEmpty())
        repaint(changed); // now: a posted update would cost the loop a second wake-up
}

bool FlashControl::ticking() const {
    return timer_->isActive();
}

size_t FlashControl::framesDrawn() const {
    return frames_ ? frames_->draws() : 0;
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
    if (!playing_)
        player_->stop();
    updateTimer();
    present();
}

void FlashControl::paintEvent(QPaintEvent* event) {
    if (!player_)
        return; // the empty strip
    if (!shown_ || shown_->image.size() != size() * devicePixelRatioF())
        shown_ = currentImage();
    player_->takeDirty();
    QPainter painter(this);
    const qreal ratio = shown_->image.devicePixelRatio();
    for (const QRect& r : event->region())
        painter.drawImage(
            r, shown_->image,
            QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

void FlashControl::resizeEvent(QResizeEvent*) {
    shown_.reset(); // drawn again at the new size on the next paint
}

void FlashControl::showEvent(QShowEvent*) {
    hidden_ = false;
    updateTimer();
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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void FlashControl::followUrl(const std::string& url) {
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

const swf::Renderer::HitArea* FlashControl::hitAt(const QPointF& pos) const {
    return shown_ ? swf::hitAt(shown_->hits, pos) : nullptr;
}

void FlashControl::hoverAt(const QPointF& pos, bool pressed) {
    if (!player_)
        return;
    const auto* hit = hitAt(pos);
    const swf::Button* button = hit ? hit->button : nullptr;
    pressed = pressed && button;
    if (button == hover_ && pressed == pressed_)
        return;
    hover_ = button;
    pressed_ = pressed;
    button ? setCursor(Qt::PointingHandCursor) : unsetCursor();
    renderer_->setHover(button, pressed);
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
    if (const auto* hit = hitAt(event->position())) {
        player_->click(*hit->actions);
        updateTimer();
        if (player_->takeDirty())
            present();
    }
}

void FlashControl::mouseMoveEvent(QMouseEvent* event) {
    hoverAt(event->position(), event->buttons() & Qt::LeftButton);
}

void FlashControl::leaveEvent(QEvent*) {
    hover_ = nullptr;
    pressed_ = false;
    if (renderer_)
        renderer_->setHover(nullptr, false);
    unsetCursor();
    present();
}

} // namespace flash
