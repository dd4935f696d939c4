#include "platform/flash/frame_worker.h"

#include "platform/flash/frame_cache.h"
#include "platform/flash/player.h"
#include "platform/flash/renderer.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace flash {

namespace {

// Past this many, dropped frames are forgotten; one that comes back is tried again.
constexpr size_t kMaxDroppedKept = 4096;

// The worker yields to the window's thread: a movie drawing up to its budget
// on a loaded machine must not take the cores the window needs.
constexpr int kNiceStep = 5;

void yieldToTheWindow() {
    const auto self = static_cast<id_t>(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self);
    if (nice == -1 && errno != 0)
        return;
    ::setpriority(PRIO_PROCESS, self, std::min(19, nice + kNiceStep));
}

} // namespace

FrameWorker::FrameWorker(std::shared_ptr<const swf::Movie> movie, Deliver deliver)
    : movie_(std::move(movie)), deliver_(std::move(deliver)),
      renderer_(std::make_unique<swf::Renderer>(movie_)),
      frames_(std::make_unique<swf::FrameCache>()) {
    renderer_->setCancelFlag(&cancel_);
    thread_ = std::thread([this] { run(); });
}

FrameWorker::~FrameWorker() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        cancel_ = true;
        next_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void FrameWorker::request(Request request) {
    std::optional<Request> replaced;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A frame at a size or quality no longer wanted is of no use to finish.
        if (busy_ && (request.size != busySize_ || request.ratio != busyRatio_ ||
                      request.antialias != busyAntialias_))
            cancel_ = true;
        replaced = std::move(next_);
        next_ = std::move(request);
    }
    wake_.notify_one();
}

void FrameWorker::run() {
    yieldToTheWindow();
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return quit_ || next_; });
        if (quit_)
            return;
        Request request = std::move(*next_);
        next_.reset();
        busy_ = true;
        busySize_ = request.size;
        busyRatio_ = request.ratio;
        busyAntialias_ = request.antialias;
        cancel_ = false;
        hold.unlock();
        std::optional<Result> result = prepare(request);
        request.player.reset();
        request.shown.reset();
        if (result && !cancel_)
            deliver_(std::move(*result));
        hold.lock();
        busy_ = false;
    }
}

std::optional<FrameWorker::Result> FrameWorker::prepare(Request& request) {
    renderer_->setHover(request.hover, request.pressed);
    const size_t drawsBefore = frames_->draws(), keptBefore = frames_->frames();
    auto frame = frames_->frame(*renderer_, *request.player, request.size, request.ratio,
                                request.antialias, request.state);
    if (cancel_) {
        frames_->clear(); // it may hold the unfinished frame
        return std::nullopt;
    }
    Result result;
    result.id = request.id;
    result.key = std::move(request.key); // long for a display of many objects
    result.epoch = request.epoch;
    result.draws = frames_->draws();
    const bool drawnNow = result.draws != drawsBefore;
    result.kept = !drawnNow || frames_->frames() != keptBefore;
    if (drawnNow && renderer_->dropped()) {
        if (dropped_.size() >= kMaxDroppedKept)
            dropped_.clear();
        dropped_.insert(frame->serial);
    }
    if (dropped_.count(frame->serial))
        return result;
    if (request.shown) {
        result.after = request.shown->serial;
        if (frame != request.shown)
            result.changed = frames_->changed(*request.shown, *frame);
    } else {
        result.changed = QRegion(QRect(QPoint(0, 0), request.size));
    }
    result.frame = std::move(frame);
    return result;
}

} // namespace flash
