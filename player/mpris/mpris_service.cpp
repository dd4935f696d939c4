/*
 * Serves the player on D-Bus from two static tables, one of methods and one of properties, whose
 * entries call into the player's intents and seams. Calls come in through handleMessage, cross to
 * the object's own thread if need be, and reach handle, which holds them or looks them up and
 * replies. News goes out the other way: refresh arms a timer, and publish signals the properties
 * that differ from the values last published. listenOn must come before either name is taken, and
 * attach before answerHeldCalls.
 */
#include "player/mpris/mpris_service.h"

#include "platform/ascii_case.h"
#include "platform/files/drive_map.h"
#include "platform/files/file_uri.h"
#include "player/desktop/intents.h"
#include "player/main/logic/speeds.h"
#include "player/main/logic/transport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <QThread>

#include <utility>

#include <unistd.h>

namespace tunavo {

namespace {

constexpr char kRoot[] = "org.mpris.MediaPlayer2";
constexpr char kPlayer[] = "org.mpris.MediaPlayer2.Player";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// The track's serial number is appended to make its object path, so serial 7 ends in "Track/7".
constexpr char kTrackPrefix[] = "/org/tunavo/Tunavo/Track/";
// The bus side counts in microseconds and the player in milliseconds. Division drops the fraction
// toward zero: a Seek of -1500 becomes -1 ms.
constexpr int64_t kUsPerMs = 1000;

using Args = QList<QVariant>;

// A bus message on its way to the service's own thread.
struct MessageEvent final : QEvent {
    // The type number is registered on the first call and kept, so the constructor and the check
    // in event() agree on it.
    static Type kind() {
        static const auto type = static_cast<Type>(registerEventType());
        return type;
    }
    explicit MessageEvent(const QDBusMessage& m) : QEvent(kind()), message(m) {}
    QDBusMessage message;
};

// The types in args form the signature that handle() demands before it runs call, so call may
// index its arguments without checking how many there are.
struct Method {
    const char* interface;
    const char* name;
    const char* args; // "Name:type" each, blank-separated; empty for none
    void (*call)(MprisService&, const Args&);
};

// The type text only goes into the introspection XML. What travels on the bus follows from the
// QVariant that get returns, so the two must be kept in step.
struct Property {
    const char* interface;
    const char* name;
    const char* type;
    bool signalled; // in PropertiesChanged when it changes
    QVariant (*get)(MprisService&);
    bool (*set)(MprisService&, const QVariant&); // null: read-only; false: a wrong value
};

PlayerIntents& I(MprisService& s) {
    return s.intents();
}

// An argument still in D-Bus form is read element by element; one that already is a QByteArrayList
// is copied. Either way the bytes pass through undecoded, since a file name need not be UTF-8.
std::vector<std::string> byteArrays(const QVariant& value) {
    std::vector<std::string> out;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument array = value.value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            QByteArray bytes;
            array >> bytes;
            out.push_back(bytes.toStdString());
        }
        array.endArray();
    } else {
        for (const QByteArray& bytes : value.value<QByteArrayList>())
            out.push_back(bytes.toStdString());
    }
    return out;
}

