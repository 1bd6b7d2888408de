/*
 * Drives a download's journal through its stages inside temporary workspaces and checks what it
 * records, refuses and answers after a restart. A test runs its steps under a lease, and the
 * journal keeps its state as numbered JSON revisions in a state folder, so the next lease sees
 * what earlier ones left on disk. Helpers bring a workspace to a known stage; the tests then
 * change sources, outputs, revisions or links and compare the exact message or recovery answer.
 * Order matters within a test, because later blocks build on the revisions and files of earlier
 * ones. The retention sweep and the revision writer are also tested directly.
 */
#include "core/utils/files/file_system_exception.h"
#include "features/media_output/data/checkpoint_journal_files.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/media_output/data/media_output_retention.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The id that leased() uses unless a test passes another. A journal written under 7 is foreign to
// a lease for 8.
constexpr qint64 kCheckpointDownload = 7;

// Writes the source file as well as describing it: the asset size comes from the same 1000 bytes,
// so bundle and disk agree. A test that wants them to differ must rewrite the file after this
// call. The edit test calls it for the file alone and drops the result.
MediaSourceBundle bundleOf(const QString& workspace) {
    const QByteArray bytes(1000, 'v');
    writeFile(QDir(workspace).filePath(QStringLiteral("video.mp4")), bytes);
    MediaOutputRequest request;
    request.container = QStringLiteral("mp4");
    return MediaSourceBundle(
        {MediaSourceAsset(bytes.size(), QStringLiteral("video.mp4"), MediaAssetRole::media)},
        MediaSourceLayout::merged, request, {},
        {MediaSelectedTrack{QStringLiteral("video.mp4"), 0, MediaTrackType::video, QStringLiteral("v0"),
                            std::nullopt}});
}

using Step = std::function<QCoro::Task<>(std::shared_ptr<MediaOutputCheckpoint>)>;

// Blocks until the step has finished and the lease is over, which is why steps may capture the
// caller's locals by reference. An exception that leaves the step comes out of here, and failure()
// depends on that. Two calls in a row share nothing but the disk.
void leased(const QString& workspace, Step step, qint64 id = kCheckpointDownload) {
    waitTask(MediaOutputCheckpoint::withLease(workspace, id, std::move(step)));
}

// Turns the outcome of a call into text that can be compared: the message of an E, or an empty
// string when nothing was thrown. Another standard exception becomes "<other: ...>", so a wrong
// type shows up in the comparison and does not pass for success.
template <class E> QString failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("<other: %1>").arg(QString::fromLocal8Bit(e.what()));
    }
    return QString();
}

// The name must be one of the outputs recorded with it, and its extension must fit the container,
// here mp4 for both. Otherwise the journal refuses the outcome.
MediaCheckpointOutcome mp4Outcome(const QString& name = QStringLiteral("out/video.mp4")) {
    return {name, QStringLiteral("mp4"), std::nullopt, std::nullopt};
}

// Runs the journal of a plain download up to verified outputs, then reads
// it whole, so that later reads in this process meet a history that was
// validated before.
void verified(const QString& workspace) {
    // The output has to be on disk before the record that names it. With the source it makes 1000
    // + 500 = 1500 bytes per workspace, the number the sweep test counts with.
    writeFile(QDir(workspace).filePath(QStringLiteral("out/video.mp4")), QByteArray(500, 'o'));
    leased(workspace, [workspace](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
        // These calls leave three revisions: 0000 for the sources, 0001 for processing and 0002
        // for the verified outputs. The tests that edit revisions by file name rely on this
        // numbering. The read at the end adds none.
        co_await c->create(bundleOf(workspace));
        co_await c->beginProcessing();
        QStringList names{QStringLiteral("out/video.mp4")};
        co_await c->recordVerifiedOutputs(names, mp4Outcome());
        co_await c->read();
    });
}

// Asks under a fresh lease, so the answer rests on the journal and the files as they are now. An
// unreadable journal comes back as the value invalid and not as an exception, and the damage tests
// compare exactly that.
MediaRecovery recovery(const QString& workspace, const QString& destination) {
    MediaRecovery answer = MediaRecovery::invalid;
    leased(workspace, [&answer, destination](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
        answer = co_await c->recover(destination);
    });
    return answer;
}

// An empty name gives the state folder itself with a slash at the end, which serves for listing or
// creating it.
QString stateFile(const QString& workspace, const QString& name) {
    return QDir(workspace).filePath(MediaOutputCheckpoint::kStateFolder + QLatin1Char('/') + name);
}

// Only describes files and writes none: the caller must put files of the same names and sizes into
// the workspace. Each entry becomes a media asset and one video track that uses the file name as
// its id too.
MediaSourceBundle mediaBundle(const QList<std::pair<QString, qint64>>& files, MediaSourceLayout layout,
                              MediaSourceBundle::Options options = {}) {
    MediaOutputRequest request;
    request.container = QStringLiteral("mp4");
    QList<MediaSourceAsset> assets;
    QList<MediaSelectedTrack> tracks;
    for (const auto& [name, bytes] : files) {
        assets << MediaSourceAsset(bytes, name, MediaAssetRole::media);
        tracks << MediaSelectedTrack{name, 0, MediaTrackType::video, name, std::nullopt};
    }
    return MediaSourceBundle(assets, layout, request, {}, tracks, options);
}

