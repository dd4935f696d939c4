#include "platform/mci/gst_device.h"

#include "platform/files/file_uri.h"
#include "platform/mci/audio_sinks.h"
#include "platform/mci/mci_errors.h"
#include "platform/mci/mp3_scan.h"
#include "platform/trace.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <gst/audio/gstaudiodecoder.h>
#include <gst/gst.h>
#include <mutex>
#include <sys/stat.h>

namespace mci {
namespace {

// How long open and seeks wait for the pipeline to settle.
constexpr std::chrono::milliseconds kSettleBound{5000};
// Decoded audio is handed on in pieces of at least this length: the sink
// then wakes a few times a second instead of once per MP3 frame.
constexpr gint64 kDecoderChunkNs = 200 * GST_MSECOND;

constexpr guint kPlayFlagAudio = 1 << 1;
constexpr guint kPlayFlagSoftVolume = 1 << 4;

void startGstreamer() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

class GstDevice : public Device {
  public:
    explicit GstDevice(GstElement* (*makeSink)()) : makeSink_(makeSink) {}
    ~GstDevice() override { teardown(); }

    uint32_t open(const std::string& path) override;
    uint32_t play() override;
    uint32_t playFrom(uint32_t positionMs) override;
    uint32_t pause() override;
    uint32_t stop() override;
    uint32_t lengthMs() override { return lengthMs_; }
    uint32_t positionMs() override;
    Mode mode() override;
    uint32_t setSpeed(uint32_t permille) override;
    uint32_t setVolume(uint32_t level) override;
    uint32_t setAudio(bool on) override;

  private:
    // Runs on GStreamer's threads; keeps what the device needs and drops
    // every message, so nothing piles up on the bus.
    static GstBusSyncReply onMessage(GstBus* bus, GstMessage* message, gpointer self);
    static void onElementSetup(GstElement* playbin, GstElement* element, gpointer self);

    bool waitSettled();
    uint32_t seekTo(gint64 positionNs);
    void park(gint64 positionNs);
    void hold();
    bool ended();
    void teardown();

    GstElement* (*makeSink_)();
    GstElement* playbin_ = nullptr;
    GstElement* sink_ = nullptr; // the audio sink inside playbin_, held for position queries
    uint32_t lengthMs_ = 0;
    Mode mode_ = Mode::kStopped;
    double rate_ = 1.0;
    bool tempoInstalled_ = false;
    // A pulse output stream connected while paused runs its clock from the
    // moment it connects, and the first play then starts that much late in
    // silence. So a pipeline that has just (re)connected its output and is
    // not to play yet is parked in READY, output closed, at this position;
    // play brings it up. -1 when not parked.
    gint64 parkedNs_ = -1;
    // play() brought the pipeline up from READY at the start: until it is
    // PLAYING nothing has sounded.
    bool risingFromPark_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool settled_ = false;   // guarded by mutex_
    bool failed_ = false;    // guarded by mutex_
    bool eos_ = false;       // guarded by mutex_
    bool mpegAudio_ = false; // guarded by mutex_
};

GstBusSyncReply GstDevice::onMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<GstDevice*>(data);
    {
        std::lock_guard<std::mutex> lock(self->mutex_);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE:
            self->settled_ = true;
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            TRACE("mci", "gstreamer error: %s", error ? error->message : "?");
            g_clear_error(&error);
            self->failed_ = true;
            break;
        }
        case GST_MESSAGE_EOS:
            self->eos_ = true;
            break;
        default:
            break;
        }
    }
    self->changed_.notify_all();
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void GstDevice::onElementSetup(GstElement*, GstElement* element, gpointer data) {
    auto* self = static_cast<GstDevice*>(data);
    if (GST_IS_AUDIO_DECODER(element))
        g_object_set(element, "min-latency", kDecoderChunkNs, nullptr);
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::strcmp(gst_plugin_feature_get_name(factory), "mpegaudioparse") == 0) {
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->mpegAudio_ = true;
    }
}

