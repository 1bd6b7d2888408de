/*
 * Checks the bridge's wire format against the scripted engine library in both directions: the
 * bytes a call sends, and the values or exceptions its reply bytes turn into. One ScriptedEngine
 * serves the tests, and init() clears its replies before each of them, so a test that sets none
 * gets a bare success byte. Table rows hold their calls as Call, which hides the differing result
 * types. initFailures looks at the bring-up itself, mostly with EngineLib objects of its own.
 */
#include "bridge/engine_exceptions.h"
#include "bridge/engine_lib.h"
#include "scripted_engine.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <qcorotask.h>

using namespace korvel;
using namespace korvel::bridge;
using korvel::test::ScriptedEngine;
using korvel::test::textReply;

namespace {
using Call = std::function<QCoro::Task<>(EngineLibApi&)>;

// Adjacent string literals join before this sees them, which lets the rows below write one field
// per line.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Awaits the call and discards its result, so operations of any result type fit one table column.
// T has to be written out, as it cannot be deduced from a lambda. The coroutine reads `call` from
// the closure, so the Call must live until its task ends.
template <class T> Call drop(std::function<QCoro::Task<T>(EngineLibApi&)> call) {
    return [call](EngineLibApi& api) -> QCoro::Task<> { co_await call(api); };
}

// Runs a call and answers the error text it failed with ("" on success).
QString callFailure(EngineLibApi& api, const Call& call) {
    try {
        // Blocks until the task is over, which keeps `call` alive long enough. What is not a
        // std::exception passes through and fails the test.
        korvel::test::waitTask(call(api));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}
} // namespace

// Lets Qt's test tables store a Call in a column and fetch it again.
Q_DECLARE_METATYPE(Call)

class BridgeWireTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedEngine> m_engine;

private Q_SLOTS:
    // Opened and initialised once, since a second init on the same bridge is refused, as
    // initFailures shows.
    void initTestCase() {
        m_engine = std::make_unique<ScriptedEngine>(ScriptedEngine::pathOf("korvel_scripted_engine"));
    }
    // Qt Test runs this before each data row too. The last operation and arguments are not
    // cleared, so a test that reads them must make its own call first.
    void init() { m_engine->clearReplies(); }