// The caller gets its reply after the entry returns, whatever the entry did: Raise with no seam
// set does nothing and still counts as answered.
const Method kMethodTable[] = {
    {kRoot, "Raise", "",
     [](MprisService& s, const Args&) { s.seams().raise ? s.seams().raise() : void(); }},
    {kRoot, "Quit", "",
     [](MprisService& s, const Args&) { s.seams().Quit ? s.seams().Quit() : void(); }},
    {kPlayer, "Next", "", [](MprisService& s, const Args&) { I(s).Click(button::kNext); }},
    {kPlayer, "Previous", "", [](MprisService& s, const Args&) { I(s).Click(button::kPrevious); }},
    {kPlayer, "Pause", "", [](MprisService& s, const Args&) { I(s).Pause(); }},
    {kPlayer, "PlayPause", "", [](MprisService& s, const Args&) { I(s).playPause(); }},
    {kPlayer, "Stop", "", [](MprisService& s, const Args&) { I(s).Click(button::kStop); }},
    {kPlayer, "Play", "", [](MprisService& s, const Args&) { I(s).Play(); }},
    {kPlayer, "Seek", "Offset:x",
     [](MprisService& s, const Args& a) { I(s).seekBy(a[0].toLongLong() / kUsPerMs); }},
    {kPlayer, "SetPosition", "TrackId:o Position:x",
     [](MprisService& s, const Args& a) {
         // A position for another track, or outside this one, is stale.
         const int64_t ms = a[1].toLongLong() / kUsPerMs;
         // trackId() looks at the open track afresh, so an id handed out for an earlier track no
         // longer matches. Both ends of the track are allowed, and a refused position is dropped
         // without an error.
         if (a[0].value<QDBusObjectPath>() == s.trackId() && ms >= 0 && ms <= I(s).lengthMs())
             I(s).seekTo(ms);
     }},
    {kPlayer, "OpenUri", "Uri:s",
     [](MprisService& s, const Args& a) {
         std::string path;
         // A URI that does not give a path is ignored, and the caller still gets an ordinary
         // reply.
         if (files::pathFromFileUri(a[0].toString().toStdString(), &path) && s.seams().openFiles)
             s.seams().openFiles({path});
     }},
    {kTunavoInterface, "OpenFiles", "Paths:aay",
     [](MprisService& s, const Args& a) {
         if (s.seams().openFiles)
             s.seams().openFiles(byteArrays(a[0]));
     }},
};

QVariant constant(bool v) {
    return v;
}

// Both the bus calls and introspect() read this table. An entry marked as signalled is also
// compared at each publish(), so its getter must be cheap enough to run then.
const Property kPropertyTable[] = {
    {kRoot, "CanQuit", "b", false, [](MprisService&) { return constant(true); }, nullptr},
    {kRoot, "CanRaise", "b", false, [](MprisService&) { return constant(true); }, nullptr},
    {kRoot, "HasTrackList", "b", false, [](MprisService&) { return constant(false); }, nullptr},
    {kRoot, "Identity", "s", false,
     [](MprisService&) { return QVariant(QStringLiteral("Tunavo")); }, nullptr},
    {kRoot, "DesktopEntry", "s", false,
     [](MprisService& s) { return QVariant(QString::fromStdString(s.seams().desktopEntry)); },
     nullptr},
    {kRoot, "SupportedUriSchemes", "as", false,
     [](MprisService&) { return QVariant(QStringList{QStringLiteral("file")}); }, nullptr},
    {kRoot, "SupportedMimeTypes", "as", false,
     [](MprisService&) { return QVariant(QStringList{QStringLiteral("audio/mpeg")}); }, nullptr},
    {kPlayer, "PlaybackStatus", "s", true,
     [](MprisService& s) {
         switch (I(s).status()) {
         case PlaybackStatus::kPlaying:
             return QVariant(QStringLiteral("Playing"));
         case PlaybackStatus::kPaused:
             return QVariant(QStringLiteral("Paused"));
         // A status other than playing or paused counts as stopped.
         default:
             return QVariant(QStringLiteral("Stopped"));
         }
     },
     nullptr},
    // The player never repeats: at the end of the list it stops.
    {kPlayer, "LoopStatus", "s", false,
     [](MprisService&) { return QVariant(QStringLiteral("None")); }, nullptr},
    {kPlayer, "Rate", "d", true, [](MprisService& s) { return QVariant(I(s).rate()); },
     [](MprisService& s, const QVariant& v) {
         // The type must match exactly: an integer 1 is refused here, although QVariant could
         // convert it to 1.0. Returning false before the player is touched makes handle() answer
         // InvalidArgs.
         if (v.metaType().id() != QMetaType::Double)
             return false;
         I(s).setRate(v.toDouble());
         return true;
     }},
    {kPlayer, "MinimumRate", "d", false,
     [](MprisService&) { return QVariant(slowestSpeed().rate()); }, nullptr},
    {kPlayer, "MaximumRate", "d", false,
     [](MprisService&) { return QVariant(fastestSpeed().rate()); }, nullptr},
    {kPlayer, "Shuffle", "b", true, [](MprisService& s) { return QVariant(I(s).Random()); },
     [](MprisService& s, const QVariant& v) {
         if (v.metaType().id() != QMetaType::Bool)
             return false;
         I(s).setRandom(v.toBool());
         return true;
     }},
    {kPlayer, "Metadata", "a{sv}", true, [](MprisService& s) { return QVariant(s.metadata()); },
     nullptr},
    {kPlayer, "Volume", "d", true, [](MprisService& s) { return QVariant(I(s).Volume()); },
     [](MprisService& s, const QVariant& v) {
         if (v.metaType().id() != QMetaType::Double)
             return false;
         I(s).setVolume(v.toDouble());
         return true;
     }},
    // Clients ask for the position when they need it; it is never signalled.
    {kPlayer, "Position", "x", false,
     [](MprisService& s) { return QVariant(qlonglong(I(s).positionMs() * kUsPerMs)); }, nullptr},
    {kPlayer, "CanGoNext", "b", true, [](MprisService& s) { return QVariant(I(s).canGoNext()); },
     nullptr},
    {kPlayer, "CanGoPrevious", "b", true,
     [](MprisService& s) { return QVariant(I(s).canGoPrevious()); }, nullptr},
    {kPlayer, "CanPlay", "b", true, [](MprisService& s) { return QVariant(I(s).hasRows()); },
     nullptr},
    {kPlayer, "CanPause", "b", true, [](MprisService& s) { return QVariant(I(s).hasRows()); },
     nullptr},
    {kPlayer, "CanSeek", "b", true,
     [](MprisService& s) { return QVariant(I(s).status() == PlaybackStatus::kPlaying); }, nullptr},
    {kPlayer, "CanControl", "b", false, [](MprisService&) { return constant(true); }, nullptr},
};

