#include "player/mpris/handover.h"

#include "player/mpris/mpris_service.h"

#include <QByteArrayList>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace tunavo {

namespace {

constexpr int kAnswerWithinMs = 10000;

} // namespace

bool handOver(const QDBusConnection& bus, const std::vector<std::string>& paths) {
    if (!bus.isConnected())
        return false;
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
    return bus.call(call, QDBus::Block, kAnswerWithinMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace tunavo
