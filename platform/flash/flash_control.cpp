#include "platform/flash/flash_control.h"

#include "platform/flash/parser.h"
#include "platform/flash/player.h"
#include "platform/flash/renderer.h"
#include "platform/trace.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFutureWatcher>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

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

void FlashControl::install(std::shared_ptr<const swf::Movie> movie) {
    player_ = std::make_unique<swf::Player>(movie);
    renderer_ = std::make_unique<swf::Renderer>(movie);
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
    unsetCursor();
    update();
}

void FlashControl::updateTimer() {
    if (!player_ || !playing_) {
        timer_->stop();
        return;
    }
    const double rate = std::clamp(player_->movie().frameRate, 1.0, 120.0);
    timer_->start(static_cast<int>(std::lround(1000.0 / rate)));
}

void FlashControl::tick() {
    if (!player_)
        return;
    player_->tick();
    if (!player_->playing() && !loop_ && player_->currentFrame() + 1 >= player_->frameCount()) {
        playing_ = false;
        timer_->stop();
    }
    // Only frames that change something are drawn again.
    if (player_->takeDirty())
        update();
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
    update();
}

void FlashControl::rewind() {
    if (!player_)
        return;
    player_->rewind();
    if (!playing_)
        player_->stop();
    update();
}

void FlashControl::paintEvent(QPaintEvent*) {
    if (!player_)
        return; // the empty strip
    QPainter painter(this);
    renderer_->render(*player_, painter, rect(), highQuality_);
    player_->takeDirty();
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
    QAction* low = quality->addAction(tr("Low"));
    QAction* high = quality->addAction(tr("High"));
    for (QAction* a : {low, high}) {
        a->setCheckable(true);
        group->addAction(a);
    }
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

void FlashControl::hoverAt(const QPointF& pos, bool pressed) {
    if (!player_)
        return;
    const swf::Button* button = renderer_->buttonAt(pos);
    pressed = pressed && button;
    if (button == hover_ && pressed == pressed_)
        return;
    hover_ = button;
    pressed_ = pressed;
    button ? setCursor(Qt::PointingHandCursor) : unsetCursor();
    renderer_->setHover(button, pressed);
    update();
}

void FlashControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        hoverAt(event->position(), true);
}

void FlashControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !player_)
        return;
    hoverAt(event->position(), false);
    if (const auto* actions = renderer_->actionsAt(event->position())) {
        player_->click(*actions);
        updateTimer();
        if (player_->takeDirty())
            update();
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
    update();
}