// Joins the parts after the colons: "TrackId:o Position:x" gives "ox", and an empty text gives an
// empty signature, which a call without arguments has too.
QString signature(const char* args) {
    QString signature;
    for (const QString& arg : QString::fromLatin1(args).split(' ', Qt::SkipEmptyParts))
        signature += arg.section(':', 1);
    return signature;
}

// The result points into the static table, so it stays valid; null means that no entry has both
// this interface and this name.
const Property* findProperty(const QString& interface, const QString& name) {
    for (const Property& p : kPropertyTable)
        if (interface == QLatin1String(p.interface) && name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

// The interface is part of the key, so that equal names on two interfaces would not share one
// entry in published_.
QString Key(const Property& p) {
    return QLatin1String(p.interface) + '.' + QLatin1String(p.name);
}

// The title from the file name: the name without its ".mp3".
QString titleOf(const std::string& fileName) {
    // Only the last extension counts, in either case: "a.b.MP3" becomes "a.b", while "a.mp3.ogg"
    // stays whole.
    const size_t dot = fileName.rfind('.');
    const bool mp3 = dot != std::string::npos &&
                     ascii::equalsIgnoringCase(std::string_view(fileName).substr(dot), ".mp3");
    return QString::fromStdString(mp3 ? fileName.substr(0, dot) : fileName);
}

} // namespace

// A service made this way has no player yet: calls that reach it wait in held_ until attach() and
// answerHeldCalls() have run.
MprisService::MprisService(QObject* parent) : QDBusVirtualObject(parent), bus_(QStringLiteral("")) {
    // Single shot, so a burst of refreshes before it fires ends in one publish().
    publishSoon_.setSingleShot(true);
    connect(&publishSoon_, &QTimer::timeout, this, &MprisService::publish);
}

MprisService::MprisService(PlayerIntents& intents, MprisSeams seams, QObject* parent)
    : MprisService(parent) {
    // The order matters: answerHeldCalls() returns at once while there is no player to answer
    // with.
    attach(intents, std::move(seams));
    answerHeldCalls();
}

MprisService::~MprisService() {
    // The name is given up before the object, so that whoever calls the name while it is still
    // held finds the object there.
    if (!serviceName_.isEmpty())
        bus_.unregisterService(serviceName_);
    if (listening_)
        bus_.unregisterObject(QLatin1String(kMprisPath));
}

// Settles for an instance name when the well-known one is taken. On false the service no longer
// listens, or never began to.
bool MprisService::registerOn(QDBusConnection bus) {
    if (!listenOn(std::move(bus)))
        return false;
    return claimName() || takeInstanceName();
}

bool MprisService::listenOn(QDBusConnection bus) {
    // A second call is refused while the first connection is in use. The members change only after
    // the registration succeeds, so a failure leaves the service as it was.
    if (listening_ || !bus.isConnected() ||
        !bus.registerVirtualObject(QLatin1String(kMprisPath), this, QDBusConnection::SingleNode))
        return false;
    bus_ = std::move(bus);
    listening_ = true;
    return true;
}

bool MprisService::claimName() {
    return takeName(QLatin1String(kMprisService));
}

// The process id sets this name apart from those of other players on the bus: process 4321 asks
// for kMprisService followed by ".instance4321".
bool MprisService::takeInstanceName() {
    if (takeName(QLatin1String(kMprisService) + QStringLiteral(".instance") +
                 QString::number(getpid())))
        return true;
    // With neither name to be had, listening is undone; clearing the flag lets listenOn() be tried
    // again and keeps the destructor from unregistering twice.
    if (listening_)
        bus_.unregisterObject(QLatin1String(kMprisPath));
    listening_ = false;
    return false;
}

// A service holds one name at most: once serviceName_ is set, a further request fails without
// asking the bus.
bool MprisService::takeName(const QString& name) {
    // Qt asks for it with DBUS_NAME_FLAG_DO_NOT_QUEUE: the bus gives it to
    // exactly one of the processes asking at once, and the others hear so.
    if (!listening_ || !serviceName_.isEmpty() || !bus_.registerService(name))
        return false;
    serviceName_ = name;
    return true;
}

void MprisService::attach(PlayerIntents& intents, MprisSeams seams) {
    // Only the address is kept, so the intents must outlive their use here. It is set before the
    // loop below because the getters read through it.
    intents_ = &intents;
    seams_ = std::move(seams);
    // The values at this moment count as already published, so the first publish() signals only
    // what has changed since.
    for (const Property& p : kPropertyTable)
        if (p.signalled)
            published_[Key(p)] = p.get(*this);
}

void MprisService::answerHeldCalls() {
    if (!intents_)
        return;
    // Cleared before the loop, or handle() would put each message straight back into held_.
    holding_ = false;
    // The list is taken out whole first, so nothing done while answering can change it under the
    // loop. Calls are answered in the order they came.
    const QList<QDBusMessage> held = std::exchange(held_, {});
    for (const QDBusMessage& message : held)
        handle(message);
}

void MprisService::refresh() {
    // Without a name there is no announcement to make, and without a player nothing to read.
    if (serviceName_.isEmpty() || !intents_)
        return;
    // Now, not later: the open track's row may be cleared away before then,
    // and its metadata must outlive it.
    metadata();
    // A timer already running is left alone: restarting it would let a steady stream of refreshes
    // put the signal off again and again.
    if (!publishSoon_.isActive())
        publishSoon_.start();
}

void MprisService::publish() {
    // PropertiesChanged names a single interface, so each gets a signal of its own. No root
    // property is marked as signalled, so that pass sends nothing.
    for (const char* interface : {kRoot, kPlayer}) {
        QVariantMap changed;
        for (const Property& p : kPropertyTable) {
            if (!p.signalled || qstrcmp(p.interface, interface) != 0)
                continue;
            const QVariant now = p.get(*this);
            QVariant& before = published_[Key(p)];
            // The comparison is with the last published value, not with each step between: a
            // volume that goes from 0.5 to 0.7 and back before the timer fires is not signalled.
            if (now != before) {
                before = now;
                changed[QLatin1String(p.name)] = now;
            }
        }
        // The last list would name properties whose values clients must fetch themselves; it stays
        // empty because the new values are sent along.
        if (!changed.isEmpty())
            Signal(kProperties, "PropertiesChanged",
                   {QString::fromLatin1(interface), changed, QStringList()});
    }
}

// Tells clients of a jump, since Position is left out of PropertiesChanged. A position of 2500 ms
// is sent as 2500000.
void MprisService::seeked(int64_t positionMs) {
    if (!serviceName_.isEmpty())
        Signal(kPlayer, "Seeked", {qlonglong(positionMs * kUsPerMs)});
}

void MprisService::Signal(const char* interface, const char* name, const QVariantList& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kMprisPath),
                                                     QLatin1String(interface), QLatin1String(name));
    signal.setArguments(arguments);
    bus_.send(signal);
}