bool GstDevice::waitSettled() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kSettleBound, [this] { return settled_ || failed_; });
    return settled_ && !failed_;
}

uint32_t GstDevice::open(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return kErrFileNotFound;
    startGstreamer();

    playbin_ = gst_element_factory_make("playbin", nullptr);
    if (!playbin_)
        return kErrDriverInternal;
    gst_object_ref_sink(playbin_);
    GstElement* sink = makeSink_();
    if (!sink) {
        teardown();
        return kErrDriverInternal;
    }
    std::string uri = files::fileUriFromPath(path);
    g_object_set(playbin_, "uri", uri.c_str(), "flags", kPlayFlagAudio | kPlayFlagSoftVolume,
                 "audio-sink", sink, nullptr);
    sink_ = sink;
    g_signal_connect(playbin_, "element-setup", G_CALLBACK(onElementSetup), this);
    GstBus* bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(bus, onMessage, this, nullptr);
    gst_object_unref(bus);

    if (gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        teardown();
        return kErrInvalidFile;
    }
    // The frame walk reads the whole file; it runs here while GStreamer
    // prerolls on its own threads.
    const Mp3Scan scan = scanMp3File(path);
    if (!waitSettled()) {
        teardown();
        return kErrInvalidFile;
    }

    gint64 durationNs = -1;
    if (!gst_element_query_duration(playbin_, GST_FORMAT_TIME, &durationNs))
        durationNs = -1;
    bool mpegAudio;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mpegAudio = mpegAudio_;
    }
    // GStreamer estimates MP3 lengths from the bitrate or a VBR header, which
    // can be far off; the frames themselves say how long the file plays.
    if (mpegAudio && scan.found)
        lengthMs_ = scan.durationMs();
    else if (durationNs > 0)
        lengthMs_ = static_cast<uint32_t>(durationNs / GST_MSECOND);
    // Nothing to play (or no length to play it by).
    if (lengthMs_ == 0) {
        teardown();
        return kErrInvalidFile;
    }
    TRACE("mci", "opened %s: %u ms (gstreamer says %lld ms)", path.c_str(), lengthMs_,
          static_cast<long long>(durationNs >= 0 ? durationNs / GST_MSECOND : -1));
    park(0);
    return kOk;
}

bool GstDevice::ended() {
    // A stream that breaks off while playing has ended too: callers waiting
    // for the position to reach the length must see it.
    std::lock_guard<std::mutex> lock(mutex_);
    return eos_ || failed_;
}

void GstDevice::park(gint64 positionNs) {
    gst_element_set_state(playbin_, GST_STATE_READY);
    parkedNs_ = positionNs;
    risingFromPark_ = false;
}

// Pauses; a play that has not sounded yet parks again instead, as its output
// is as new as it was before that play.
void GstDevice::hold() {
    if (parkedNs_ >= 0)
        return;
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(playbin_, &state, nullptr, 0);
    if (risingFromPark_ && state != GST_STATE_PLAYING)
        park(0);
    else
        gst_element_set_state(playbin_, GST_STATE_PAUSED);
}

uint32_t GstDevice::seekTo(gint64 positionNs) {
    // Seek while paused and wait for the new preroll, so that a position
    // query right after play answers from the new place.
    parkedNs_ = -1;
    risingFromPark_ = false;
    gst_element_set_state(playbin_, GST_STATE_PAUSED);
    gst_element_get_state(playbin_, nullptr, nullptr,
                          std::chrono::nanoseconds(kSettleBound).count());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        settled_ = false;
        eos_ = false;
        failed_ = false;
    }
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek(playbin_, rate_, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, positionNs,
                          GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE))
        return kErrDriverInternal;
    if (!waitSettled())
        return kErrDriverInternal;
    return kOk;
}