    // The rows fix the layout byte by byte. Numbers are little-endian, a text is a four-byte
    // length and its UTF-8 bytes, a list is a four-byte count and its items, and an optional is 00
    // when absent or 01 followed by its value. So 10 goes as 0a000000, and "native.dll", ten bytes
    // long, begins with the same four.
    void argumentBytes_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("manager init 10")
            << Call([](EngineLibApi& a) { return a.downloadManagerInit(10); }) << 20 << hex("0a000000");
        QTest::newRow("text native.dll")
            << drop<QString>([](EngineLibApi& a) { return a.fileSha256("native.dll"); }) << 26
            << hex("0a0000006e61746976652e646c6c");
        QTest::newRow("empty text") << drop<QString>([](EngineLibApi& a) { return a.fileSha256(""); }) << 26
                                    << hex("00000000");
        QTest::newRow("absent optional, empty texts")
            << Call([](EngineLibApi& a) { return a.initTelemetry(std::nullopt, "", ""); }) << 29
            << hex("00"
                   "00000000"
                   "00000000");
        // A null QString inside the optional still counts as present: it goes as 01 and a zero
        // length, where nullopt in the row above is the single byte 00.
        QTest::newRow("present empty optional")
            << Call([](EngineLibApi& a) { return a.initTelemetry(QString(), "", ""); }) << 29
            << hex("0100000000"
                   "00000000"
                   "00000000");
        // After the two texts come an empty list, a single 00 for a field this call does not pass,
        // and an empty environment.
        QTest::newRow("start without arguments or environment")
            << drop<ContainedProcessStartDto>(
                   [](EngineLibApi& a) { return a.containedProcessStart("a", "x", {}, {}); })
            << 6
            << hex("0100000061"
                   "0100000078"
                   "00000000"
                   "00"
                   "00000000");
        // The list gives count 2, then "1" with length 1 and "15" with length 2. After the 00
        // field the environment gives count 1, then key and value as two texts.
        QTest::newRow("start with list 1, 15 and one variable")
            << drop<ContainedProcessStartDto>([](EngineLibApi& a) {
                   return a.containedProcessStart("a", "x", {"1", "15"}, {{"K", "v"}});
               })
            << 6
            << hex("0100000061"
                   "0100000078"
                   "02000000"
                   "0100000031"
                   "020000003135"
                   "00"
                   "01000000"
                   "010000004b"
                   "0100000076");
        // 256 is 0x100 and goes as 00 01 00 00, so a swapped byte order or a number cut to one
        // byte would show, which a small value might hide.
        QTest::newRow("poll limit 256")
            << drop<ContainedProcessPollDto>([](EngineLibApi& a) { return a.containedProcessPoll("a", 256); })
            << 4
            << hex("0100000061"
                   "00010000");
        // The leading 00 is a field the call does not pass. The revision takes eight bytes, so 7
        // is followed by seven zero bytes.
        QTest::newRow("daemon cancel, revision 7") << drop<DownloadDaemonCommandDto>([](EngineLibApi& a) {
            return a.downloadDaemonCancelJob("c", "j", 7);
        }) << 9
                                                   << hex("00"
                                                          "0100000063"
                                                          "010000006a"
                                                          "0700000000000000");
        // Same start as the cancel row, then the priority in four bytes: 90 is 0x5a.
        QTest::newRow("daemon priority 90") << drop<DownloadDaemonCommandDto>([](EngineLibApi& a) {
            return a.downloadDaemonSetPriority("c", "j", 7, 90);
        }) << 16
                                            << hex("00"
                                                   "0100000063"
                                                   "010000006a"
                                                   "0700000000000000"
                                                   "5a000000");
        // The first number takes eight bytes and the second four; 25000 is 0x61a8 and goes as a8
        // 61 00 00.
        QTest::newRow("daemon watch") << drop<DownloadDaemonSnapshotDto>([](EngineLibApi& a) {
            return a.downloadDaemonWatchSnapshot(3, 25000);
        }) << 17
                                      << hex("00"
                                             "0300000000000000"
                                             "a8610000");
        // The options do name a browser, yet all five optionals go as 00. The row would fail if
        // this call began to pass the browser on.
        QTest::newRow("channel metadata sends no browser") << drop<ChannelInfoDto>([](EngineLibApi& a) {
            return a.ytdlpGetChannelMetadata(
                {"y", std::nullopt, QString("firefox"), std::nullopt, std::nullopt, std::nullopt}, "u");
        }) << 47
                                                           << hex("0100000079"
                                                                  "0100000075"
                                                                  "00"
                                                                  "00"
                                                                  "00"
                                                                  "00"
                                                                  "00");
        // Here the browser does travel, as the second of the five optionals: 01, length 2, then 66
        // 66 for "ff". The two numbers come before the optionals.
        QTest::newRow("playlist sends the browser")
            << drop<std::pair<PlaylistInfoDto, QList<PlaylistVideoDto>>>([](EngineLibApi& a) {
                   return a.ytdlpGetPlaylistInfo(
                       {"y", std::nullopt, QString("ff"), std::nullopt, std::nullopt, std::nullopt}, "u", 0, 0);
               })
            << 48
            << hex("0100000079"
                   "0100000075"
                   "00000000"
                   "00000000"
                   "00"
                   "01020000006666"
                   "00"
                   "00"
                   "00");
        // A private configuration file travels last, after the JavaScript runtime.
        QTest::newRow("channel listing sends the private configuration")
            << drop<std::pair<ChannelInfoDto, QList<PlaylistVideoDto>>>([](EngineLibApi& a) {
                   return a.ytdlpGetChannelInfo({"y", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                 QString("c")},
                                                "u", 1, 2);
               })
            << 46
            << hex("0100000079"
                   "0100000075"
                   "01000000"
                   "02000000"
                   "00"
                   "00"
                   "00"
                   "00"
                   "010100000063");
    }

    void argumentBytes() {
        QFETCH(Call, call);
        QFETCH(int, operation);
        QFETCH(QByteArray, expected);
        // Every scripted answer is a bare success; decoding may fail, the
        // bytes sent are what this checks.
        callFailure(m_engine->api(), call);
        // The scripted engine records the operation and its bytes before it posts the reply, so
        // both are there even when the call then fails to decode.
        QCOMPARE(m_engine->lastOperation(), operation);
        // Compared as spaced hex so that a mismatch prints readable bytes.
        QCOMPARE(m_engine->lastArguments().toHex(' '), expected.toHex(' '));
    }

    // Every reply goes to the same call, one that returns a bool. The first byte is the status: 0
    // for success with the value behind it, 1 for an error text, 3 for a panic text, and 7 as one
    // the bridge does not know.
    void replies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("true") << hex("0001") << "true";
        QTest::newRow("false") << hex("0000") << "false";
        QTest::newRow("non-zero byte is true") << hex("0002") << "true";
        QTest::newRow("error reply") << textReply(1, "revisionConflict")
                                     << "EngineException(revisionConflict)";
        QTest::newRow("panic reply") << textReply(3, "boom") << "EnginePanicException(boom)";
        QTest::newRow("unknown status")
            << hex("07") << "Exception: Unexpected reply status 7 from the engine";
        QTest::newRow("empty reply") << QByteArray() << "Exception: The engine sent an empty reply";
        QTest::newRow("short bool") << hex("00") << "Exception: Malformed reply";
        // The length says ten (0a), but only the three bytes of "abc" follow.
        QTest::newRow("short error text") << hex("010a000000616263") << "Exception: Malformed reply";
        // c3 opens a two-byte character and 28 cannot continue one, so the text is refused rather
        // than repaired.
        QTest::newRow("malformed UTF-8") << hex("0102000000c328") << "Exception: Malformed reply";
        // Read as a signed 32-bit number, ffffffff is -1.
        QTest::newRow("negative text length") << hex("01ffffffff") << "Exception: Malformed reply";
    }

    void replies() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, outcome);
        // Set under -1, so the rows need not know the operation number of the call below.
        m_engine->setReply(-1, reply);
        QString got;
        try {
            got = korvel::test::waitTask(m_engine->api().containedProcessCancel("a")) ? "true" : "false";
        } catch (const std::exception& error) {
            got = QString::fromUtf8(error.what());
        }
        // Compares the beginning only, since a message may go on with details after the fixed
        // part.
        QVERIFY2(got.startsWith(outcome), qPrintable(got));
    }

    void errorReplyTypes() {
        m_engine->setReply(-1, textReply(1, "revisionConflict: job j is at revision 8"));
        try {
            korvel::test::waitTask(m_engine->api().downloadDaemonPauseJob("c", "j", 7));
            // QFAIL notes the failure and returns from the test; it throws nothing the handler
            // below could catch. An exception of another type leaves the function and fails the
            // test as well.
            QFAIL("no error");
        } catch (const EngineException& error) {
            QCOMPARE(error.message(), QStringLiteral("revisionConflict: job j is at revision 8"));
            QVERIFY(error.toString().contains("revisionConflict"));
        }
        m_engine->setReply(-1, textReply(3, "it broke"));
        try {
            korvel::test::waitTask(m_engine->api().fileSha256("x"));
            QFAIL("no error");
        } catch (const EnginePanicException& error) {
            QCOMPARE(error.message(), QStringLiteral("it broke"));
        }
        // An operation without an error type cannot take an error reply.
        m_engine->setReply(-1, textReply(1, "nope"));
        const QString text =
            callFailure(m_engine->api(), drop<QString>([](EngineLibApi& a) { return a.nativeBridgeAbi(); }));
        // The message must carry the whole reply in hex: status 01, length 04 00 00 00, then the
        // four letters of "nope".
        QVERIFY2(text.contains("without an error decoder") && text.contains("01 04 00 00 00 6e 6f 70 65"),
                 qPrintable(text));
    }

    void successWithoutResultIsOneByte() {
        m_engine->setReply(-1, hex("00"));
        // There is no value to compare; an exception from the call would fail the test.
        korvel::test::waitTask(m_engine->api().downloadCancel("x"));
    }

    // Counts and lengths that do not fit the bytes behind them must end in an error, not in a huge
    // allocation or a read past the end. In the second row the text claims ffffff7f, which is
    // 2147483647 bytes, and one byte follows. The third stops after an empty line list, where the
    // flags should begin.
    void hostileCounts_data() {
        QTest::addColumn<QByteArray>("reply");
        // Line count of four billion with a few bytes behind it.
        QTest::newRow("poll line count") << hex("00ffffffff0000");
        // One line whose text claims more bytes than follow.
        QTest::newRow("line text length") << hex("0001000000"
                                                 "06000000"
                                                 "7374646f7574"
                                                 "ffffff7f41");
        // Truncated after the line list.
        QTest::newRow("missing flags") << hex("0000000000");
    }

    void hostileCounts() {
        QFETCH(QByteArray, reply);
        m_engine->setReply(-1, reply);
        const QString text = callFailure(m_engine->api(), drop<ContainedProcessPollDto>([](EngineLibApi& a) {
                                           return a.containedProcessPoll("a", 256);
                                       }));
        QVERIFY2(text.startsWith("Exception: Malformed reply"), qPrintable(text));
    }

    // Follows one poll record field by field, status byte first. Each line is two texts, the
    // stream and then its content. The exit code is an optional, so 01 comes before the 3, and the
    // dropped count takes eight bytes.
    void pollRecordDecodes() {
        // Two lines, finished, paused flag, exit code 3, 2 dropped; extra
        // bytes after the record are ignored.
        m_engine->setReply(-1, hex("00"
                                   "02000000"
                                   "06000000"
                                   "7374646f7574"
                                   "01000000"
                                   "61"
                                   "06000000"
                                   "737464657272"
                                   "00000000"
                                   "01"
                                   "00"
                                   "0103000000"
                                   "0200000000000000"
                                   "ffff"));
        const auto poll = korvel::test::waitTask(m_engine->api().containedProcessPoll("a", 256));
        QCOMPARE(poll.lines.size(), 2);
        QCOMPARE(poll.lines[0].stream, QStringLiteral("stdout"));
        QCOMPARE(poll.lines[0].text, QStringLiteral("a"));
        QCOMPARE(poll.lines[1].stream, QStringLiteral("stderr"));
        // The second line's text has length 0. QString comparison treats empty and null alike, so
        // it does not matter which of them the decoder makes.
        QCOMPARE(poll.lines[1].text, QString());
        QVERIFY(poll.finished);
        QCOMPARE(poll.exitCode, std::optional<int32_t>(3));
        QCOMPARE(poll.droppedLineCount, uint64_t(2));
    }

    // The smallest jobs (empty texts, absent optionals, zero numbers) are
    // 66 bytes each; a list of them is not mistaken for a hostile count.
    void smallestJobsDecode() {
        // Four jobs of 66 bytes are 264 zero bytes, with 13 more after them. A count check that
        // took 70 bytes as the least size would ask for 280, find 277 and refuse a valid reply.
        const QByteArray jobs(4 * 66, '\0');
        // Status 0 and count 4 come before the jobs; after them an empty event list, the last
        // sequence in eight bytes and a closing 00.
        m_engine->setReply(-1, hex("0004000000") + jobs +
                                   hex("00000000"
                                       "0700000000000000"
                                       "00"));
        const auto snapshot = korvel::test::waitTask(m_engine->api().downloadDaemonWatchSnapshot(0, 0));
        QCOMPARE(snapshot.jobs.size(), 4);
        QVERIFY(snapshot.events.isEmpty());
        QCOMPARE(snapshot.lastSequence, int64_t(7));
    }

    void initFailures() {
        // The cases below use new EngineLib objects, because the shared one is already initialised
        // and would be refused before its library was looked at.
        EngineLib fresh;
        try {
            fresh.api();
            QFAIL("api before init");
        } catch (const BridgeStateException& error) {
            QVERIFY(error.message().contains("has not been initialized"));
        }

        EngineLib wrongHash;
        try {
            // This library answers with a content hash that differs from the one the bridge was
            // built with.
            korvel::test::waitTask(
                wrongHash.init(ExternalLibrary::open(ScriptedEngine::pathOf("korvel_wrong_hash_engine"))));
            QFAIL("hash accepted");
        } catch (const BridgeStateException& error) {
            QVERIFY2(error.message().contains("out of sync"), qPrintable(error.toString()));
        }
        // A refused init must leave the object uninitialised, so it cannot be used with an engine
        // that does not match.
        QVERIFY(!wrongHash.isInitialized());

        EngineLib noHook;
        const QString noHookPath = ScriptedEngine::pathOf("korvel_no_post_hook_engine");
        try {
            korvel::test::waitTask(noHook.init(ExternalLibrary::open(noHookPath)));
            QFAIL("missing entry point accepted");
        } catch (const BridgeLoadException& error) {
            // The message has to name both the absent entry point and the library's path, so a
            // reader can tell which file is at fault.
            QVERIFY2(error.message().contains("korvel_engine_register_post_reply") &&
                         error.message().contains("open(" + noHookPath + ")"),
                     qPrintable(error.toString()));
        }

        // The same file opens again without trouble; it is the second init on one EngineLib that
        // throws.
        try {
            korvel::test::waitTask(m_engine->lib().init(
                ExternalLibrary::open(ScriptedEngine::pathOf("korvel_scripted_engine"))));
            QFAIL("second init accepted");
        } catch (const AlreadyInitializedException& error) {
            QVERIFY(error.toString().toLower().contains("already initialized"));
        }

        try {
            // Opening fails by itself, before any EngineLib takes part, and the message keeps the
            // path asked for.
            ExternalLibrary::open(QStringLiteral("/nonexistent/libkorvel_native.so"));
            QFAIL("opened a missing file");
        } catch (const BridgeLoadException& error) {
            QVERIFY(error.message().contains("/nonexistent/libkorvel_native.so"));
        }
    }
};

KORVEL_TEST_CLASS(BridgeWireTest);
#include "tst_bridge_wire.moc"
