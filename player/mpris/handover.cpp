#include "player/mpris/handover.h"

#include "player/mpris/mpris_service.h"

#include <QByteArrayList>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <chrono>
#include <thread>

namespace tunavo {

namespace {

// A player that is still starting answers once its window is up.
constexpr int kAnswerWithinMs = 25000;
// How long a start waits for a name's owner that does not take files yet.
constexpr std::chrono::milliseconds kNotReadyFor{5000};
constexpr std::chrono::milliseconds kRetryAfter{50};

enum class HandOver {
    kTaken,    // the player appended them
    kNoOwner,  // nobody holds the name (its player has just ended)
    kNotReady, // the name's owner takes no files (yet)
    kFailed,   // no answer in time, or another error
};

// Asks the player that holds the well-known name to append the MP3s of the
// absolute paths and start the first.
HandOver handOver(const QDBusConnection& bus, const std::vector<std::string>& paths) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kMprisService), QLatin1String(kMprisPath), QLatin1String(kTunavoInterface),
        QStringLiteral("OpenFiles"));
    call.setAutoStartService(false);
    // Bytes, not strings: a name need not be UTF-8.
    qDBusRegisterMetaType<QByteArrayList>();
    QByteArrayList list;
    for (const std::string& path : paths)
        list << QByteArray::fromStdString(path);
    call << QVariant::fromValue(list);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerWithinMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return HandOver::kTaken;
    // Without auto-start the bus says NameHasNoOwner, which Qt has no type for.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return HandOver::kNoOwner;
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
        return HandOver::kNoOwner;
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return HandOver::kNotReady;
    default:
        return HandOver::kFailed;
    }
}

} // namespace

BusStart startOnBus(MprisService& service, const QDBusConnection& bus,
                    const std::vector<std::string>& files) {
    // Calls are taken before the name is claimed, so that none that comes
    // for the name finds nobody to take it.
    if (!service.listenOn(bus))
        return BusStart::kNoBus;
    const auto giveUpAt = std::chrono::steady_clock::now() + kNotReadyFor;
    for (;;) {
        if (service.claimName())
            return BusStart::kPlayer;
        if (files.empty())
            break;
        const HandOver handed = handOver(bus, files);
        if (handed == HandOver::kTaken)
            return BusStart::kHandedOver;
        if (handed == HandOver::kFailed || std::chrono::steady_clock::now() >= giveUpAt)
            break;
        if (handed == HandOver::kNotReady)
            std::this_thread::sleep_for(kRetryAfter);
    }
    return service.takeInstanceName() ? BusStart::kOtherPlayer : BusStart::kNoBus;
}

} // namespace tunavo
