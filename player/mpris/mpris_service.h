// The player on the session bus as an MPRIS 2 media player, so that media
// keys, desktop widgets and playerctl drive it. Its members live in two
// tables, methods and properties, which calls, property reads and writes,
// introspection and the change signal all read.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QList>
#include <QTimer>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tunavo {

class PlayerIntents;

inline constexpr char kMprisService[] = "org.mpris.MediaPlayer2.tunavo";
inline constexpr char kMprisPath[] = "/org/mpris/MediaPlayer2";
// Our own interface beside MPRIS's: how a second start hands its files over.
inline constexpr char kTunavoInterface[] = "org.tunavo.Tunavo1";

struct MprisSeams {
    std::function<void()> raise;
    std::function<void()> Quit;
    // Appends the MP3s of the absolute paths and starts the first of them.
    std::function<void(const std::vector<std::string>&)> openFiles;
    std::string desktopEntry;
};

class MprisService final : public QDBusVirtualObject {
  public:
    // A service for a player still starting: every call it gets is held, in
    // the order it came, until answerHeldCalls().
    explicit MprisService(QObject* parent = nullptr);
    MprisService(PlayerIntents& intents, MprisSeams seams, QObject* parent = nullptr);
    ~MprisService() override;

    // Puts the player on bus under the well-known name or, while another
    // player holds that, under a name of its own as MPRIS says. False when
    // there is no bus to be on.
    bool registerOn(QDBusConnection bus);
    // The steps of registerOn, for a start that claims the name before its
    // window exists. listenOn takes calls to the player's object on bus (false
    // without a bus); then claimName asks for the well-known name, never
    // queueing for it (false while another holds it), or takeInstanceName
    // takes one of this process's own.
    bool listenOn(QDBusConnection bus);
    bool claimName();
    bool takeInstanceName();
    const QString& serviceName() const { return serviceName_; }

    // The player the calls reach, once it exists.
    void attach(PlayerIntents& intents, MprisSeams seams);
    // Answers the calls held so far, in order, and every later one as it comes.
    void answerHeldCalls();

    // The player's state may have changed: once the current event is done,
    // the properties that did change are signalled, in one signal each
    // interface.
    void refresh();
    // The device was sent to positionMs.
    void seeked(int64_t positionMs);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    bool event(QEvent* event) override;
    QString introspect(const QString& path) const override;

    // What the member tables read.
    PlayerIntents& intents() { return *intents_; }
    const MprisSeams& seams() const { return seams_; }
    QVariantMap metadata();
    QDBusObjectPath trackId();

  private:
    void handle(const QDBusMessage& message);
    void publish();
    void Signal(const char* interface, const char* name, const QVariantList& arguments);

    struct TrackKey {
        int row = -1;
        std::string folder, fileName;
        bool operator==(const TrackKey& o) const {
            return row == o.row && folder == o.folder && fileName == o.fileName;
        }
    };

    bool takeName(const QString& name);

    PlayerIntents* intents_ = nullptr;
    MprisSeams seams_;
    QDBusConnection bus_;
    bool listening_ = false;
    QString serviceName_;
    bool holding_ = true;
    QList<QDBusMessage> held_;
    QVariantMap published_; // "interface.name" -> the value last signalled
    QTimer publishSoon_;    // single shot, no delay: running while a publish is due
    // The track the metadata names: a new one gets the next number for its id.
    TrackKey track_;
    QVariantMap trackMetadata_;
    int trackSerial_ = 0;
};

} // namespace tunavo
