// MPRIS on a private session bus against the real window: each method reaches
// the dispatcher, each property follows the player's state, with its signals.
#include "player/mpris/mpris_service.h"

#include "player/main/logic/speeds.h"
#include "tests/player/desktop/desktop_fixture.h"
#include "tests/support/private_bus.h"
#include "tests/support/test_env.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace tunavo::testing {
namespace {

// Runs the real window and its MPRIS service on a private bus, with the service and the client on
// separate connections in one process and one thread. A test brings the player into a start state,
// then calls over the bus or clicks a button. The result is read from three places: the device
// commands in mci, the properties read back over the bus, and the signals gathered in log. The bus
// is shared by a whole suite, while window, service and signal log are fresh for a test. Both
// sides answer on this thread, so waiting has to keep the event loop running.
constexpr char kPlayer[] = "org.mpris.MediaPlayer2.Player";
constexpr char kRoot[] = "org.mpris.MediaPlayer2";
constexpr char kProps[] = "org.freedesktop.DBus.Properties";

// D-Bus values as plain Qt ones: maps inside variants come as arguments.
QVariant Plain(const QVariant& value) {
    // Unwraps a D-Bus variant and starts again on its content, so variants nested in variants come
    // out flat as well.
    if (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        return Plain(value.value<QDBusVariant>().variant());
    // A container inside a variant arrives still marshalled. Maps are unpacked here; an argument
    // of another kind, such as an array, is returned as it came.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        if (arg.currentType() == QDBusArgument::MapType) {
            QVariantMap map = qdbus_cast<QVariantMap>(arg);
            // An entry can itself hold a variant or a marshalled map, so the values go through the
            // same unwrapping.
            for (auto it = map.begin(); it != map.end(); ++it)
                it.value() = Plain(it.value());
            return map;
        }
    }
    return value;
}

} // namespace

// Keeps every signal the client sees.
class SignalLog : public QObject {
    Q_OBJECT
  public:
    // Grows in order of arrival until a test clears it. A signal from an earlier action still
    // counts as seen if it is not cleared first.
    QList<QDBusMessage> messages;
  public Q_SLOTS:
    // Connected by its signature as text, in SLOT(Take(QDBusMessage)), so a rename here is not
    // caught by the compiler but fails when connecting.
    void Take(const QDBusMessage& message) { messages.append(message); }
};

namespace {

class MprisTest : public DesktopTest {
  protected:
    // Runs once for each suite built on this fixture, so the second suite gets a new bus at a new
    // address.
    static void SetUpTestSuite() { bus_ = new PrivateBus; }
    static void TearDownTestSuite() {
        // Qt keeps connections by name, and connecting again under a known name returns the old
        // one. Without these calls the next suite would get connections to the bus deleted below.
        // A new connection name used in a test belongs in this list too.
        QDBusConnection::disconnectFromBus(QStringLiteral("tunavo-test-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("tunavo-test-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("tunavo-test-second"));
        QDBusConnection::disconnectFromBus(QStringLiteral("tunavo-test-held"));
        delete bus_;
        bus_ = nullptr;
    }
    // The first call under a name opens the connection; later calls in the same suite get that
    // same one back. Needs bus_ to be set.
    static QDBusConnection bus(const char* name) {
        return QDBusConnection::connectToBus(bus_->address(), QString::fromLatin1(name));
    }

    // The base class receives the service's connection and brings up the player, before the
    // client's connection is opened. Two connections make the calls travel over the bus as they
    // would from another program.
    MprisTest() : DesktopTest(bus("tunavo-test-service")), client(bus("tunavo-test-client")) {
        EXPECT_FALSE(bus_->address().isEmpty());
        EXPECT_TRUE(desktop.mpris());
        // The two signals belong to different interfaces: Seeked to the player's own,
        // PropertiesChanged to the standard properties interface.
        for (const char* name : {"PropertiesChanged", "Seeked"})
            client.connect(QLatin1String(kMprisService), QLatin1String(kMprisPath),
                           QLatin1String(std::string(name) == "Seeked" ? kPlayer : kProps),
                           QLatin1String(name), &log, SLOT(Take(QDBusMessage)));
    }
    ~MprisTest() override {
        client.disconnect(QLatin1String(kMprisService), QLatin1String(kMprisPath), QString(),
                          QString(), &log, SLOT(Take(QDBusMessage)));
    }

    // Sends one call to the service and returns the raw reply. An error comes back as a message of
    // type ErrorMessage, so callers that care check the type.
    QDBusMessage Call(const char* interface, const char* method, const QVariantList& args = {}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QLatin1String(kMprisService), QLatin1String(kMprisPath),
                                           QLatin1String(interface), QLatin1String(method));
        call.setArguments(args);
        // The service answers on this thread: wait with the events running.
        QDBusPendingCall pending = client.asyncCall(call, 10000);
        // The wait of 15 s is longer than the call's own 10 s limit, so a service that never
        // answers ends as a finished call with an error reply before the wait gives up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 15000)) << method;
        return pending.reply();
    }
    QVariant Get(const char* interface, const char* name) {
        const QDBusMessage reply =
            Call(kProps, "Get", {QLatin1String(interface), QLatin1String(name)});
        // A reply without arguments gives an invalid QVariant, which fails the caller's comparison
        // instead of reading past the end of the list.
        return reply.arguments().isEmpty() ? QVariant() : Plain(reply.arguments()[0]);
    }
    QDBusMessage Set(const char* name, const QVariant& value) {
        // The properties interface takes the new value as a variant. Without the QDBusVariant
        // wrapper a double would go out as a bare double and the call would not match the
        // signature of Set.
        return Call(kProps, "Set",
                    {QLatin1String(kPlayer), QLatin1String(name),
                     QVariant::fromValue(QDBusVariant(value))});
    }
    QVariantMap metadata() { return Get(kPlayer, "Metadata").toMap(); }