QDBusObjectPath MprisService::trackId() {
    return metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
}

// Besides returning the map, this keeps the cached track up to date and gives out track ids, so
// trackId(), refresh() and the Metadata getter all agree. Row 0 means that no row belongs to an
// open track.
QVariantMap MprisService::metadata() {
    const TrackInfo track = intents_->Track();
    if (track.row == 0) {
        // The open track's row was cleared away: it still sounds as it was.
        if (intents_->status() != PlaybackStatus::kStopped && !trackMetadata_.isEmpty())
            return trackMetadata_;
        // Forgetting the key means that the same row, opened again later, gets a new id.
        track_ = TrackKey();
        trackMetadata_.clear();
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(QLatin1String(kNoTrack)))}};
    }
    const TrackKey key{track.row, track.folder, track.fileName};
    // The row is part of the key, so one file listed in two rows counts as two tracks.
    if (!(key == track_)) {
        track_ = key;
        // The serial only counts up, so an id a client still holds from an earlier track does not
        // come to mean a new one.
        ++trackSerial_;
        trackMetadata_.clear();
        trackMetadata_[QStringLiteral("mpris:trackid")] = QVariant::fromValue(
            QDBusObjectPath(QLatin1String(kTrackPrefix) + QString::number(trackSerial_)));
        trackMetadata_[QStringLiteral("xesam:title")] = titleOf(track.fileName);
        std::string unixPath;
        // Folder and name are joined without a separator, so the folder must end in one. If the
        // path has no Unix form, the URL is left out.
        if (files::DriveMap::fromSystem().toUnixPath(track.folder + track.fileName, &unixPath))
            trackMetadata_[QStringLiteral("xesam:url")] =
                QString::fromStdString(files::fileUriFromPath(unixPath));
    }
    // The length is not part of the key: when it becomes known or changes, the entry is updated
    // under the same track id. Zero removes the entry rather than claiming an empty track.
    if (track.lengthMs > 0)
        trackMetadata_[QStringLiteral("mpris:length")] = qlonglong(track.lengthMs * kUsPerMs);
    else
        trackMetadata_.remove(QStringLiteral("mpris:length"));
    return trackMetadata_;
}