// An edited file written into the workspace, and the bundle that names it.
MediaSourceBundle editedBundle(const QString& workspace, const QString& name) {
    // The 600 bytes written here and the 600 in the bundle below must stay equal, or the bundle
    // would not describe its file.
    writeFile(QDir(workspace).filePath(name), QByteArray(600, 'e'));
    return mediaBundle({{name, 600}}, MediaSourceLayout::merged);
}
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies rows, and its
// namesake runs once for each of them, with fresh temporary folders wherever it uses any.
class TestMediaOutputCheckpoint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Follows the recovery answer over a whole run: deliverVerifiedOutput once the output is
    // verified, delivered once the delivery is confirmed, and invalid when the delivered file has
    // gone while the journal still claims it.
    void aDownloadIsJournalledUpToItsDelivery() {
        QTemporaryDir workspace;
        QTemporaryDir destination;
        verified(workspace.path());
        QCOMPARE(toString(recovery(workspace.path(), destination.path())),
                 QStringLiteral("deliverVerifiedOutput"));
        // The journal records a delivery but does not copy files, so the test plays the part of
        // the copier. The bytes equal the verified output and only the name differs. Without this
        // file confirmDelivered is refused, as the "delivered file missing" row shows.
        writeFile(QDir(destination.path()).filePath(QStringLiteral("Video.mp4")), QByteArray(500, 'o'));
        QList<MediaCheckpointOutput> outputs;
        bool finished = false;
        leased(workspace.path(), [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            QStringList names{QStringLiteral("Video.mp4")};
            // The intent must be journalled before the confirmation: it fixes destination and
            // names as revision 3, and the confirmation becomes revision 4. A history that jumps
            // from verified to delivered is refused on read.
            co_await c->beginDelivery(destination.path(), names);
            co_await c->confirmDelivered(destination.path());
            outputs = co_await c->outputs(destination.path());
            finished = co_await c->recordsFinishedDelivery();
        });
        QCOMPARE(outputs.size(), 1);
        QCOMPARE(outputs[0].deliveredName.value_or(QString()), QStringLiteral("Video.mp4"));
        QVERIFY(finished);
        QCOMPARE(toString(recovery(workspace.path(), destination.path())), QStringLiteral("delivered"));
        // Nothing in the journal changes here. Only the delivered file disappears, and that alone
        // turns the answer from delivered into invalid.
        QFile::remove(QDir(destination.path()).filePath(QStringLiteral("Video.mp4")));
        QCOMPARE(toString(recovery(workspace.path(), destination.path())), QStringLiteral("invalid"));
        // Revisions 0 to 4, written through staging names that are gone now.
        QCOMPARE(QDir(stateFile(workspace.path(), QString())).entryList(QDir::Files | QDir::Hidden).size(),
                 6);
    }

    // The kind is a keyword the test body branches on, and expected is the full message. A new row
    // therefore needs a matching branch below, or it runs as an ordinary delivery that is refused
    // nowhere.
    void deliveriesThatDoNotMatchAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        const QString manifest = QStringLiteral("Invalid delivery manifest");
        QTest::newRow("writers still running")
            << QStringLiteral("running") << QStringLiteral("Media writers must stop before delivery");
        QTest::newRow("two names for one output") << QStringLiteral("two names") << manifest;
        QTest::newRow("name that climbs out") << QStringLiteral("unsafe name") << manifest;
        QTest::newRow("output changed")
            << QStringLiteral("changed") << QStringLiteral("Verified output changed");
        QTest::newRow("another destination while pending")
            << QStringLiteral("moved")
            << QStringLiteral("Pending delivery cannot change its destination authority");
        QTest::newRow("delivered file missing")
            << QStringLiteral("missing")
            << QStringLiteral("Delivered files are missing or changed (missing)");
        QTest::newRow("outputs asked of another destination")
            << QStringLiteral("foreign") << QStringLiteral("Destination authority does not match checkpoint");
    }

    // Runs one delivery and bends it at a single point chosen by kind. The message is collected
    // inside the step, and only for StateError, so an exception of another type still leaves the
    // lease and fails the test.
    void deliveriesThatDoNotMatchAreRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir workspace;
        QTemporaryDir destination;
        QTemporaryDir other;
        // This path stops at recordVerifiedBase, which leaves the writers counted as running. On
        // the other path recordVerifiedOutputs is enough for a merged bundle to be delivered, with
        // no call of confirmWritersStopped.
        if (kind == QStringLiteral("running")) {
            writeFile(QDir(workspace.path()).filePath(QStringLiteral("out/video.mp4")), QByteArray(500, 'o'));
            leased(workspace.path(), [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                co_await c->create(bundleOf(workspace.path()));
                co_await c->beginProcessing();
                QStringList names{QStringLiteral("out/video.mp4")};
                co_await c->recordVerifiedBase(names, mp4Outcome());
            });
        } else {
            verified(workspace.path());
        }
        // The new content has the same 500 bytes in length, so a comparison of sizes would not
        // notice it. Only the content tells the files apart.
        if (kind == QStringLiteral("changed"))
            writeFile(QDir(workspace.path()).filePath(QStringLiteral("out/video.mp4")), QByteArray(500, 'x'));
        const QString dest = destination.path();
        const QString elsewhere = other.path();
        QString message;
        leased(workspace.path(), [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            try {
                QStringList names{QStringLiteral("Video.mp4")};
                if (kind == QStringLiteral("two names"))
                    names << QStringLiteral("Copy.mp4");
                if (kind == QStringLiteral("unsafe name"))
                    names = QStringList{QStringLiteral("../Video.mp4")};
                // The list must hold one plain name per output. Two names for the one output break
                // the count, while "../Video.mp4" has the right count but leads out of the
                // destination. Both are refused here, before anything is pending.
                co_await c->beginDelivery(dest, names);
                // The first call has succeeded by now, so the delivery is pending and bound to
                // dest. The same names for another folder must not move it.
                if (kind == QStringLiteral("moved"))
                    co_await c->beginDelivery(elsewhere, names);
                if (kind == QStringLiteral("missing"))
                    co_await c->confirmDelivered(dest);
                if (kind == QStringLiteral("foreign"))
                    co_await c->outputs(elsewhere);
            } catch (const StateError& e) {
                message = e.message();
            }
        });
        QCOMPARE(message, expected);
    }

    // The journal says outputVerified throughout, and the answer changes only because the files
    // do. The steps build on each other: the source is changed while the output is already gone,
    // so nothing is left to deliver or to process.
    void recoveryFollowsTheFilesOnDisk() {
        QTemporaryDir workspace;
        QTemporaryDir destination;
        verified(workspace.path());
        QFile::remove(QDir(workspace.path()).filePath(QStringLiteral("out/video.mp4")));
        QCOMPARE(toString(recovery(workspace.path(), destination.path())), QStringLiteral("processSources"));
        // Again 1000 bytes, only with other content. A source that no longer has its recorded
        // fingerprint cannot be processed, so it has to be acquired anew.
        writeFile(QDir(workspace.path()).filePath(QStringLiteral("video.mp4")), QByteArray(1000, 'x'));
        QCOMPARE(toString(recovery(workspace.path(), destination.path())),
                 QStringLiteral("reacquireSources"));
        // A workspace without a journal is absent and not invalid, which keeps a fresh start apart
        // from a damaged one.
        QTemporaryDir empty;
        QCOMPARE(toString(recovery(empty.path(), destination.path())), QStringLiteral("absent"));
    }

    // Once outputs are verified, repeating the same record is harmless, while a different outcome
    // or a new round of processing is refused. None of the three calls may leave a revision
    // behind.
    void verifiedOutputsAreNotReplaced() {
        QTemporaryDir workspace;
        verified(workspace.path());
        QString replaced;
        QString reprocessed;
        leased(workspace.path(), [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            QStringList names{QStringLiteral("out/video.mp4")};
            // The same record again writes nothing.
            co_await c->recordVerifiedOutputs(names, mp4Outcome());
            try {
                // Output name and container stay the same and only the fallback reason differs.
                // That is enough to make it another result and not a repetition.
                co_await c->recordVerifiedOutputs(
                    names, MediaCheckpointOutcome{QStringLiteral("out/video.mp4"), QStringLiteral("mp4"),
                                                  MediaSourceFallbackReason::unknownCodec, std::nullopt});
            } catch (const StateError& e) {
                replaced = e.message();
            }
            try {
                co_await c->beginProcessing();
            } catch (const StateError& e) {
                reprocessed = e.message();
            }
        });
        QCOMPARE(replaced, QStringLiteral("Verified output cannot be replaced"));
        QCOMPARE(reprocessed, QStringLiteral("Reuse the already verified output"));
        // The journal ended at 0002.json before these calls, so anything written by them would
        // have appeared as 0003.json.
        QVERIFY(!QFileInfo::exists(stateFile(workspace.path(), QStringLiteral("0003.json"))));
    }

    // The damage column selects a branch of the test body. The text "<type>" is no message of the
    // journal: the test sets it itself when a JsonFieldTypeError arrives.
    void damagedJournalsAreRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gap") << QStringLiteral("gap") << QStringLiteral("Invalid checkpoint sequence");
        QTest::newRow("torn") << QStringLiteral("torn") << QStringLiteral("<type>");
        // Revision 0001 has no outputs yet, so calling it delivered fails on the missing outputs
        // first. The next row changes 0002, which has them, and so gets as far as the missing
        // delivery intent.
        QTest::newRow("edited") << QStringLiteral("edited") << QStringLiteral("Missing verified outputs");
        QTest::newRow("last one edited")
            << QStringLiteral("last edited") << QStringLiteral("Invalid delivery intent");
        QTest::newRow("foreign file")
            << QStringLiteral("foreign") << QStringLiteral("Unknown checkpoint artifact");
        // Revisions 0 to 2 exist already and the body adds 3 to 258, that is 256 more, which makes
        // 259.
        QTest::newRow("too many revisions")
            << QStringLiteral("revisions") << QStringLiteral("Too many revisions");
        // The 510 staging files, the three revisions and the lock file add up to 514 entries.
        QTest::newRow("too many entries")
            << QStringLiteral("entries") << QStringLiteral("Too many checkpoint artifacts");
        QTest::newRow("too large") << QStringLiteral("large")
                                   << QStringLiteral("Invalid checkpoint sequence");
    }

    // verified() has just read this journal whole in the same process, so each kind of damage must
    // be noticed although the history once passed. The same damage has to make read() throw and
    // recovery answer invalid.
    void damagedJournalsAreRefused() {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        QTemporaryDir workspace;
        QTemporaryDir destination;
        verified(workspace.path());
        const QString second = stateFile(workspace.path(), QStringLiteral("0001.json"));
        // Replaces text in one revision file. The quotation marks belong to the search text, so a
        // whole JSON string is matched and not a part of a longer one. If nothing matches, the
        // file is written back as it was, and the comparison of messages fails.
        const auto rewrite = [&workspace](const QString& name, const char* from, const char* to) {
            const QString path = stateFile(workspace.path(), name);
            QByteArray text = readFile(path);
            text.replace(from, to);
            QFile::remove(path);
            writeFile(path, text);
        };
        if (damage == QStringLiteral("gap")) {
            // Leaves 0000, 0002 and 0005, so the sequence breaks at the second revision.
            QVERIFY(QFile::rename(second, stateFile(workspace.path(), QStringLiteral("0005.json"))));
        } else if (damage == QStringLiteral("torn")) {
            // ReadWrite keeps the content that is to be halved. Opening with WriteOnly alone would
            // empty the file first and leave nothing to tear.
            QFile file(second);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.resize(file.size() / 2);
        } else if (damage == QStringLiteral("edited")) {
            rewrite(QStringLiteral("0001.json"), "\"processing\"", "\"delivered\"");
        } else if (damage == QStringLiteral("last edited")) {
            rewrite(QStringLiteral("0002.json"), "\"outputVerified\"", "\"delivered\"");
        } else if (damage == QStringLiteral("revisions")) {
            // 259 revision files, one more than a journal may hold.
            for (int i = 3; i < 259; ++i)
                writeFile(
                    stateFile(workspace.path(), QStringLiteral("%1.json").arg(i, 4, 10, QLatin1Char('0'))),
                    "{}");
        } else if (damage == QStringLiteral("entries")) {
            // Leftover staging files count as entries too: 514 in all.
            for (int i = 0; i < 510; ++i)
                writeFile(
                    stateFile(workspace.path(), QStringLiteral("%1.write").arg(i, 4, 10, QLatin1Char('0'))),
                    "");
        } else if (damage == QStringLiteral("foreign")) {
            writeFile(stateFile(workspace.path(), QStringLiteral("notes.txt")), "x");
        } else {
            // One byte more than 256 KiB, which is 262144. The name 0003.json continues the
            // sequence without a gap, yet an oversized file is reported with the same message as a
            // broken sequence.
            writeFile(stateFile(workspace.path(), QStringLiteral("0003.json")), QByteArray(262'145, ' '));
        }
        QString message;
        leased(workspace.path(), [&message](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            try {
                co_await c->read();
            } catch (const JsonFieldTypeError&) {
                // Only the type matters for a torn file, so a fixed marker stands in for its
                // message.
                message = QStringLiteral("<type>");
            } catch (const DomainError& e) {
                message = e.message();
            }
        });
        QCOMPARE(message, expected);
        // The same journal that made read() throw must not make recovery throw. The caller gets an
        // answer it can act on.
        QCOMPARE(toString(recovery(workspace.path(), destination.path())), QStringLiteral("invalid"));
    }

    // Every revision is checked by itself and as the successor of the one
    // before: a revision changed on disk (or added) that breaks a rule
    // makes the whole journal unreadable. `from` names the revision that a
    // new one is made of; the patch, written with ' for ", is merged into it.
    void revisionRulesHoldOnRead_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("expected");
        // A row with the same name in both columns edits that revision in place. A row that writes
        // next from last adds a successor to a valid history, and so tests the step from one
        // revision to the following one.
        const QString last = QStringLiteral("0002.json");
        const QString next = QStringLiteral("0003.json");
        // Has the form of a SHA-256 value in hexadecimal, 64 digits, so the rows that use it do
        // not depend on a malformed hash.
        const QByteArray hash(64, 'a');
        QTest::newRow("another download")
            << last << last << QByteArray("{'downloadId': 99}") << QStringLiteral("Foreign checkpoint");
        QTest::newRow("another workspace") << last << last << QByteArray("{'workspace': '/elsewhere'}")
                                           << QStringLiteral("Foreign checkpoint");
        QTest::newRow("unknown version")
            << last << last << QByteArray("{'version': 7}") << QStringLiteral("Foreign checkpoint");
        QTest::newRow("unknown stage") << last << last << QByteArray("{'stage': 'cooking'}")
                                       << QStringLiteral("Invalid checkpoint history");
        // A merge patch replaces an array whole, so name, size and hash must all be given here
        // even though the row is about a changed fingerprint. The size says 999 where the recorded
        // source has 1000 bytes.
        QTest::newRow("source fingerprints changed")
            << last << last << "{'sources': [{'name': 'video.mp4', 'bytes': 999, 'sha256': '" + hash + "'}]}"
            << QStringLiteral("Invalid source fingerprints");
        // A merge patch goes into nested objects, so only the primary output changes and the
        // container stays mp4. The outcome is well formed by itself and fails because no recorded
        // output has that name.
        QTest::newRow("outcome names no output")
            << last << last << QByteArray("{'outcome': {'primaryOutput': 'out/other.mp4'}}")
            << QStringLiteral("Outcome does not match frozen intent or output");
        QTest::newRow("outcome whose file is not its container")
            << last << last << QByteArray("{'outcome': {'container': 'mkv'}}")
            << QStringLiteral("Invalid media output outcome");
        // In a merge patch null removes the member, so this row tests a verified revision without
        // any outcome and not one whose outcome is null.
        QTest::newRow("no outcome") << last << last << QByteArray("{'outcome': null}")
                                    << QStringLiteral("Missing verified outcome");
        // The stage is still outputVerified, and a destination may appear only when a delivery has
        // begun.
        QTest::newRow("destination before delivery")
            << last << last << QByteArray("{'destination': '/tmp'}") << QStringLiteral("Premature delivery");
        QTest::newRow("scratch that is no scratch") << last << last << QByteArray("{'scratch': ['out']}")
                                                    << QStringLiteral("Invalid scratch ownership");
        QTest::newRow("retired as text") << last << last << QByteArray("{'retired': 'yes'}")
                                         << QStringLiteral("Invalid cleanup authority");
        // A plain download is journalled as version 2, so this patch need not name the version. A
        // journal that holds an edit has version 4, and independent items require version 5.
        QTest::newRow("an edit in version 2") << last << last << QByteArray("{'editedBundle': {}}")
                                              << QStringLiteral("Legacy journal cannot contain an edit");
        QTest::newRow("superseded edits in version 2")
            << last << last
            << "{'supersededEdits': [[{'name': 'video.mp4', 'bytes': 1000, 'sha256': '" + hash + "'}]]}"
            << QStringLiteral("Invalid superseded edit history");
        QTest::newRow("items in version 2") << last << last << QByteArray("{'items': {}}")
                                            << QStringLiteral("Independent items require journal v5");
        // Revision 0000 opens the history, so it has to be in the source-ready stage whatever
        // follows it.
        QTest::newRow("first revision not source ready")
            << QStringLiteral("0000.json") << QStringLiteral("0000.json")
            << QByteArray("{'stage': 'processing'}") << QStringLiteral("Missing source-ready state");
        QTest::newRow("output while processing")
            << QStringLiteral("0001.json") << QStringLiteral("0001.json")
            << "{'outputs': [{'name': 'out/video.mp4', 'bytes': 500, 'sha256': '" + hash + "'}]}"
            << QStringLiteral("Premature output");
        // The patch raises the number inside the revision together with the file name. The
        // sequence therefore holds, and what is refused is the jump from outputVerified to
        // delivered.
        QTest::newRow("delivered without announcing it")
            << next << last
            << QByteArray(
                   "{'revision': 3, 'stage': 'delivered', 'destination': '/tmp', 'names': ['Video.mp4']}")
            << QStringLiteral("Invalid checkpoint history");
        QTest::newRow("version 3 after verification")
            << next << last << QByteArray("{'revision': 3, 'version': 3}")
            << QStringLiteral("Invalid checkpoint version transition");
        // The copy of 0002 brings its outcome along. A revision that goes back to processing may
        // not keep it.
        QTest::newRow("processing that keeps its outcome")
            << next << last << QByteArray("{'revision': 3, 'stage': 'processing'}")
            << QStringLiteral("Premature media outcome");
    }

    // Builds a revision by merging the patch into an existing one, puts it into the journal and
    // expects both read() and recovery to reject the whole history. The workspace has been
    // validated once before, so an earlier success must not hide the change.
    void revisionRulesHoldOnRead() {
        QFETCH(QString, file);
        QFETCH(QString, from);
        QFETCH(QByteArray, patch);
        QFETCH(QString, expected);
        QTemporaryDir workspace;
        QTemporaryDir destination;
        verified(workspace.path());
        // The base revision must be read before the removal below, since in most rows it is the
        // very file that gets replaced.
        Json revision = Json::parse(readFile(stateFile(workspace.path(), from)).toStdString());
        // The patches are written with single quotes for legibility and turned into JSON here. No
        // patch may therefore contain an apostrophe as text.
        revision.merge_patch(Json::parse(patch.replace('\'', '"').toStdString()));
        // For 0003.json there is nothing to remove yet. The call then only returns false, which
        // does not matter.
        QFile::remove(stateFile(workspace.path(), file));
        writeFile(stateFile(workspace.path(), file), QByteArray::fromStdString(revision.dump()));
        QString message;
        leased(workspace.path(), [&message](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            try {
                co_await c->read();
            } catch (const DomainError& e) {
                message = e.message();
            }
        });
        QCOMPARE(message, expected);
        QCOMPARE(toString(recovery(workspace.path(), destination.path())), QStringLiteral("invalid"));
    }

    // A journal this process validated whole is still foreign to a lease of
    // another download, and to another workspace it was copied into.
    void aValidatedJournalIsForeignToAnotherLease_data() {
        QTest::addColumn<bool>("copied");
        QTest::addColumn<qint64>("id");
        // Each row changes one thing: first the id, 8 instead of 7, in the same folder, then the
        // folder with the same id.
        QTest::newRow("another download") << false << kCheckpointDownload + 1;
        QTest::newRow("another workspace") << true << kCheckpointDownload;
    }

    // Reads a sound journal under a lease it does not belong to. No revision is altered, so the
    // refusal must come from comparing the recorded download and workspace with those of the
    // lease.
    void aValidatedJournalIsForeignToAnotherLease() {
        QFETCH(bool, copied);
        QFETCH(qint64, id);
        QTemporaryDir workspace;
        QTemporaryDir elsewhere;
        verified(workspace.path());
        QString leasedPath = workspace.path();
        if (copied) {
            const QDir state(QDir(workspace.path()).filePath(MediaOutputCheckpoint::kStateFolder));
            // The folder has to exist first, because QFile::copy does not create the directories
            // of its target.
            QVERIFY(QDir(elsewhere.path()).mkdir(MediaOutputCheckpoint::kStateFolder));
            // The copies are identical to the originals, the hidden lock file included. What no
            // longer fits is the workspace path written inside the revisions.
            for (const QString& name : state.entryList(QDir::Files | QDir::Hidden))
                QVERIFY(QFile::copy(state.filePath(name), stateFile(elsewhere.path(), name)));
            leasedPath = elsewhere.path();
        }
        QString message;
        leased(
            leasedPath,
            [&message](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                try {
                    co_await c->read();
                } catch (const DomainError& e) {
                    message = e.message();
                }
            },
            id);
        QCOMPARE(message, QStringLiteral("Foreign checkpoint"));
    }

    // What a revision file may be written as: the numbers past 255 are kept
    // for retiring or settling a journal at its limit, nothing is written
    // over, and a staging name that is not a plain file is left alone.
    void revisionsAreWrittenWithinTheirLimits_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QByteArray>("revision");
        // A name that ends in a slash is created as a folder, another name as a file with the text
        // "earlier", and an empty one leaves the folder free.
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<QString>("expected");
        const QByteArray plain("{'stage': 'processing'}");
        // The last number open to any kind of revision. From 256 on, the content decides: retiring
        // passes at 256 and settling writers at 257, while 258 is refused even for retiring. A
        // journal thus ends at 258 files, numbered 0 to 257.
        QTest::newRow("255 of any kind") << 255 << plain << QString() << QString();
        QTest::newRow("256 of any kind")
            << 256 << plain << QString() << QStringLiteral("Checkpoint limit exceeded");
        QTest::newRow("256 retiring")
            << 256 << QByteArray("{'stage': 'delivered', 'retired': true}") << QString() << QString();
        QTest::newRow("257 settling writers")
            << 257 << QByteArray("{'stage': 'outputVerified', 'writersStopped': true}") << QString()
            << QString();
        // The same number and the same writersStopped as in the row before, but another stage. The
        // flag alone does not open the reserved numbers.
        QTest::newRow("257 settled at source ready")
            << 257 << QByteArray("{'stage': 'sourceReady', 'writersStopped': true}") << QString()
            << QStringLiteral("Checkpoint limit exceeded");
        QTest::newRow("258 retiring") << 258 << QByteArray("{'stage': 'delivered', 'retired': true}")
                                      << QString() << QStringLiteral("Checkpoint limit exceeded");
        // The padding alone fills 262144 bytes, and the ten characters of JSON around it bring the
        // text to 262154. Number 3 is far below the limit, so only the size can be the reason.
        QTest::newRow("over 256 KiB") << 3 << QByteArray("{'pad': '" + QByteArray(262'144, 'x') + "'}")
                                      << QString() << QStringLiteral("Checkpoint limit exceeded");
        QTest::newRow("revision there")
            << 3 << plain << QStringLiteral("0003.json") << QStringLiteral("Checkpoint revision exists");
        QTest::newRow("staging name is a folder")
            << 3 << plain << QStringLiteral("0003.write/") << QStringLiteral("Invalid staging artifact");
        // A plain leftover of an interrupted write is replaced, in contrast to the folder in the
        // row before, which stays where it is.
        QTest::newRow("leftover staging file") << 3 << plain << QStringLiteral("0003.write") << QString();
    }

    // Calls the writer directly on an empty folder, without a lease or a history. That is why a
    // revision numbered 255 can be written with none before it, and why these revisions may lack
    // the fields a read would demand.
    void revisionsAreWrittenWithinTheirLimits() {
        QFETCH(int, number);
        QFETCH(QByteArray, revision);
        QFETCH(QString, inTheWay);
        QFETCH(QString, expected);
        QTemporaryDir state;
        const QString name = QStringLiteral("%1.json").arg(number, 4, 10, QLatin1Char('0'));
        if (inTheWay.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(state.path()).mkdir(inTheWay.chopped(1)));
        else if (!inTheWay.isEmpty())
            writeFile(QDir(state.path()).filePath(inTheWay), "earlier");
        const Json json = Json::parse(revision.replace('\'', '"').toStdString());
        // An empty expected text means the write must succeed, since failure() returns an empty
        // string when nothing is thrown.
        QCOMPARE(
            failure<StateError>([&] { CheckpointJournalFiles::writeRevision(state.path(), number, json); }),
            expected);
        const QString written = QDir(state.path()).filePath(name);
        if (expected.isEmpty()) {
            // The file holds exactly the compact dump of the JSON, with nothing added around it.
            QCOMPARE(readFile(written), QByteArray::fromStdString(json.dump()));
            // Chopping ".json", five characters, gives the number that the staging name shares, so
            // 0003.json is paired with 0003.write. A finished write leaves only the first of them.
            QVERIFY(
                !QFileInfo::exists(QDir(state.path()).filePath(name.chopped(5) + QStringLiteral(".write"))));
        } else if (inTheWay == name) {
            // The earlier revision is intact to the byte: a taken number is refused and never
            // overwritten.
            QCOMPARE(readFile(written), QByteArray("earlier"));
        } else {
            // A refused write must not leave a revision file, or the next read would take it for
            // part of the history.
            QVERIFY(!QFileInfo::exists(written));
        }
        if (inTheWay.endsWith(QLatin1Char('/')))
            QVERIFY(QFileInfo(QDir(state.path()).filePath(inTheWay)).isDir());
    }

    // Puts the leftover in place before the journal exists. Creating the journal uses number 0000,
    // so the old staging file is first met when beginProcessing writes 0001.
    void aLeftoverStagingFileIsReplaced() {
        QTemporaryDir workspace;
        const QString staging = stateFile(workspace.path(), QStringLiteral("0001.write"));
        writeFile(staging, "half a revision");
        leased(workspace.path(), [&workspace](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            co_await c->create(bundleOf(workspace.path()));
            co_await c->beginProcessing();
        });
        QVERIFY(!QFileInfo::exists(staging));
        QVERIFY(QFileInfo::exists(stateFile(workspace.path(), QStringLiteral("0001.json"))));
    }

    // Checks the lease from several sides: a second holder in this process, a holder in another
    // process, and a checkpoint object kept beyond its lease. The plain lease after the holder is
    // killed shows that the workspace becomes free again.
    void oneHolderPerWorkspace() {
        QTemporaryDir workspace;
        QTemporaryDir links;
        // A second path to the same folder. The lease must recognise the workspace behind the
        // link, since comparing the two paths as text would let both in.
        const QString link = QDir(links.path()).filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(workspace.path(), link));
        QString inner;
        leased(workspace.path(), [&inner, link](std::shared_ptr<MediaOutputCheckpoint>) -> QCoro::Task<> {
            try {
                // Asked for while the outer lease is still held by this very step. It has to fail
                // and not wait, because the outer lease cannot end before this call returns.
                co_await MediaOutputCheckpoint::withLease(
                    link, kCheckpointDownload,
                    [](std::shared_ptr<MediaOutputCheckpoint>) -> QCoro::Task<> { co_return; });
            } catch (const StateError& e) {
                inner = e.message();
            }
        });
        QCOMPARE(inner, QStringLiteral("Workspace is already leased"));

        // Another process holding the lock file makes the lease fail at once.
        QProcess holder;
        // The shell opens the lock file, passed as $0, on descriptor 9 and locks it without
        // waiting. It then prints a word and becomes sleep through exec, so the open descriptor
        // keeps the lock for as long as that process lives. The state folder exists already,
        // thanks to the lease above.
        holder.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec 9>>\"$0\"; flock -n 9 && echo held && exec sleep 60"),
                      stateFile(workspace.path(), QStringLiteral(".lock"))});
        // The word is printed only after flock has succeeded, so from here on the lock is known to
        // be held elsewhere.
        QVERIFY(holder.waitForReadyRead(30'000));
        QVERIFY_THROWS_EXCEPTION(
            FileSystemException,
            leased(workspace.path(),
                   [](std::shared_ptr<MediaOutputCheckpoint>) -> QCoro::Task<> { co_return; }));
        // Because of exec there is one process to end and no child that could keep the descriptor
        // open. Waiting for its end matters, as the lease below would fail if the lock were still
        // held.
        holder.kill();
        holder.waitForFinished();
        leased(workspace.path(), [](std::shared_ptr<MediaOutputCheckpoint>) -> QCoro::Task<> { co_return; });

        std::shared_ptr<MediaOutputCheckpoint> escaped;
        // Keeps the shared pointer alive after the step. The object still exists then, but its
        // right to the workspace is gone, so the read below must be refused.
        leased(workspace.path(), [&escaped](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            escaped = c;
            co_return;
        });
        QCOMPARE(failure<StateError>([&] { waitTask(escaped->read()); }),
                 QStringLiteral("Checkpoint lease has ended"));
        // The step is empty, and calling it would throw std::bad_function_call. An ArgumentError
        // therefore shows that the arguments are refused before the step would run.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, leased(workspace.path(), {}, -1));
    }

    // An empty name stands for the state folder itself, any other for a file inside it.
    void aLinkedStateFolderOrLockIsRefused_data() {
        QTest::addColumn<QString>("linked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("state folder") << QString() << QStringLiteral("Checkpoint directory is a link");
        QTest::newRow("lock file") << QStringLiteral(".lock") << QStringLiteral("Checkpoint lock is a link");
    }

    void aLinkedStateFolderOrLockIsRefused() {
        // The journal never follows a link out of the workspace: the target stays untouched.
        QFETCH(QString, linked);
        QFETCH(QString, expected);
        QTemporaryDir workspace;
        QTemporaryDir elsewhere;
        const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("target"));
        if (linked.isEmpty()) {
            QVERIFY(QDir().mkdir(target));
        } else {
            // No lease has run in this workspace yet, so the folder that is to hold the linked
            // lock file must be made by hand.
            QVERIFY(QDir().mkdir(stateFile(workspace.path(), QString())));
            writeFile(target, "kept");
        }
        // The state folder is addressed without stateFile() here, because that would put a slash
        // at the end and the link needs a plain name.
        const QString link = linked.isEmpty()
                                 ? QDir(workspace.path()).filePath(MediaOutputCheckpoint::kStateFolder)
                                 : stateFile(workspace.path(), linked);
        QVERIFY(QFile::link(target, link));
        QCOMPARE(failure<StateError>([&] {
                     leased(workspace.path(),
                            [](std::shared_ptr<MediaOutputCheckpoint>) -> QCoro::Task<> { co_return; });
                 }),
                 expected);
        // A lock file or revision created through the linked folder would not add to this list but
        // to the target, so the target is examined as well below.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{QStringLiteral("target")});
        if (!linked.isEmpty())
            QCOMPARE(readFile(target), QByteArray("kept"));
        else
            QVERIFY(QDir(target).isEmpty());
    }

    // Clean-up is asked twice for the same scratch folder. As long as writers may be running it
    // reports blocked and reclaims nothing, and after confirmWritersStopped it deletes the folder.
    void scratchIsRegisteredAndCleanedWhenWritersStopped() {
        QTemporaryDir workspace;
        const QString scratch = QDir(workspace.path()).filePath(QStringLiteral(".media-output-abc"));
        MediaCleanupResult blocked;
        MediaCleanupResult cleaned;
        leased(workspace.path(), [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            co_await c->create(bundleOf(workspace.path()));
            co_await c->beginProcessing();
            // The folder must exist and be empty when it is registered, so the half-written file
            // comes afterwards. Registering first also means that the journal knows of the folder
            // before anything is in it.
            QDir().mkdir(scratch);
            co_await c->registerScratch(scratch);
            writeFile(QDir(scratch).filePath(QStringLiteral("half.mp4")), QByteArray(300, 'h'));
            blocked = co_await c->cleanupRetention(false);
            co_await c->confirmWritersStopped();
            cleaned = co_await c->cleanupRetention(false);
        });
        QVERIFY(blocked.blocked);
        QCOMPARE(blocked.reclaimedBytes, 0);
        QVERIFY(!cleaned.blocked);
        // Exactly the 300 bytes of half.mp4. The source of 1000 bytes is neither deleted nor
        // counted.
        QCOMPARE(cleaned.reclaimedBytes, 300);
        QVERIFY(!QFileInfo::exists(scratch));
        // The source is kept: the journal was not retired.
        QVERIFY(QFileInfo::exists(QDir(workspace.path()).filePath(QStringLiteral("video.mp4"))));
    }

    // Some rows fail when the scratch is registered and others only at clean-up, when a folder
    // that was sound at first has been altered. Both moments need their own check.
    void scratchThatIsNotOwnedIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("outside the workspace") << QStringLiteral("outside")
                                               << QStringLiteral("Unowned scratch directory");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("Unowned scratch directory");
        QTest::newRow("a link to a folder") << QStringLiteral("link")
                                            << QStringLiteral("Unowned scratch directory");
        QTest::newRow("not empty") << QStringLiteral("full")
                                   << QStringLiteral("Scratch must be newly created and empty");
        QTest::newRow("a link inside it at clean-up")
            << QStringLiteral("inner link") << QStringLiteral("Scratch inventory is unsafe or too large");
        QTest::newRow("replaced by a link at clean-up")
            << QStringLiteral("swapped") << QStringLiteral("Unowned scratch path");
        QTest::newRow("clean-up without a journal")
            << QStringLiteral("no journal") << QStringLiteral("No owned media checkpoint");
        QTest::newRow("an owned source swapped for a link")
            << QStringLiteral("source link") << QStringLiteral("Cleanup does not follow links");
    }
    // One sequence of create, register, settle and clean up, with a disturbance placed by kind
    // just before the call that has to refuse it. The target folder serves as the place the links
    // lead to and must survive.
    void scratchThatIsNotOwnedIsRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir workspace;
        QTemporaryDir elsewhere;
        const QDir ws(workspace.path());
        const QString scratch = ws.filePath(QStringLiteral(".media-output-x"));
        const QString target = ws.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkdir(target));
        const QString message = failure<DomainError>([&] {
            leased(workspace.path(), [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                // Must come before create(), since the row is about a workspace in which no
                // journal has been written.
                if (kind == QStringLiteral("no journal")) {
                    co_await c->cleanupRetention(false);
                    co_return;
                }
                co_await c->create(bundleOf(workspace.path()));
                co_await c->beginProcessing();
                if (kind == QStringLiteral("outside")) {
                    co_await c->registerScratch(elsewhere.path());
                    co_return;
                }
                // The row "link" gets a link where the folder should be, "missing" gets nothing,
                // and all the others that reach this point get a real folder.
                if (kind == QStringLiteral("link"))
                    QFile::link(target, scratch);
                else if (kind != QStringLiteral("missing"))
                    QDir().mkdir(scratch);
                if (kind == QStringLiteral("full"))
                    writeFile(QDir(scratch).filePath(QStringLiteral("old.mp4")), QByteArray(10, 'o'));
                // The rows "link", "missing" and "full" end here. For the rest the registration
                // succeeds, and the trouble is made only after the writers have settled.
                co_await c->registerScratch(scratch);
                co_await c->confirmWritersStopped();
                if (kind == QStringLiteral("inner link"))
                    QFile::link(target, QDir(scratch).filePath(QStringLiteral("out")));
                // The scratch is still empty, so rmdir can remove it. The link then takes over the
                // registered name, which shows that a name accepted once is examined again before
                // deletion.
                if (kind == QStringLiteral("swapped")) {
                    QDir().rmdir(scratch);
                    QFile::link(target, scratch);
                }
                // Here the scratch is in order and a source the journal owns is replaced. Clean-up
                // has to refuse the link even though the name belongs to it.
                if (kind == QStringLiteral("source link")) {
                    QFile::remove(ws.filePath(QStringLiteral("video.mp4")));
                    QFile::link(target, ws.filePath(QStringLiteral("video.mp4")));
                }
                co_await c->cleanupRetention(false);
            });
        });
        QCOMPARE(message, expected);
        // Nothing the refused scratch led to was touched.
        QVERIFY(QFileInfo(target).isDir());
        // QFileInfo::exists follows links, so the swapped source counts as present as long as its
        // target is. Without a journal bundleOf() was never called and there is no source to look
        // for.
        QVERIFY(QFileInfo::exists(ws.filePath(QStringLiteral("video.mp4"))) || kind == QStringLiteral("no journal"));
    }

    // Each workspace holds 1500 bytes, together 3000 against a budget of 2000. Retiring the older
    // one brings the total down to 1500, so the sweep can stop and the newer one keeps its files.
    void theSweepRetiresTheOldestOverBudget() {
        QTemporaryDir older;
        QTemporaryDir newer;
        verified(older.path());
        verified(newer.path());
        const auto clock = std::make_shared<ManualClock>();
        const auto timers = std::make_shared<ManualTimerSource>(clock);
        // The newer job is listed first on purpose: the choice must follow the times and not the
        // order of the list. Both carry the same download id, because verified() writes its
        // journals under it, and differ in their workspace.
        const QList<MediaRetentionJob> jobs{
            {kCheckpointDownload, newer.path(), clock->now() - std::chrono::minutes(10), false},
            {kCheckpointDownload, older.path(), clock->now() - std::chrono::hours(1), false}};
        QList<MediaRetentionReport> reports;
        MediaOutputRetention::Options options;
        options.loadJobs = [jobs]() -> QCoro::Task<QList<MediaRetentionJob>> { co_return jobs; };
        options.isEligible = [](MediaRetentionJob) -> QCoro::Task<bool> { co_return true; };
        options.clock = clock;
        options.timers = timers;
        options.budgetBytes = 2000;
        options.onReport = [&reports](const MediaRetentionReport& r) { reports << r; };
        const auto retention = MediaOutputRetention::create(options);
        retention->start();
        // The sweep runs asynchronously, so the test keeps the event loop going until the first
        // report arrives.
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports[0].reclaimedBytes, 1500);
        QCOMPARE(reports[0].retainedBytes, 1500);
        QVERIFY(reports[0].complete);
        QVERIFY(!QFileInfo::exists(QDir(older.path()).filePath(QStringLiteral("out/video.mp4"))));
        QVERIFY(QFileInfo::exists(QDir(newer.path()).filePath(QStringLiteral("out/video.mp4"))));
        QTemporaryDir destination;
        // The retired journal can still be read. With sources and output gone, it answers that the
        // sources must be acquired again.
        QCOMPARE(toString(recovery(older.path(), destination.path())), QStringLiteral("reacquireSources"));

        // Time moves only by hand here, so exactly one interval passes and one more sweep is due.
        timers->advance(MediaOutputRetention::kInterval);
        QTRY_COMPARE(reports.size(), 2);
        // After dispose() another interval must bring no third report.
        retention->dispose();
        timers->advance(MediaOutputRetention::kInterval);
        QCOMPARE(reports.size(), 2);
    }

    // Takes an edit through its hand-over, an unneeded restart, the loss of its file and a second
    // attempt. Each block is a lease of its own and continues from the stage the block before has
    // left, so they cannot be reordered.
    void anEditIsHandedOverAndRedoneWhenDamaged() {
        QTemporaryDir workspace;
        QTemporaryDir destination;
        const QString ws = workspace.path();
        MediaSourceBundle::Options trim;
        trim.contentRange = MediaContentRange(0, 1'000'000);
        // Called only to put video.mp4 on disk. The bundle used below differs from the returned
        // one by its content range.
        bundleOf(ws);
        const MediaSourceBundle frozen =
            mediaBundle({{QStringLiteral("video.mp4"), 1000}}, MediaSourceLayout::merged, trim);
        const QString editedName = QStringLiteral(".media-output-edit-1/video.mp4");
        const MediaSourceBundle edited = editedBundle(ws, editedName);
        // Describes the acquired source itself as the result of the edit, which the journal has to
        // refuse.
        const MediaSourceBundle overwriting =
            mediaBundle({{QStringLiteral("video.mp4"), 1000}}, MediaSourceLayout::merged);
        // Runs a block under its own lease and returns the message, or an empty string on success.
        // What the block wrote before it failed stays in the journal, and the next block builds on
        // that.
        const auto step = [&ws](Step s) { return failure<DomainError>([&] { leased(ws, std::move(s)); }); };

        // Creating the journal and starting to process succeed. Only the hand-over is refused,
        // since the writers have not been confirmed as stopped.
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->create(frozen);
                     co_await c->beginProcessing();
                     co_await c->recordEditedBundle(edited);
                 }),
                 QStringLiteral("Invalid content edit handoff"));
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->confirmWritersStopped();
                     co_await c->recordEditedBundle(overwriting);
                 }),
                 QStringLiteral("Edit must not overwrite acquired media"));
        // The hand-over is accepted now, but beginProcessing puts writers to work again, and while
        // they may run the edit cannot be restarted.
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->recordEditedBundle(edited);
                     co_await c->beginProcessing();
                     co_await c->restartDamagedEdit();
                 }),
                 QStringLiteral("Content edit writers have not settled"));
        // Starts as true so that the false expected below proves that the call ran and found the
        // edited file intact.
        bool discarded = true;
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->confirmWritersStopped();
                     const bool restarted = co_await c->restartDamagedEdit();
                     discarded = restarted;
                 }),
                 QString());
        QVERIFY(!discarded);

        // Losing the file is the damage. The same call that returned false before now discards the
        // edit and returns true.
        QFile::remove(QDir(ws).filePath(editedName));
        MediaRecovery recovered = MediaRecovery::invalid;
        std::optional<Json> latest;
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     const bool restarted = co_await c->restartDamagedEdit();
                     discarded = restarted;
                     recovered = co_await c->recover(destination.path());
                     latest = co_await c->read();
                 }),
                 QString());
        QVERIFY(discarded);
        // The acquired source is untouched, so the edit can be made again from it and nothing has
        // to be acquired.
        QCOMPARE(toString(recovered), QStringLiteral("processSources"));
        QCOMPARE(jsonString((*latest)["stage"]), QStringLiteral("processing"));
        // The discarded edit is kept on record, and this is how its file name stays known for the
        // check that follows.
        QCOMPARE((*latest)["supersededEdits"].size(), size_t(1));
        // The redone edit may not take the name of the discarded one.
        editedBundle(ws, editedName);
        const MediaSourceBundle redone = editedBundle(ws, QStringLiteral(".media-output-edit-2/video.mp4"));
        // The old file is on disk again with the right 600 bytes, so the refusal rests on the name
        // alone.
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->recordEditedBundle(edited);
                 }),
                 QStringLiteral("Edit must not overwrite acquired media"));
        // Accepted under a new folder name without another beginProcessing, because discarding the
        // edit left the journal in the processing stage.
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->recordEditedBundle(redone);
                     latest = co_await c->read();
                 }),
                 QString());
        QCOMPARE(jsonString((*latest)["stage"]), QStringLiteral("editReady"));
        QCOMPARE((*latest)["version"].get<int>(), 4);
    }

    // Two files of one collection are processed one after the other in a single journal. An item
    // must be verified and its writers settled before the next may start, and the collection can
    // be finished only when both have a result.
    void independentItemsHaveOneWriterAtATime() {
        QTemporaryDir workspace;
        QTemporaryDir destination;
        const QString ws = workspace.path();
        writeFile(QDir(ws).filePath(QStringLiteral("a.mp4")), QByteArray(700, 'a'));
        writeFile(QDir(ws).filePath(QStringLiteral("b.mp4")), QByteArray(800, 'b'));
        writeFile(QDir(ws).filePath(QStringLiteral("out/a.mp4")), QByteArray(70, 'A'));
        writeFile(QDir(ws).filePath(QStringLiteral("out/a2.mp4")), QByteArray(71, 'A'));
        writeFile(QDir(ws).filePath(QStringLiteral("out/b.mp4")), QByteArray(80, 'B'));
        // The independent layout is what allows items to be begun one by one. With a merged bundle
        // such calls are refused.
        const MediaSourceBundle collection = mediaBundle(
            {{QStringLiteral("a.mp4"), 700}, {QStringLiteral("b.mp4"), 800}}, MediaSourceLayout::independent);
        const QStringList a{QStringLiteral("out/a.mp4")};
        const QStringList a2{QStringLiteral("out/a2.mp4")};
        const QStringList b{QStringLiteral("out/b.mp4")};
        const auto step = [&ws](Step s) { return failure<DomainError>([&] { leased(ws, std::move(s)); }); };

        // The item a is active, but the record also names the output of b, so it is refused. The
        // item itself stays active for the next block.
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->create(collection);
                     co_await c->beginIndependentItem(QStringLiteral("a.mp4"));
                     co_await c->recordVerifiedBase(a + b, mp4Outcome(a[0]));
                 }),
                 QStringLiteral("Independent verification needs an active item"));
        // Base and final outputs of a are accepted. Starting b straight away is not, since the
        // writers of a have not been confirmed as stopped.
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->recordVerifiedBase(a, mp4Outcome(a[0]));
                     co_await c->recordVerifiedOutputs(a, mp4Outcome(a[0]));
                     co_await c->beginIndependentItem(QStringLiteral("b.mp4"));
                 }),
                 QStringLiteral("Invalid independent item or unsettled writers"));
        // Once settled, the result of a is final: even another existing file, a2, cannot take its
        // place.
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->confirmWritersStopped();
                     co_await c->recordVerifiedBase(a2, mp4Outcome(a2[0]));
                 }),
                 QStringLiteral("Settled independent output cannot be replaced"));
        // The stored outcome of a can be fetched for reuse, while finishing still fails because b
        // has no result.
        std::optional<MediaCheckpointOutcome> reused;
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     reused = co_await c->independentOutcome(QStringLiteral("a.mp4"));
                     co_await c->finishIndependentOutputs();
                 }),
                 QStringLiteral("Independent output set is incomplete"));
        QCOMPARE(reused, std::optional<MediaCheckpointOutcome>(mp4Outcome(a[0])));
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->beginIndependentItem(QStringLiteral("a.mp4"));
                 }),
                 QStringLiteral("Reuse the already verified independent item"));

        MediaCheckpointOutcome finished;
        MediaRecovery recovered = MediaRecovery::invalid;
        std::optional<Json> latest;
        // The last call is meant to fail: after finishing, single items can no longer be queried.
        // The variables set before it keep their values, as the exception comes after the
        // assignments.
        QCOMPARE(step([&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                     co_await c->beginIndependentItem(QStringLiteral("b.mp4"));
                     co_await c->recordVerifiedOutputs(b, mp4Outcome(b[0]));
                     co_await c->confirmWritersStopped();
                     finished = co_await c->finishIndependentOutputs();
                     recovered = co_await c->recover(destination.path());
                     latest = co_await c->read();
                     co_await c->independentOutcome(QStringLiteral("a.mp4"));
                 }),
                 QStringLiteral("Invalid checkpoint transition"));
        // The outcome of the whole collection is that of a, its first asset, although b was
        // completed last.
        QCOMPARE(finished, mp4Outcome(a[0]));
        QCOMPARE(toString(recovered), QStringLiteral("deliverVerifiedOutput"));
        QCOMPARE((*latest)["outputs"].size(), size_t(2));
        QCOMPARE(jsonString((*latest)["outputs"][1]["name"]), b[0]);
    }

    // The kind names the moment at which a file changes or a call comes too early, and the
    // expected message shows which call notices it.
    void independentItemsFollowTheirFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("source changed before its item")
            << QStringLiteral("changed before") << QStringLiteral("Independent sources unavailable");
        QTest::newRow("source changed while its item ran")
            << QStringLiteral("changed during") << QStringLiteral("Independent source changed");
        QTest::newRow("finished while a writer runs")
            << QStringLiteral("unsettled") << QStringLiteral("Independent writers must settle before finalizing");
        QTest::newRow("sidecar gone before finishing")
            << QStringLiteral("sidecar") << QStringLiteral("Required sidecar changed or disappeared");
        QTest::newRow("item outcome of a merged bundle")
            << QStringLiteral("merged") << QStringLiteral("Not an independent collection");
    }
    // Runs a collection of one item with a subtitle beside it from creation to finishing. The
    // change is made right before the call that has to discover it, so a check moved to an earlier
    // call would miss it.
    void independentItemsFollowTheirFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir workspace;
        const QDir ws(workspace.path());
        const QString a = QStringLiteral("a.mp4");
        writeFile(ws.filePath(a), QByteArray(700, 'a'));
        writeFile(ws.filePath(QStringLiteral("a.en.srt")), QByteArray(40, 's'));
        writeFile(ws.filePath(QStringLiteral("out/a.mp4")), QByteArray(70, 'A'));
        MediaOutputRequest request;
        request.container = QStringLiteral("mp4");
        // Makes the subtitle a file that is delivered next to the media. It has no selected track
        // below, yet finishing requires it to be present and unchanged.
        request.subtitleDelivery = MediaSubtitleDelivery::sidecar;
        const MediaSourceBundle collection(
            {MediaSourceAsset(700, a, MediaAssetRole::media),
             MediaSourceAsset(40, QStringLiteral("a.en.srt"), MediaAssetRole::subtitle)},
            MediaSourceLayout::independent, request, {},
            {MediaSelectedTrack{a, 0, MediaTrackType::video, QStringLiteral("v"), std::nullopt}});
        const QStringList names{QStringLiteral("out/a.mp4")};
        const QString message = failure<DomainError>([&] {
            leased(workspace.path(), [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                if (kind == QStringLiteral("merged")) {
                    co_await c->create(bundleOf(workspace.path()));
                    co_await c->independentOutcome(QStringLiteral("video.mp4"));
                    co_return;
                }
                co_await c->create(collection);
                // The same 700 bytes in length with other content, so the size alone does not give
                // the change away. Here beginIndependentItem refuses, and in the later variant
                // recordVerifiedOutputs does.
                if (kind == QStringLiteral("changed before"))
                    writeFile(ws.filePath(a), QByteArray(700, 'b'));
                co_await c->beginIndependentItem(a);
                if (kind == QStringLiteral("changed during"))
                    writeFile(ws.filePath(a), QByteArray(700, 'b'));
                co_await c->recordVerifiedOutputs(names, mp4Outcome(names[0]));
                // For independent items recordVerifiedOutputs does not settle the writers by
                // itself, so leaving out this call is enough to have finishing refused.
                if (kind != QStringLiteral("unsettled"))
                    co_await c->confirmWritersStopped();
                // The item is verified and settled by now, so only the final check can still find
                // that the subtitle has gone.
                if (kind == QStringLiteral("sidecar"))
                    QFile::remove(ws.filePath(QStringLiteral("a.en.srt")));
                co_await c->finishIndependentOutputs();
            });
        });
        QCOMPARE(message, expected);
    }

    // Appends a revision that is sound in form but has lost the verified result of a. Reading must
    // compare it with the one before, because a shorter list of items is not wrong in itself.
    void itemEvidenceIsNeverDropped() {
        QTemporaryDir workspace;
        const QString ws = workspace.path();
        writeFile(QDir(ws).filePath(QStringLiteral("a.mp4")), QByteArray(700, 'a'));
        writeFile(QDir(ws).filePath(QStringLiteral("b.mp4")), QByteArray(800, 'b'));
        writeFile(QDir(ws).filePath(QStringLiteral("out/a.mp4")), QByteArray(70, 'A'));
        const MediaSourceBundle collection = mediaBundle(
            {{QStringLiteral("a.mp4"), 700}, {QStringLiteral("b.mp4"), 800}}, MediaSourceLayout::independent);
        leased(ws, [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            co_await c->create(collection);
            co_await c->beginIndependentItem(QStringLiteral("a.mp4"));
            QStringList names{QStringLiteral("out/a.mp4")};
            co_await c->recordVerifiedOutputs(names, mp4Outcome(names[0]));
        });
        // A revision that drops the verified result of a.
        const QString last = stateFile(ws, QStringLiteral("0002.json"));
        QFile file(last);
        QVERIFY(file.open(QIODevice::ReadOnly));
        Json revision = Json::parse(file.readAll().toStdString());
        file.close();
        // An empty object and not an absent member: the journal remains one of independent items
        // and merely has no evidence left.
        revision["items"] = Json::object();
        // The number inside has to match the file name 0003.json, or the revision would be out of
        // sequence before its items are looked at.
        revision["revision"] = 3;
        writeFile(stateFile(ws, QStringLiteral("0003.json")), QByteArray::fromStdString(revision.dump()));
        QCOMPARE(failure<DomainError>([&] {
                     leased(ws, [](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                         co_await c->read();
                     });
                 }),
                 QStringLiteral("Independent evidence removed"));
    }

    // The extension must equal the container without regard to case. "auto" is refused even though
    // the file name ends in it, since it names no actual container, and a name without an
    // extension matches nothing.
    void outcomes_data() {
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper-case extension") << QStringLiteral("clip.MP4") << QStringLiteral("mp4") << true;
        QTest::newRow("other container") << QStringLiteral("clip.mp4") << QStringLiteral("mkv") << false;
        QTest::newRow("auto") << QStringLiteral("clip.auto") << QStringLiteral("auto") << false;
        QTest::newRow("no extension") << QStringLiteral("clip") << QStringLiteral("mp4") << false;
    }

    // Validation happens when the outcome is turned into JSON and not when it is built, so an
    // invalid one can be constructed first. A valid one must come back from its JSON unchanged.
    void outcomes() {
        QFETCH(QString, primary);
        QFETCH(QString, container);
        QFETCH(bool, valid);
        const MediaCheckpointOutcome outcome{primary, container, std::nullopt, std::nullopt};
        QCOMPARE(failure<FormatError>([&] { outcome.toJson(); }).isEmpty(), valid);
        if (valid)
            QCOMPARE(MediaCheckpointOutcome::fromJson(outcome.toJson()), outcome);
    }
};

// The moc file is included after the class because Q_OBJECT is used in a .cpp file, where the
// generated code needs to see the full class definition.
KORVEL_TEST_CLASS(TestMediaOutputCheckpoint);
#include "tst_media_output_checkpoint.moc"