    // Waits for a PropertiesChanged of the player that carries name; its value.
    QVariant changed(const char* name) {
        // Stays invalid until a matching signal is found, and is what the caller gets after a
        // timeout, along with a failed expectation.
        QVariant value;
        const bool seen = QTest::qWaitFor(
            [&] {
                // Scans the whole log on each poll and does not stop at a match, so the newest
                // value wins when a property was signalled more than once. Signals already in the
                // log count, so clear it before the action under test.
                for (const QDBusMessage& m : log.messages) {
                    if (m.member() != QLatin1String("PropertiesChanged"))
                        continue;
                    // The arguments are the interface name, the map of changed values and the list
                    // of invalidated names; the map is at index 1. A missing argument becomes an
                    // empty map and is passed over.
                    const QVariantMap changed = Plain(m.arguments().value(1)).toMap();
                    if (changed.contains(QLatin1String(name)))
                        value = changed.value(QLatin1String(name));
                }
                return value.isValid();
            },
            5000);
        EXPECT_TRUE(seen) << "no PropertiesChanged for " << name;
        return value;
    }

    static PrivateBus* bus_;
    QDBusConnection client;
    SignalLog log;
};

PrivateBus* MprisTest::bus_ = nullptr;

// One row of the method table: the state to start from, the call, the device commands it must
// cause and the playback status afterwards.
struct MethodCase {
    const char* method;
    Start start;
    // A function and not a ready list, because the id of the current track can be asked for only
    // once the start state is prepared.
    std::function<QVariantList(MprisTest&)> args;
    Commands expected;
    const char* status;
};

QVariantList None(MprisTest&) {
    return {};
}
// Offsets and positions on the bus are in microseconds, while the device commands count
// milliseconds: 5000000 here is 5000 there.
std::function<QVariantList(MprisTest&)> offset(qlonglong us) {
    return [us](MprisTest&) { return QVariantList{us}; };
}

class MprisMethods : public MprisTest {
  public:
    // Asks the service over the bus, so the id is the one a client would see at that moment.
    QDBusObjectPath trackId() {
        return metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    }
};

TEST_F(MprisMethods, EachMethodReachesTheDispatcher) {
    // Builds the arguments of SetPosition. A null track stands for the current one, looked up when
    // the case runs; a path is sent as it is, to name a track that is not the current one. The
    // cast holds because these cases run in MprisMethods alone.
    const auto at = [](const char* track, qlonglong us) {
        return [track, us](MprisTest& t) {
            const QDBusObjectPath id = track ? QDBusObjectPath(QLatin1String(track))
                                             : static_cast<MprisMethods&>(t).trackId();
            return QVariantList{QVariant::fromValue(id), us};
        };
    };
    // The playing track is at 60000 ms of 200000. Seeking by 5000000 us gives 60000 + 5000 =
    // 65000; seeking by -70000000 would give -10000 and is held at 0. SetPosition to 300000000 us
    // lies past the end and is ignored, as is a position for another track's id. An empty command
    // list means that the call is accepted but leaves the device alone.
    const MethodCase cases[] = {
        {"Play", Start::kStopped, None, playOf(1), "Playing"},
        {"Play", Start::kPlayingRow1, None, {}, "Playing"},
        {"Pause", Start::kPlayingRow1, None, {"pause mp3"}, "Paused"},
        {"Pause", Start::kPaused, None, {}, "Paused"},
        {"PlayPause", Start::kPlayingRow1, None, {"pause mp3"}, "Paused"},
        {"PlayPause", Start::kPaused, None, playOf(1), "Playing"},
        {"Stop", Start::kPlayingRow1, None, {"stop mp3", "close all"}, "Stopped"},
        {"Next", Start::kPlayingRow1, None, playOf(2, true), "Playing"},
        {"Previous", Start::kPlayingRow2, None, playOf(1, true), "Playing"},
        {"Seek",
         Start::kPlayingRow1,
         offset(5000000),
         {"status mp3 position", "play mp3 from 65000"},
         "Playing"},
        {"Seek",
         Start::kPlayingRow1,
         offset(-70000000),
         {"status mp3 position", "play mp3 from 0"},
         "Playing"},
        {"Seek", Start::kPaused, offset(5000000), {}, "Paused"},
        {"SetPosition",
         Start::kPlayingRow1,
         at(nullptr, 7000000),
         {"play mp3 from 7000"},
         "Playing"},
        {"SetPosition",
         Start::kPlayingRow1,
         at("/org/tunavo/Tunavo/Track/999", 7000000),
         {},
         "Playing"},
        {"SetPosition", Start::kPlayingRow1, at(nullptr, 300000000), {}, "Playing"},
        // A paused track stays silent: the desktop's seek does not set it sounding.
        {"SetPosition", Start::kPaused, at(nullptr, 7000000), {}, "Paused"},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " from start " + std::to_string(int(c.start)));
        // The cases share one window, so the state left by the one before is cleared before the
        // next start state is built.
        Click(button::kStop);
        Click(button::kClearPlaylist);
        prepare(c.start);
        // Built before the command log is emptied, because looking up the track id is itself a
        // call to the service. What remains in the log afterwards belongs to the method under
        // test.
        const QVariantList args = c.args(*this);
        mci.Take();
        const QDBusMessage reply = Call(kPlayer, c.method, args);
        // Calls that have no effect in the current state must still get a normal reply, not an
        // error.
        EXPECT_EQ(QDBusMessage::ReplyMessage, reply.type()) << reply.errorMessage().toStdString();
        EXPECT_EQ(c.expected, mci.Take());
        EXPECT_EQ(QString::fromLatin1(c.status), Get(kPlayer, "PlaybackStatus").toString());
    }
}

