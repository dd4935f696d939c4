// Runs a movie's timelines: the display list of each timeline, frame by frame,
// with the few actions we honour. No Qt; the renderer draws what this holds.
#pragma once

#include "platform/flash/movie.h"

#include <functional>
#include <map>
#include <memory>
#include <unordered_set>

namespace swf {

struct TimelineState;

// One object on a display list.
struct Instance {
    uint16_t characterId = 0;
    const Character* character = nullptr;
    Matrix matrix;
    ColorTransform cxform;
    uint16_t ratio = 0;
    uint16_t clipDepth = 0;
    std::shared_ptr<const std::vector<Filter>> filters; // null or empty: none
    uint8_t blendMode = blend_mode::kNormal;
    std::unique_ptr<TimelineState> sprite; // a sprite's own timeline
};

struct TimelineState {
    const Timeline* timeline = nullptr;
    std::map<uint16_t, Instance> displayList; // by depth, drawn in that order
    uint32_t frame = 0;                       // 0-based, the frame shown
    bool playing = true;
    int nesting = 0;
};

class Player {
  public:
    explicit Player(std::shared_ptr<const Movie> movie);
    ~Player();

    // A copy of what is shown now, for drawing elsewhere: the display lists
    // as they are, with no actions waiting and no address callback.
    std::unique_ptr<Player> snapshot() const;

    const Movie& movie() const { return *movie_; }
    const TimelineState& root() const { return root_; }

    // Advances every playing timeline by one frame; the main timeline loops
    // when looping is on and stops on its last frame otherwise.
    void tick();
    void play() { root_.playing = true; }
    void stop() { root_.playing = false; }
    bool playing() const { return root_.playing; }
    void setLoop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }
    // Back to the first frame, as freshly loaded.
    void rewind();
    void gotoFrame(uint32_t frame);
    uint32_t currentFrame() const { return root_.frame; }
    uint32_t frameCount() const { return static_cast<uint32_t>(movie_->timeline.frames.size()); }
    // True while a tick can change what is shown: a timeline of more than one
    // frame plays, the main one or a sprite's.
    bool animating() const;

    // Runs a button's actions on the main timeline; getURL goes to onGetUrl.
    void click(const std::vector<Action>& actions);
    std::function<void(const std::string& url, const std::string& target)> onGetUrl;

    // True once after anything visible changed.
    bool takeDirty() {
        bool d = dirty_;
        dirty_ = false;
        return d;
    }
    size_t instanceCount() const { return instances_; }

  private:
    struct Empty {};
    Player(std::shared_ptr<const Movie> movie, Empty);
    void copyList(const TimelineState& from, TimelineState& to);
    void enterFrame(TimelineState& t, uint32_t frame, bool runActions);
    void applyTags(TimelineState& t, const Frame& frame);
    void advance(TimelineState& t);
    void seek(TimelineState& t, uint32_t frame);
    void clear(TimelineState& t);
    void runActions(TimelineState& t, const std::vector<Action>& actions, bool fromClick);
    void startSprite(Instance& inst, int nesting);
    void release(Instance& inst);
    void runPending();

    std::shared_ptr<const Movie> movie_;
    TimelineState root_;
    bool loop_ = true;
    bool dirty_ = true;
    size_t instances_ = 0;
    size_t work_ = 0; // against limits::kMaxWorkPerTick, reset on each step
    std::vector<std::pair<TimelineState*, const std::vector<Action>*>> pendingActions_;
    // Timelines alive now: an action may end a timeline whose own actions still wait.
    std::unordered_set<const TimelineState*> live_;
};

} // namespace swf