// True tells Qt that the message is taken care of, even when the reply is only sent later; false
// leaves it to Qt.
bool MprisService::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    const QString interface = message.interface();
    if (interface == QLatin1String("org.freedesktop.DBus.Introspectable"))
        return false; // the connection builds it from introspect()
    if (QThread::currentThread() != thread()) {
        // The player lives on the window's thread.
        QCoreApplication::postEvent(this, new MessageEvent(message));
        return true;
    }
    handle(message);
    return true;
}

bool MprisService::event(QEvent* event) {
    if (event->type() != MessageEvent::kind())
        return QDBusVirtualObject::event(event);
    // This runs on the object's own thread, where handle() may read the player.
    handle(static_cast<MessageEvent*>(event)->message);
    return true;
}

// A call that is not held gets exactly one reply, either a result or an error, so each branch
// below must return once it has sent its own.
void MprisService::handle(const QDBusMessage& message) {
    if (holding_) {
        held_.append(message);
        return;
    }
    const QString interface = message.interface();
    const QString member = message.member();
    const Args args = message.arguments();
    auto fail = [&](QDBusError::ErrorType type, const QString& text) {
        bus_.send(message.createErrorReply(type, text));
    };

    if (interface == QLatin1String(kProperties)) {
        // The signature is checked before args[0] is read. An interface with no entries gives an
        // empty map, not an error.
        if (member == QLatin1String("GetAll") && message.signature() == QLatin1String("s")) {
            QVariantMap all;
            for (const Property& p : kPropertyTable)
                if (args[0].toString() == QLatin1String(p.interface))
                    all[QLatin1String(p.name)] = p.get(*this);
            bus_.send(message.createReply(QVariant(all)));
            return;
        }
        const bool get =
            member == QLatin1String("Get") && message.signature() == QLatin1String("ss");
        const bool set =
            member == QLatin1String("Set") && message.signature() == QLatin1String("ssv");
        // A Get or Set with the wrong argument types ends here too, before the arguments are
        // indexed.
        if (!get && !set)
            return fail(QDBusError::UnknownMethod, member);
        const Property* p = findProperty(args[0].toString(), args[1].toString());
        if (!p)
            return fail(QDBusError::UnknownProperty, args[1].toString());
        if (get) {
            // Get is declared to return a variant, so the value is wrapped in one; GetAll needs no
            // such step, since its map already holds variants.
            bus_.send(message.createReply(QVariant::fromValue(QDBusVariant(p->get(*this)))));
            return;
        }
        // Must come before the call below, as set is null for read-only properties.
        if (!p->set)
            return fail(QDBusError::PropertyReadOnly, args[1].toString());
        if (!p->set(*this, args[2].value<QDBusVariant>().variant()))
            return fail(QDBusError::InvalidArgs, args[1].toString());
        bus_.send(message.createReply());
        // refresh() only arms the timer, so the caller has its reply before any PropertiesChanged
        // that follows from the new value.
        refresh();
        return;
    }

    for (const Method& m : kMethodTable) {
        if (interface != QLatin1String(m.interface) || member != QLatin1String(m.name))
            continue;
        // Seek with a "d" instead of an "x" is refused here and never reaches the table's
        // function.
        if (message.signature() != signature(m.args))
            return fail(QDBusError::InvalidArgs, member);
        m.call(*this, args);
        bus_.send(message.createReply());
        refresh();
        return;
    }
    fail(QDBusError::UnknownMethod, member);
}

