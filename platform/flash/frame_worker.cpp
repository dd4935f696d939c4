#include "platform/flash/frame_worker.h"

#include "platform/flash/frame_cache.h"
#include "platform/flash/player.h"
#include "platform/flash/renderer.h"

#include <string>

namespace flash {

namespace {

// Past this many, dropped frames are forgotten; one that comes back is tried again.
constexpr size_t kMaxDroppedKept = 4096;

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
        if (result && !cancel_)
            deliver_(std::move(*result));
        hold.lock();
        busy_ = false;
    }
}

std::optional<FrameWorker::Result> FrameWorker::prepare(const Request& request) {
    renderer_->setHover(request.hover, request.pressed);
    // The button under the pointer is drawn in its own state, so it is part of the key.
    const auto hovered = reinterpret_cast<std::uintptr_t>(request.hover);
    std::string state(reinterpret_cast<const char*>(&hovered), sizeof hovered);
    state.push_back(request.pressed ? 'd' : 'u');
    const size_t drawsBefore = frames_->draws();
    auto frame = frames_->frame(*renderer_, *request.player, request.size, request.ratio,
                                request.antialias, state);
    if (cancel_) {
        frames_->clear(); // it may hold the unfinished frame
        return std::nullopt;
    }
    if (frames_->draws() != drawsBefore && renderer_->dropped()) {
        if (dropped_.size() >= kMaxDroppedKept)
            dropped_.clear();
        dropped_.insert(frame->serial);
    }
    Result result;
    result.id = request.id;
    result.draws = frames_->draws();
    if (dropped_.count(frame->serial))
        return result;
    if (delivered_) {
        result.after = delivered_->serial;
        if (frame != delivered_)
            result.changed = frames_->changed(*delivered_, *frame);
    } else {
        result.changed = QRegion(QRect(QPoint(0, 0), request.size));
    }
    result.frame = frame;
    delivered_ = std::move(frame);
    return result;
}

} // namespace flash
