// Prepares the banner's frames on a thread of its own, so that no movie can
// hold up the window: one frame at a time, each within the frame's budget.
// A request replaces the one still waiting, so a slow movie skips frames
// rather than queueing them; the frame in hand is finished unless the
// picture's size or quality changed, which cancels it.
#pragma once

#include <QRegion>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

namespace swf {
struct Button;
struct CachedFrame;
class FrameCache;
struct Movie;
class Player;
class Renderer;
} // namespace swf

namespace flash {

class FrameWorker {
  public:
    struct Request {
        std::unique_ptr<swf::Player> player; // a snapshot: the worker's own
        QSize size;                          // logical pixels
        qreal ratio = 1;                     // device pixels to one
        bool antialias = true;
        const swf::Button* hover = nullptr; // drawn in its over or down state
        bool pressed = false;
        std::string state; // what the picture depends on besides the display: the hover
        std::shared_ptr<const swf::CachedFrame> shown; // what shows now, if anything
        uint64_t id = 0;
        std::string key; // the caller's, handed back
        uint64_t epoch = 0;
    };
    struct Result {
        uint64_t id = 0;
        std::string key;
        uint64_t epoch = 0;
        std::shared_ptr<const swf::CachedFrame> frame; // null when the frame was dropped
        bool kept = false;  // the worker keeps the frame, dropped or not, for the next time
        uint64_t after = 0; // the serial of the request's `shown`, 0 for none
        QRegion changed;    // where `frame` differs from that, in logical pixels
        size_t draws = 0;   // frames drawn so far, the cached ones apart
    };
    // Called on the worker's thread, for every request that was not replaced
    // or cancelled.
    using Deliver = std::function<void(Result)>;

    FrameWorker(std::shared_ptr<const swf::Movie> movie, Deliver deliver);
    // Cancels the frame in hand and waits for the thread, which stops at the
    // next piece it would draw.
    ~FrameWorker();
    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    void request(Request request);

  private:
    void run();
    // Null when cancelled.
    std::optional<Result> prepare(Request& request);

    const std::shared_ptr<const swf::Movie> movie_;
    const Deliver deliver_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::optional<Request> next_; // under lock_
    QSize busySize_;              // the frame in hand's, under lock_
    qreal busyRatio_ = 0;
    bool busyAntialias_ = false;
    bool busy_ = false;
    bool quit_ = false;
    std::atomic<bool> cancel_{false};
    // The worker thread's alone:
    std::unique_ptr<swf::Renderer> renderer_;
    std::unique_ptr<swf::FrameCache> frames_;
    std::unordered_set<uint64_t> dropped_; // serials of cached frames that were dropped
    std::thread thread_;                   // last: started once the rest is ready
};

} // namespace flash