TEST_F(MprisMethods, RaiseShowsTheWindowAndQuitClosesIt) {
    // Hidden first, so that being visible afterwards can only come from Raise.
    window.hide();
    Call(kRoot, "Raise");
    EXPECT_TRUE(window.isVisible());
    prepare(Start::kPlayingRow1);
    Call(kRoot, "Quit");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ((Commands{"stop mp3", "close all"}), mci.Take()); // closing stops what plays
}

TEST_F(MprisMethods, OpenUriAndOpenFilesAppendAndStartTheFirst) {
    TempDir dir;
    // The names cover a space, which a URI writes as %20, a line break with a byte that is not
    // valid UTF-8, and a file that is not an MP3.
    for (const char* name : {"one b.mp3", "two\n\xe9.mp3", "skip.txt"})
        std::ofstream(dir / name) << "x";
    // A row is there beforehand, so appending shows: the opened file must become row 2 and leave
    // row 1 in place.
    addTracks(1);
    Call(kPlayer, "OpenUri",
         {QStringLiteral("file://") + QString::fromStdString(dir / "one%20b.mp3")});
    ASSERT_EQ(2, window.lstFiles().rowCount());
    EXPECT_EQ("one b.mp3", window.lstFiles().subItemText(2, sub_item::kFileName));
    EXPECT_EQ(2, Current());
    EXPECT_EQ("P", mark(2));

    // Paths go out as byte arrays because a D-Bus string must be valid UTF-8, which the second
    // name is not.
    qDBusRegisterMetaType<QByteArrayList>();
    // The folder itself is handed over. Its two MP3 files become rows 3 and 4, although the first
    // is already in row 2, and skip.txt is left out. The first of the new rows becomes current.
    Call(kTunavoInterface, "OpenFiles",
         {QVariant::fromValue(QByteArrayList{QByteArray::fromStdString(dir.path())})});
    ASSERT_EQ(4, window.lstFiles().rowCount());
    EXPECT_EQ("two\n\xe9.mp3", window.lstFiles().subItemText(4, sub_item::kFileName));
    EXPECT_EQ(3, Current());
    EXPECT_EQ("P", mark(3));
    EXPECT_EQ("U", mark(4));
}

