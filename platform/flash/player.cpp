/*
 * Plays a Movie by keeping, for the main timeline and each placed sprite, a frame number and a
 * display list that place tags edit. tick() steps this tree through advance() and enterFrame(),
 * which queue frame scripts; runPending() then runs them, and they may seek() and queue more.
 * live_ holds the timelines that exist, so scripts of a removed sprite are passed over. instances_
 * counts placed objects, and work_ limits what one tick, click, rewind or goto may do. Timelines
 * and actions are raw pointers into the movie, which movie_ keeps alive.
 */
#include "platform/flash/player.h"

#include "platform/flash/limits.h"

namespace swf {

// movie must not be null. root_ enters live_ before rewind(), or its first script would be passed
// over.
Player::Player(std::shared_ptr<const Movie> movie) : movie_(std::move(movie)) {
    root_.timeline = &movie_->timeline;
    live_.insert(&root_);
    rewind();
}

// For snapshot(): enters no frame, as the objects placed by it would get in the way of those
// copyList() adds.
Player::Player(std::shared_ptr<const Movie> movie, Empty) : movie_(std::move(movie)) {
    root_.timeline = &movie_->timeline;
    live_.insert(&root_);
}

Player::~Player() {
    clear(root_);
}

// The copy shares the movie but owns its timelines, so either player can move on without touching
// the other. Queued actions and onGetUrl are not carried over.
std::unique_ptr<Player> Player::snapshot() const {
    std::unique_ptr<Player> copy(new Player(movie_, Empty{}));
    copy->loop_ = loop_;
    copy->dirty_ = false;
    copy->copyList(root_, copy->root_);
    return copy;
}

// Runs on the new player, so live_ and instances_ are the copy's own and must be kept up here. The
// target list must be empty at the start.
void Player::copyList(const TimelineState& from, TimelineState& to) {
    to.timeline = from.timeline;
    to.frame = from.frame;
    to.playing = from.playing;
    to.nesting = from.nesting;
    for (const auto& [depth, inst] : from.displayList) {
        Instance& c = to.displayList.emplace_hint(to.displayList.end(), depth, Instance())->second;
        ++instances_;
        c.characterId = inst.characterId;
        c.character = inst.character;
        c.matrix = inst.matrix;
        c.cxform = inst.cxform;
        c.ratio = inst.ratio;
        c.clipDepth = inst.clipDepth;
        c.filters = inst.filters;
        c.blendMode = inst.blendMode;
        if (inst.sprite) {
            c.sprite = std::make_unique<TimelineState>();
            live_.insert(c.sprite.get());
            copyList(*inst.sprite, *c.sprite);
        }
    }
}

namespace {

template <class T> void takeIf(bool carried, const T& value, T& into) {
    if (carried)
        into = value;
}

} // namespace

// Takes an instance off the records, nested ones first, while its sprite pointer is still valid.
// The caller must then erase it from its list, or a later clear() would count it off twice.
void Player::release(Instance& inst) {
    if (inst.sprite) {
        clear(*inst.sprite);
        live_.erase(inst.sprite.get());
    }
    --instances_;
}

void Player::clear(TimelineState& t) {
    for (auto& [depth, inst] : t.displayList)
        release(inst);
    t.displayList.clear();
}

// Gives a sprite its own timeline and enters frame 0, which through applyTags() starts the sprites
// inside it too. The nesting cap stops a sprite that places itself. Other kinds and a null
// character are left without a timeline.
void Player::startSprite(Instance& inst, int nesting) {
    if (!inst.character || inst.character->kind != Character::Kind::kSprite ||
        nesting >= limits::kMaxSpriteNesting)
        return;
    inst.sprite = std::make_unique<TimelineState>();
    inst.sprite->timeline = inst.character->sprite.get();
    inst.sprite->nesting = nesting;
    live_.insert(inst.sprite.get());
    enterFrame(*inst.sprite, 0, true);
}

// A free depth takes only a tag with a character and no move flag; a taken depth changes only
// through a move tag. A move with another character id swaps the object, while one with the same
// id lets a running sprite go on.
void Player::applyTags(TimelineState& t, const Frame& frame) {
    for (const PlaceTag& p : frame.tags) {
        dirty_ = true;
        auto it = t.displayList.find(p.depth);
        if (p.isRemove) {
            if (it != t.displayList.end()) {
                release(it->second);
                t.displayList.erase(it);
            }
            continue;
        }
        const bool exists = it != t.displayList.end();
        if (p.move && !exists)
            continue; // nothing to modify
        if (!p.move && exists)
            continue; // the depth is taken
        if (!p.move && !p.hasCharacter)
            continue;
        const Character* ch = p.hasCharacter ? movie_->find(p.characterId) : nullptr;
        Instance* inst;
        if (!exists) {
            if (instances_ >= limits::kMaxInstances)
                continue;
            ++instances_;
            inst = &t.displayList[p.depth];
        } else {
            inst = &it->second;
        }
        bool newCharacter = p.hasCharacter && (!exists || inst->characterId != p.characterId);
        if (newCharacter) {
            // Not release(): the instance keeps its depth and its place in the count, and only its
            // old timeline goes.
            if (inst->sprite) {
                clear(*inst->sprite);
                live_.erase(inst->sprite.get());
            }
            inst->sprite.reset();
            inst->characterId = p.characterId;
            inst->character = ch;
        }
        // A place tag changes only what it carries.
        takeIf(p.hasMatrix, p.matrix, inst->matrix);
        takeIf(p.hasCxform, p.cxform, inst->cxform);
        takeIf(p.hasRatio, p.ratio, inst->ratio);
        takeIf(p.hasClipDepth, p.clipDepth, inst->clipDepth);
        takeIf(p.hasFilters, p.filters, inst->filters);
        takeIf(p.hasBlendMode, p.blendMode, inst->blendMode);
        if (newCharacter)
            startSprite(*inst, t.nesting + 1);
    }
}

// A frame that doesn't exist or exceeds the work limit is not entered, and t.frame stays as it
// was. A frame with 5 tags and 2 actions costs 1 + 5 + 2 = 8.
void Player::enterFrame(TimelineState& t, uint32_t frame, bool runActions) {
    if (!t.timeline || frame >= t.timeline->frames.size())
        return;
    const Frame& f = t.timeline->frames[frame];
    // A movie whose scripts jump about without end gets no more than its share.
    work_ += 1 + f.tags.size() + f.actions.size();
    if (work_ > limits::kMaxWorkPerTick)
        return;
    t.frame = frame;
    // Tags come before the script, so sprites placed here queue their own scripts ahead of this
    // one.
    applyTags(t, f);
    if (runActions && !f.actions.empty())
        pendingActions_.emplace_back(&t, &f.actions);
}

// Going back rebuilds the display list from the first frame; objects that
// stay at the same depth with the same character keep their own timelines.
void Player::seek(TimelineState& t, uint32_t frame) {
    if (!t.timeline || t.timeline->frames.empty())
        return;
    if (frame >= t.timeline->frames.size())
        frame = static_cast<uint32_t>(t.timeline->frames.size() - 1);
    // Already there, so the frame's script is not queued a second time.
    if (frame == t.frame && !t.displayList.empty())
        return;
    // Tags can't be undone, so the list is emptied and built up again: from frame 5 to 2 this
    // enters 0 and 1 without scripts, then 2 with its script.
    if (frame <= t.frame) {
        clear(t);
        dirty_ = true;
        for (uint32_t i = 0; i < frame && work_ <= limits::kMaxWorkPerTick; ++i)
            enterFrame(t, i, false);
    } else {
        // Frames passed over still change the display list: from 2 to 5, frames 3 and 4 are
        // entered first, without scripts.
        for (uint32_t i = t.frame + 1; i < frame && work_ <= limits::kMaxWorkPerTick; ++i)
            enterFrame(t, i, false);
    }
    enterFrame(t, frame, true);
}

// A stopped timeline still steps its sprites. After its last frame a sprite wraps round, while the
// main timeline does so only with loop_ set and otherwise stops there.
void Player::advance(TimelineState& t) {
    // Children first take their step, so a sprite placed this frame starts on its first.
    for (auto& [depth, inst] : t.displayList)
        if (inst.sprite)
            advance(*inst.sprite);
    if (!t.playing || !t.timeline)
        return;
    const uint32_t count = static_cast<uint32_t>(t.timeline->frames.size());
    if (count <= 1)
        return;
    if (t.frame + 1 < count) {
        enterFrame(t, t.frame + 1, true);
    } else if (&t != &root_ || loop_) {
        seek(t, 0);
    } else {
        t.playing = false;
    }
}

// The plain gotos leave the playing flag alone, while next and previous frame also stop the
// timeline.
void Player::runActions(TimelineState& t, const std::vector<Action>& actions, bool fromClick) {
    for (const Action& a : actions) {
        if (++work_ > limits::kMaxWorkPerTick)
            return;
        switch (a.op) {
        case Action::Op::kStop:
            t.playing = false;
            break;
        case Action::Op::kPlay:
            t.playing = true;
            break;
        case Action::Op::kGotoFrame:
            seek(t, a.frame);
            break;
        case Action::Op::kGotoLabel:
            // A label goto carries its label in url. The first frame with that label wins, and an
            // unknown label does nothing.
            if (t.timeline)
                for (uint32_t i = 0; i < t.timeline->frames.size(); ++i)
                    if (t.timeline->frames[i].label == a.url) {
                        seek(t, i);
                        break;
                    }
            break;
        case Action::Op::kNextFrame:
            seek(t, t.frame + 1);
            t.playing = false;
            break;
        case Action::Op::kPrevFrame:
            if (t.frame > 0)
                seek(t, t.frame - 1);
            t.playing = false;
            break;
        case Action::Op::kGetUrl:
            // Only a person's click may open an address; a frame's script may not.
            if (fromClick && onGetUrl)
                onGetUrl(a.url, a.target);
            break;
        }
    }
}

void Player::tick() {
    work_ = 0;
    advance(root_);
    runPending();
}

// Actions run after every timeline has moved; each goto may queue more, bounded
// by a round limit so that two frames sending each other back cannot spin.
void Player::runPending() {
    for (int round = 0; round < 8 && !pendingActions_.empty(); ++round) {
        // Moved out first, because an action that seeks appends to pendingActions_ while this
        // round is still being walked.
        auto pending = std::move(pendingActions_);
        pendingActions_.clear();
        for (auto& [t, actions] : pending)
            if (live_.count(t))
                runActions(*t, *actions, false);
    }
    pendingActions_.clear();
}

void Player::rewind() {
    work_ = 0;
    clear(root_);
    root_.frame = 0;
    root_.playing = true;
    // Clearing the root destroyed the sprites that queued entries may point to, so the queue goes
    // as well.
    pendingActions_.clear();
    enterFrame(root_, 0, true);
    dirty_ = true;
    // The first frame's actions run now, so a stop() there holds from the start.
    runPending();
}

// The queue is emptied after the seek, so neither the target frame's script nor those of sprites
// placed on the way run. The playing flag stays as it was.
void Player::gotoFrame(uint32_t frame) {
    work_ = 0;
    seek(root_, frame);
    pendingActions_.clear();
}

namespace {

// Follows the rules of advance(): a playing sprite counts even under a stopped parent, and a
// timeline of one frame doesn't count, as it can't move.
bool anyPlaying(const TimelineState& t) {
    if (t.playing && t.timeline && t.timeline->frames.size() > 1)
        return true;
    for (const auto& [depth, inst] : t.displayList)
        if (inst.sprite && anyPlaying(*inst.sprite))
            return true;
    return false;
}

} // namespace

bool Player::animating() const {
    return anyPlaying(root_);
}

// The actions act on the main timeline, and this is the one call that lets kGetUrl through.
// Scripts of frames reached by a goto are dropped, not run.
void Player::click(const std::vector<Action>& actions) {
    work_ = 0;
    runActions(root_, actions, true);
    pendingActions_.clear();
}

} // namespace swf