uint32_t GstDevice::play() {
    if (ended()) {
        if (uint32_t err = seekTo(0))
            return err;
    } else if (parkedNs_ > 0 || (parkedNs_ == 0 && rate_ != 1.0)) {
        if (uint32_t err = seekTo(parkedNs_))
            return err;
    }
    // From READY playbin prerolls and plays in one go.
    risingFromPark_ = parkedNs_ == 0;
    parkedNs_ = -1;
    if (gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return kErrDriverInternal;
    mode_ = Mode::kPlaying;
    return kOk;
}

uint32_t GstDevice::playFrom(uint32_t positionMs) {
    if (positionMs > lengthMs_)
        return kErrOutOfRange;
    if (uint32_t err = seekTo(static_cast<gint64>(positionMs) * GST_MSECOND))
        return err;
    if (gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return kErrDriverInternal;
    mode_ = Mode::kPlaying;
    return kOk;
}

uint32_t GstDevice::pause() {
    if (mode_ == Mode::kPlaying) {
        hold();
        mode_ = Mode::kPaused;
    }
    return kOk;
}

uint32_t GstDevice::stop() {
    hold();
    mode_ = Mode::kStopped;
    return kOk;
}

Mode GstDevice::mode() {
    if (mode_ == Mode::kPlaying && ended())
        mode_ = Mode::kStopped;
    return mode_;
}

uint32_t GstDevice::positionMs() {
    // At the end the position is the length, whatever the decoder counted, so
    // that callers comparing the two see the end.
    if (ended())
        return lengthMs_;
    if (parkedNs_ >= 0)
        return static_cast<uint32_t>(parkedNs_ / GST_MSECOND);
    // The sink answers what playbin would, without the walk through its bins:
    // the player asks once a second while playing.
    gint64 positionNs = 0;
    if (!gst_element_query_position(sink_, GST_FORMAT_TIME, &positionNs) || positionNs < 0)
        return 0;
    uint64_t ms = static_cast<uint64_t>(positionNs / GST_MSECOND);
    return ms > lengthMs_ ? lengthMs_ : static_cast<uint32_t>(ms);
}

uint32_t GstDevice::setSpeed(uint32_t permille) {
    if (permille == 0 || permille > 4000)
        return kErrOutOfRange;
    const double rate = permille / 1000.0;
    if (rate == rate_)
        return kOk;
    gint64 positionNs = parkedNs_;
    if (positionNs < 0 &&
        (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &positionNs) || positionNs < 0))
        positionNs = 0;
    rate_ = rate;
    const bool playing = mode() == Mode::kPlaying;
    if (!tempoInstalled_) {
        // The tempo filter keeps the pitch at other speeds. It costs a third of
        // the time of an open, so it joins only when a speed change first asks
        // for it; playbin takes a filter only while it builds its sink chain,
        // which closes the output.
        if (GstElement* tempo = gst_element_factory_make("scaletempo", nullptr)) {
            park(positionNs);
            g_object_set(playbin_, "audio-filter", tempo, nullptr);
        }
        tempoInstalled_ = true;
    }
    // A parked or ended track takes the speed at the next play.
    if (ended() || (parkedNs_ >= 0 && !playing))
        return kOk;
    if (uint32_t err = seekTo(positionNs))
        return err;
    if (playing && gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return kErrDriverInternal;
    return kOk;
}

uint32_t GstDevice::setVolume(uint32_t level) {
    if (level > 1000)
        return kErrOutOfRange;
    g_object_set(playbin_, "volume", level / 1000.0, nullptr);
    return kOk;
}

uint32_t GstDevice::setAudio(bool on) {
    g_object_set(playbin_, "mute", on ? FALSE : TRUE, nullptr);
    return kOk;
}

void GstDevice::teardown() {
    if (!playbin_)
        return;
    gst_element_set_state(playbin_, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(playbin_);
    playbin_ = nullptr;
    if (sink_)
        gst_object_unref(sink_);
    sink_ = nullptr;
}

} // namespace

std::unique_ptr<Device> makeGstDevice() {
    return std::make_unique<GstDevice>(makeAudioSink);
}

std::unique_ptr<Device> makeGstDeviceWithSink(GstElement* (*makeSink)()) {
    return std::make_unique<GstDevice>(makeSink);
}

} // namespace mci