TEST_F(MprisMethods, CallsThatComeWhileAPlayerStartsWaitForItsOwnFiles) {
    TempDir dir;
    for (const char* name : {"own.mp3", "handed 1.mp3", "handed 2.mp3"})
        std::ofstream(dir / name) << "x";
    // On the bus before its window exists, as a start claims the name.
    auto held = std::make_unique<MprisService>();
    ASSERT_TRUE(held->listenOn(bus("tunavo-test-held")));
    ASSERT_TRUE(held->takeInstanceName());
    // Asked of the service and kept before it is moved away. The fixture's own player is on the
    // same bus, so the calls must be addressed to this name and not to kMprisService.
    const QString name = held->serviceName();
    qDBusRegisterMetaType<QByteArrayList>();
    std::vector<QDBusPendingCall> calls;
    for (const char* file : {"handed 1.mp3", "handed 2.mp3"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, QLatin1String(kMprisPath),
                                                           QLatin1String(kTunavoInterface),
                                                           QStringLiteral("OpenFiles"));
        call << QVariant::fromValue(QByteArrayList{QByteArray::fromStdString(dir / file)});
        // Not waited for here: no answer comes until the calls are released, so waiting would run
        // into the 10 s limit.
        calls.push_back(client.asyncCall(call, 10000));
    }
    // Runs the events so that both calls arrive while there is still no window.
    QTest::qWait(200);

    frmMain starting(seams());
    DesktopControl desktop(starting, std::move(held));
    // The player's own file is added while both calls are pending, and must end up in front of
    // theirs.
    desktop.addFiles({dir / "own.mp3"}, true);
    // Time for a call to slip through too early. One row and two unfinished calls then show that
    // they are still held.
    QTest::qWait(200);
    EXPECT_EQ(1, starting.lstFiles().rowCount());
    EXPECT_FALSE(calls[0].isFinished() || calls[1].isFinished());

    // Releases the calls. Their files follow the player's own in the order the calls were sent.
    desktop.answerHeldCalls();
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls[1].isFinished(); }, 10000));
    for (const QDBusPendingCall& call : calls)
        EXPECT_FALSE(call.isError()) << call.error().message().toStdString();
    ASSERT_EQ(3, starting.lstFiles().rowCount());
    const char* rows[] = {"own.mp3", "handed 1.mp3", "handed 2.mp3"};
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(rows[row - 1], starting.lstFiles().subItemText(row, sub_item::kFileName));
}

TEST_F(MprisMethods, WrongCallsAreRefusedAndSendNothing) {
    // With a track playing, a seek or pause let through by mistake would show up as a device
    // command.
    prepare(Start::kPlayingRow1);
    // Four kinds of refusal follow: an argument of the wrong type, an unknown method, a property
    // that is read-only, and a writable one given a value of the wrong type.
    EXPECT_EQ(QDBusMessage::ErrorMessage, Call(kPlayer, "Seek", {QStringLiteral("far")}).type());
    EXPECT_EQ(QDBusMessage::ErrorMessage, Call(kPlayer, "Rewind").type());
    EXPECT_EQ(QDBusMessage::ErrorMessage, Set("PlaybackStatus", QStringLiteral("Paused")).type());
    EXPECT_EQ(QDBusMessage::ErrorMessage, Set("Volume", QStringLiteral("loud")).type());
    EXPECT_TRUE(mci.Take().empty());
}