// Built from the same tables that handle() searches, so a new entry under one of these three
// interfaces is described without a change here.
QString MprisService::introspect(const QString&) const {
    QString xml;
    for (const char* interface : {kRoot, kPlayer, kTunavoInterface}) {
        xml += QStringLiteral("<interface name=\"%1\">\n").arg(QLatin1String(interface));
        for (const Method& m : kMethodTable) {
            if (qstrcmp(m.interface, interface) != 0)
                continue;
            xml += QStringLiteral("<method name=\"%1\">").arg(QLatin1String(m.name));
            // "Offset:x" splits into the name "Offset" and the type "x".
            for (const QString& arg : QString::fromLatin1(m.args).split(' ', Qt::SkipEmptyParts))
                xml += QStringLiteral("<arg name=\"%1\" type=\"%2\" direction=\"in\"/>")
                           .arg(arg.section(':', 0, 0), arg.section(':', 1));
            xml += QStringLiteral("</method>\n");
        }
        // Signals have no table, so Seeked is written out by hand and must match what seeked()
        // sends.
        if (qstrcmp(interface, kPlayer) == 0)
            xml += QStringLiteral("<signal name=\"Seeked\"><arg name=\"Position\" type=\"x\"/>"
                                  "</signal>\n");
        for (const Property& p : kPropertyTable) {
            if (qstrcmp(p.interface, interface) != 0)
                continue;
            xml += QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                       .arg(QLatin1String(p.name), QLatin1String(p.type),
                            QLatin1String(p.set ? "readwrite" : "read"));
        }
        xml += QStringLiteral("</interface>\n");
    }
    return xml;
}

} // namespace tunavo