// The player changes through its buttons; the bus follows.
struct Step {
    const char* what;
    // Null when the row checks a further effect of the action above it; the signals gathered since
    // that action are then searched again.
    std::function<void(MprisTest&)> act;
    const char* property;
    const char* metadataKey; // for Metadata: the entry that shows the change
    QVariant expected;
};

class MprisProperties : public MprisTest {
  public:
    // Public ways to the fixture's helpers, for table functions that get the base fixture and cast
    // it to this class.
    void Do(int button) { Click(button); }
    void Add(int n) { addTracks(n); }
};

TEST_F(MprisProperties, EachPropertyFollowsTheStateWithItsSignal) {
    // Scripted before anything plays. The 200000 ms answered by the device must appear as
    // mpris:length 200000000, in microseconds.
    mci.script("status mp3 length", {"200000"});
    auto click = [](int b) {
        return [b](MprisTest& t) { static_cast<MprisProperties&>(t).Do(b); };
    };
    // The rows build on each other and cannot be reordered: CanSeek turns true with playing and
    // false again with pausing, CanGoPrevious turns true once the player has left the first row,
    // and the NoTrack id appears when the list is emptied after stopping.
    const Step steps[] = {
        {"rows arrive", [](MprisTest& t) { static_cast<MprisProperties&>(t).Add(3); }, "CanPlay",
         nullptr, true},
        {"rows arrive", nullptr, "CanPause", nullptr, true},
        {"rows arrive", nullptr, "CanGoNext", nullptr, true},
        {"rows arrive", nullptr, "Metadata", "xesam:title", QStringLiteral("track1")},
        {"play", click(button::kPlay), "PlaybackStatus", nullptr, QStringLiteral("Playing")},
        {"play", nullptr, "CanSeek", nullptr, true},
        {"play", nullptr, "Metadata", "mpris:length", qlonglong(200000000)},
        {"pause", click(button::kPause), "PlaybackStatus", nullptr, QStringLiteral("Paused")},
        {"pause", nullptr, "CanSeek", nullptr, false},
        {"louder", click(button::kIncreaseVolume), "Volume", nullptr, 0.664},
        {"fast", click(button::kFastPlay), "Rate", nullptr, 1.5},
        {"random", click(button::kRandomSelect), "Shuffle", nullptr, true},
        {"next", click(button::kNext), "CanGoPrevious", nullptr, true},
        {"next", nullptr, "Metadata", "xesam:title", QStringLiteral("track2")},
        {"next", nullptr, "Metadata", "xesam:url", QStringLiteral("file:///Music/track2.mp3")},
        {"stop", click(button::kStop), "PlaybackStatus", nullptr, QStringLiteral("Stopped")},
        {"clear", click(button::kClearPlaylist), "CanPlay", nullptr, false},
        {"clear", nullptr, "Metadata", "mpris:trackid",
         QVariant::fromValue(
             QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")))},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.what) + ": " + step.property);
        if (step.act) {
            // Emptied before an action and not before the rows without one, because one action's
            // signals can serve several rows.
            log.messages.clear();
            step.act(*this);
        }
        // The signal is awaited first, then the property is read, so both are compared after the
        // change has gone through.
        QVariant signalled = changed(step.property);
        QVariant got = Get(kPlayer, step.property);
        // Metadata is signalled as a whole map. Comparing the one entry keeps the row independent
        // of the others.
        if (step.metadataKey) {
            signalled = signalled.toMap().value(QLatin1String(step.metadataKey));
            got = got.toMap().value(QLatin1String(step.metadataKey));
        }
        EXPECT_EQ(step.expected, signalled) << signalled.toString().toStdString();
        EXPECT_EQ(step.expected, got) << got.toString().toStdString();
    }
}

TEST_F(MprisProperties, ATrackClearedAwayIsStillNamedWhileItSounds) {
    prepare(Start::kPlayingRow1);
    // Clearing the list does not stop the sound, so the track that plays no longer has a row.
    Click(button::kClearPlaylist);
    window.lstFiles().append("C:\\Other\\", "new.mp3"); // current, but not what sounds
    const QString title = QStringLiteral("xesam:title");
    EXPECT_EQ(QStringLiteral("track1"), metadata().value(title).toString());
    EXPECT_EQ(qlonglong(200000000), metadata().value(QStringLiteral("mpris:length")).toLongLong());
    Click(button::kStop);
    EXPECT_EQ(QStringLiteral("new"), metadata().value(title).toString()); // the current row now
    // The length is known from the playing device. For a row that is merely current the entry is
    // missing altogether, not zero.
    EXPECT_FALSE(metadata().contains(QStringLiteral("mpris:length")));
}

TEST_F(MprisProperties, PositionIsTheDevicesAndSeeksAreSignalled) {
    prepare(Start::kPlayingRow1);
    EXPECT_EQ(qlonglong(60000000), Get(kPlayer, "Position").toLongLong());
    // Drops the signals from preparing, so that a Seeked found below comes from the click on the
    // bar.
    log.messages.clear();
    window.logic().Timer().ProgressBar_MouseDown(1807.5); // the bar's middle
    // Starts as an invalid message; its type becomes SignalMessage once a Seeked has been copied
    // into it, which ends the wait.
    QDBusMessage seeked;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QDBusMessage& m : log.messages)
                if (m.member() == QLatin1String("Seeked"))
                    seeked = m;
            return seeked.type() == QDBusMessage::SignalMessage;
        },
        5000));
    // Half of the 200 s track, in microseconds.
    EXPECT_EQ(qlonglong(100000000), seeked.arguments().value(0).toLongLong());
}

TEST_F(MprisProperties, WritablePropertiesGoThroughTheButtons) {
    struct Case {
        const char* property;
        QVariant value;
        Commands expected;
    };
    // The cases run in order on one state. Volume moves in button steps of 166: 0.9 goes through
    // 664 to 830 and stops there, so asking for 0.9 again sends nothing, and 0.0 walks back down
    // from 830 to 166. A rate between two speeds goes to one the player has: 0.6 to 500, 1.4 to
    // 1500.
    const Case cases[] = {
        {"Volume", 0.9, {"setaudio mp3 volume to 664", "setaudio mp3 volume to 830"}},
        {"Volume", 0.9, {}},
        {"Volume",
         0.0,
         {"setaudio mp3 volume to 664", "setaudio mp3 volume to 498", "setaudio mp3 volume to 332",
          "setaudio mp3 volume to 166"}},
        {"Rate", 0.6, {"set mp3 speed 500"}},
        {"Rate", 1.4, {"set mp3 speed 1500"}},
        {"Rate", 1.0, {"set mp3 speed 1000"}},
        {"Shuffle", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(QDBusMessage::ReplyMessage, Set(c.property, c.value).type());
        EXPECT_EQ(c.expected, mci.Take());
    }
    // Shuffle sends no device command, so its effect is checked in the player's state and on the
    // bus.
    EXPECT_TRUE(vars().IsRandom());
    EXPECT_EQ(QVariant(true), Get(kPlayer, "Shuffle"));
}

// Each row of the speed table, walked through every reader: its button sets
// its rate on the device and its caption, the next track is set to it again,
// the bus reads and writes it, and the bus's bounds are the table's extremes.
TEST_F(MprisProperties, EachSpeedOfTheTableReachesEveryReader) {
    const int speeds = static_cast<int>(std::size(kSpeeds));
    // One track more than there are speeds: each pass moves on by one row, and the last pass still
    // needs a next track.
    addTracks(speeds + 1);
    Click(button::kPlay);
    mci.Take();
    // Extremes are gathered from the table during the walk and compared with the bus's bounds at
    // the end, so new speeds are covered without changing this test.
    double slowest = kSpeeds[0].rate(), fastest = slowest;
    for (int i = 0; i < speeds; ++i) {
        const Speed& speed = kSpeeds[i];
        // The following row of the table, wrapping to the first after the last. It is chosen
        // before the bus sets the speed, so that the write is a real change.
        const Speed& other = kSpeeds[(i + 1) % speeds];
        SCOPED_TRACE(speed.caption);
        slowest = std::min(slowest, speed.rate());
        fastest = std::max(fastest, speed.rate());
        // The table holds thousandths: 1500 is sent to the device as 1500 and read on the bus as
        // 1.5.
        const Commands chosen = {"set mp3 speed " + std::to_string(speed.perMille)};

        Click(speed.button);
        EXPECT_EQ(chosen, mci.Take());
        EXPECT_EQ(speed.caption, Caption(Label::PlayMode1));
        EXPECT_EQ(QVariant(speed.rate()), Get(kPlayer, "Rate"));

        Click(button::kNext);
        // The walk starts on row 1, so pass i moves to row i + 2.
        Commands next = playOf(i + 2, true);
        // A newly opened device already runs at kOpenedDeviceRate, so the speed command follows
        // only for the other speeds.
        if (speed.perMille != kOpenedDeviceRate)
            next.insert(next.end(), chosen.begin(), chosen.end());
        EXPECT_EQ(next, mci.Take()) << "the next track plays at the speed too";
        EXPECT_EQ(speed.caption, Caption(Label::PlayMode1));

        Click(other.button);
        // Discards the commands of the detour, leaving those caused by the write from the bus.
        mci.Take();
        EXPECT_EQ(QDBusMessage::ReplyMessage, Set("Rate", speed.rate()).type());
        EXPECT_EQ(chosen, mci.Take()) << "the bus chooses it through its button";
        EXPECT_EQ(speed.caption, Caption(Label::PlayMode1));
    }
    EXPECT_EQ(QVariant(slowest), Get(kPlayer, "MinimumRate"));
    EXPECT_EQ(QVariant(fastest), Get(kPlayer, "MaximumRate"));
}

TEST_F(MprisProperties, TheRootSaysWhatThePlayerIs) {
    EXPECT_EQ(QVariant(QStringLiteral("Tunavo")), Get(kRoot, "Identity"));
    EXPECT_EQ(QVariant(QStringLiteral("tunavo")), Get(kRoot, "DesktopEntry"));
    EXPECT_EQ(QVariant(true), Get(kRoot, "CanQuit"));
    EXPECT_EQ(QVariant(true), Get(kRoot, "CanRaise"));
    EXPECT_EQ(QVariant(false), Get(kRoot, "HasTrackList"));
    EXPECT_EQ(QStringList{QStringLiteral("audio/mpeg")},
              Get(kRoot, "SupportedMimeTypes").toStringList());
    // GetAll returns one map of values. The loop checks that the names are present, while the
    // values are left to the other tests.
    const QDBusMessage all = Call(kProps, "GetAll", {QLatin1String(kPlayer)});
    const QVariantMap player = Plain(all.arguments().value(0)).toMap();
    for (const char* name : {"PlaybackStatus", "LoopStatus", "Rate", "Shuffle", "Metadata",
                             "Volume", "Position", "MinimumRate", "MaximumRate", "CanGoNext",
                             "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"})
        EXPECT_TRUE(player.contains(QLatin1String(name))) << name;
    // The introspection text must name the player's own interface beside the standard one, for
    // clients that discover methods and signals from it.
    const QString xml =
        Call("org.freedesktop.DBus.Introspectable", "Introspect").arguments().value(0).toString();
    for (const char* part : {"org.mpris.MediaPlayer2.Player", "name=\"SetPosition\"",
                             "name=\"Seeked\"", "org.tunavo.Tunavo1"})
        EXPECT_TRUE(xml.contains(QLatin1String(part))) << part;
}

TEST_F(MprisProperties, ASecondPlayerOnTheBusTakesANameOfItsOwn) {
    frmMain other(seams());
    // Needs a connection of its own: on the fixture's connection the plain name would already
    // belong to the same owner, and there would be no conflict to resolve.
    DesktopControl second(other, bus("tunavo-test-second"));
    ASSERT_TRUE(second.mpris());
    // The fixture's player holds the plain name, so the second adds its process id: in process
    // 1234 the name ends in .instance1234.
    EXPECT_EQ(QLatin1String(kMprisService) + QStringLiteral(".instance") +
                  QString::number(QCoreApplication::applicationPid()),
              second.mpris()->serviceName());
}

} // namespace
} // namespace tunavo::testing

#include "mpris_test.moc"
