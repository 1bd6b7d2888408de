/*
 * Downloads through the yt-dlp data source from a local HTTP server that can break off a transfer,
 * then checks what the workspace records and how a later attempt uses it. Each test owns a Chain,
 * which joins server, route and fixture and carries the workspace folder from one attempt to the
 * next. The route starts out refusing, and serve() switches it to full answers for the rest of the
 * test. The cases cover resuming after a refusal, rejecting an attempt that does not fit the
 * recorded one, and finishing an interrupted move into the save folder.
 */
#include "features/ytdlp/data/recovery/youtube_promotion_receipt.h"
#include "features/ytdlp/data/recovery/youtube_recovery_receipt.h"
#include "features/ytdlp/data/ytdlp/youtube_recovery_records.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>
#include <atomic>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::test;

namespace {
// Must stay a multiple of 4: the body is filled as 300000 / 4 = 75000 32-bit words, and a
// remainder would leave uninitialised bytes at the end.
constexpr qint64 kBodyBytes = 300000;
constexpr qint64 kCutAt = 100000;
const QString kChain = QStringLiteral("chain-0001-abcd");
const QString kWatchUrl = QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk");

// A stream locator that expires mid-transfer: while refusing, a transfer
// from the start breaks off after `kCutAt` bytes and any later range is
// refused with HTTP 403; afterwards every range is served.
class ExpiringRoute {
public:
    // The handler captures the shared state and not `this`, so it stays valid for the server even
    // after the route object is destroyed. In Chain that does happen first, since the route is
    // declared after the server.
    explicit ExpiringRoute(LocalHttpServer& server) : m_state(std::make_shared<State>()) {
        QByteArray bytes(int(kBodyBytes), Qt::Uninitialized);
        // The fixed seed gives the same body on every run, and its random content makes a piece
        // written at a wrong offset show up in the final comparison.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), int(kBodyBytes / 4));
        m_state->body = bytes.toStdString();
        server.server().Get("/v.bin", [state = m_state](const httplib::Request& req, httplib::Response& res) {
            const std::string range = req.get_header_value("Range");
            {
                // Requests are handled on the server's threads while the test reads the list from
                // its own, so both sides take the mutex. The scope ends before any answer is
                // built.
                std::lock_guard lock(state->mutex);
                state->ranges.push_back(range);
            }
            // The rfind call with position 0 is a starts-with test. A missing header and
            // "bytes=0-" both count as a start from zero, while "bytes=100000-" does not.
            const bool fromStart = range.empty() || range.rfind("bytes=0-", 0) == 0;
            if (state->refusing && !fromStart) {
                // No body: the server would answer a body outside the range with 416.
                res.status = 403;
                return;
            }
            if (!state->refusing) {
                res.set_content(state->body, "video/mp4");
                return;
            }
            clampRangesToBody(req, state->body.size());
            // The full body size is announced although the provider stops early, so the client
            // sees a broken transfer and not a short but complete file.
            res.set_content_provider(state->body.size(), "video/mp4",
                                     [state](size_t at, size_t length, httplib::DataSink& sink) {
                                         if (at >= size_t(kCutAt)) {
                                             return false;
                                         }
                                         // Capping by the distance to the cut makes the transfer
                                         // stop at exactly 100000 bytes: six chunks of 16384 reach
                                         // 98304, and the last one carries 1696. The next call
                                         // then returns false and ends the transfer.
                                         const size_t chunk = std::min<size_t>({length, 16384, size_t(kCutAt) - at});
                                         return sink.write(state->body.data() + at, chunk);
                                     });
        });
    }
    // The flag is atomic, so it can change while the server is running; requests handled from then
    // on see the new value.
    void serve() { m_state->refusing = false; }
    int requests() const {
        std::lock_guard lock(m_state->mutex);
        return int(m_state->ranges.size());
    }
    // The result is also empty when the latest request carried no Range header, so an empty string
    // alone does not mean that nothing was requested.
    QString lastRange() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->ranges.empty() ? QString() : QString::fromStdString(m_state->ranges.back());
    }
    QByteArray body() const { return QByteArray::fromStdString(m_state->body); }

private:
    struct State {
        std::string body;
        std::atomic<bool> refusing{true};
        mutable std::mutex mutex;
        std::vector<std::string> ranges;
    };
    std::shared_ptr<State> m_state;
};

// The page's information as extraction kept it: one format at the local route.
QString infoJson(const QString& base) {
    // The page address stays a YouTube one while the media address points at the local server. The
    // first arg call fills %1 and %2 in one pass, and the second fills the remaining %3 with the
    // body size.
    return QStringLiteral(R"({"id":"abcdefghijk","title":"clip","extractor":"youtube","extractor_key":"Youtube",)"
                          R"("webpage_url":"%1","formats":[{"format_id":"137","url":"%2/v.bin","ext":"mp4",)"
                          R"("vcodec":"avc1.640028","acodec":"mp4a.40.2","height":1080,"fps":30,)"
                          R"("protocol":"http","filesize":%3}]})")
        .arg(kWatchUrl, base)
        .arg(kBodyBytes);
}

// Hidden entries have to be asked for, because the identity sidecar's name begins with a dot and
// would otherwise be left out.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}
} // namespace

class YtDlpYouTubeRecoveryTest : public QObject {
    Q_OBJECT
private:
    YouTubeAttemptPolicy m_policy = YouTubeAttemptPolicy::builtin(QStringLiteral("2023.03.04"));

    // The route needs a constructed server, so `server` comes first. The request's workspace
    // callback holds `this`, so a Chain must outlive the downloads it starts.
    struct Chain {
        LocalHttpServer server;
        ExpiringRoute route{server};
        // Without ffmpeg the file is published as yt-dlp left it.
        YtDlpFixture fx{std::make_shared<FixedToolRegistry>(QStringLiteral("/usr/bin/yt-dlp"), std::nullopt), {},
                        [](YtDlpDataSource::Dependencies& deps) {
                            deps.recoveryRecords = std::make_shared<YouTubeRecoveryRecords>();
                        }};
        QString workspace;
        // Starting in the constructor body means that the route is already registered when the
        // server begins to answer.
        Chain() { server.start(); }

        // Task id 31, the chain id and the output template are the same for every attempt; only
        // the policy attempt and the index vary. The first call finds `workspace` empty and sets
        // no existing folder, and later calls hand back the one reported by onWorkspace, which is
        // how the recorded state is found again.
        YtDlpDownloadRequest attempt(const YouTubeAttempt& youtube, int index) {
            auto r = fx.request(kWatchUrl, 31);
            r.outputTemplate = QStringLiteral("clip.%(ext)s");
            r.options.format = QStringLiteral("best");
            r.options.downloadOptions.httpChunkSizeMb = 0;
            r.options.downloadOptions.maxRetries = 1;
            r.options.resolvedMediaInfoJson = infoJson(server.baseUrl());
            r.options.youtubeAttempt = youtube;
            r.options.youtubeRecoveryChainId = kChain;
            r.options.youtubeProcessAttemptIndex = index;
            if (!workspace.isEmpty()) {
                r.options.existingTempDir = workspace;
            }
            r.onWorkspace = [this](QString folder) -> QCoro::Task<> {
                workspace = folder;
                co_return;
            };
            return r;
        }
    };

private Q_SLOTS:
    // A transfer refused with HTTP 403 after bytes arrived is recorded: the
    // identity yt-dlp wrote, a checkpoint of the partial and the receipt of
    // the attempt; the failure tells the caller a locator refresh may resume
    // it. The chain's next attempt puts the checkpoint back, fetches exactly
    // the recorded format and continues with a range request.
    void refusedTransferIsRecordedAndResumed() {
        Chain c;
        const YouTubeAttempt initial = m_policy.initialAttempt(false);
        const auto refused = drain(c.fx.source->downloadWithProgress(c.attempt(initial, 0)));
        QVERIFY2(refused.streamError.isEmpty(), qPrintable(refused.streamError));
        QCOMPARE(refused.terminalCount(), 1);
        QVERIFY(refused.error());
        const QVariantMap d = refused.error()->metadata();
        // The route answers 403 only to a range that does not start at zero. Together with the
        // 100000 partial bytes this shows that yt-dlp tried to continue after the cut and was
        // refused there.
        QCOMPARE(d.value("looks_like_http_403").toBool(), true);
        QCOMPARE(d.value("partial_bytes").toLongLong(), kCutAt);
        QCOMPARE(d.value("youtube_identity_sidecar_valid").toBool(), true);
        QCOMPARE(d.value("youtube_recovery_checkpoint_valid").toBool(), true);
        QCOMPARE(d.value("youtube_recovery_receipt_valid").toBool(), true);
        QCOMPARE(d.value("youtube_locator_refresh_eligible").toBool(), true);
        QCOMPARE(d.value("youtube_locator_refreshes_used").toInt(), 0);
        QCOMPARE(d.value("selected_format_identity").toStringList(), QStringList{"137"});
        QCOMPARE(d.value("engine_revision").toString(), QStringLiteral("yt-dlp:2023.03.04:no-pot"));
        QVERIFY(!d.contains("youtube_http_recovery_handled"));

        const auto receipt = waitTask(YouTubeRecoveryReceipt::read(c.workspace));
        QVERIFY(receipt);
        QCOMPARE(receipt->recoveryChainId, kChain);
        QCOMPARE(receipt->attempts.size(), 1);
        const auto& recorded = receipt->attempts.first();
        QCOMPARE(recorded.authMode, QStringLiteral("anonymous"));
        QCOMPARE(recorded.executionKey, initial.executionKey);
        QCOMPARE(recorded.identity.videoId, QStringLiteral("abcdefghijk"));
        QCOMPARE(recorded.identity.formats.first().protocolFamily, QStringLiteral("direct_http"));
        QCOMPARE(recorded.checkpoints.size(), 1);
        QCOMPARE(recorded.checkpoints.first().checkpointBytes, kCutAt);
        QVERIFY(filesIn(c.workspace).contains(QStringLiteral("clip.mp4.part.korvel-checkpoint")));
        // The sidecar's name holds the chain id and the attempt index, here kChain and 0.
        QVERIFY(filesIn(c.workspace).contains(QStringLiteral(".youtube-identity-chain-0001-abcd-0.ndjson")));

        // The locator is fresh again; the same attempt continues as the next of the chain.
        c.route.serve();
        const auto recovery = c.fx.source->httpRecovery();
        QList<QMap<qint64, int>> seen;
        // Connected before the second download starts, so that the first change is captured too.
        // Each signal stores a snapshot of the active map, because the map is empty again by the
        // time the test looks at it.
        connect(recovery.get(), &YouTubeHttpRecovery::changed, this,
                [&seen, recovery] { seen.append(recovery->active()); });
        const auto resumed = drain(c.fx.source->downloadWithProgress(c.attempt(m_policy.recoveryAttempt(
                                                                                 YouTubeAuthMode::anonymous, false),
                                                                             1)));
        QVERIFY2(resumed.complete(), resumed.error() ? qPrintable(resumed.error()->toString()) : "no completion");
        // An open range from 100000 proves that the restored checkpoint was continued; a fresh
        // start would have asked from zero.
        QCOMPARE(c.route.lastRange(), QStringLiteral("bytes=%1-").arg(kCutAt));
        QFile published(resumed.complete()->outputPath);
        QVERIFY(published.open(QIODevice::ReadOnly));
        // Comparing all 300000 bytes also covers the seam between the restored partial and the
        // resumed part.
        QCOMPARE(published.readAll(), c.route.body());
        QCOMPARE(resumed.complete()->youtubeSelectedFormatIdentity, QStringList{"137"});
        QCOMPARE(*resumed.complete()->youtubeEngineRevision, QStringLiteral("yt-dlp:2023.03.04:no-pot"));
        QCOMPARE(seen.first(), (QMap<qint64, int>{{31, 1}}));
        QVERIFY(recovery->active().isEmpty());
        // The workspace, with its receipts, is gone once the file is published.
        QVERIFY(!QFileInfo::exists(c.workspace));
    }

    // A next attempt that would run another way, or that is not later in the
    // chain, never continues the recorded partial: it fails before yt-dlp runs.
    void mismatchedAttemptIsRefused_data() {
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<int>("index");
        // Each row breaks one condition only: the first has a valid later index but another auth
        // mode, the second keeps the mode but repeats index 0.
        QTest::newRow("other auth mode") << true << 1;
        QTest::newRow("same index again") << false << 0;
    }
    void mismatchedAttemptIsRefused() {
        QFETCH(bool, authenticated);
        QFETCH(int, index);
        Chain c;
        const auto refused = drain(c.fx.source->downloadWithProgress(c.attempt(m_policy.initialAttempt(false), 0)));
        QVERIFY(refused.error());
        // Taken after the first attempt has ended, so any request made by the second one would
        // raise the count.
        const int requestsBefore = c.route.requests();
        // With the route serving again, a second attempt that did run could succeed, so the
        // expected failure cannot be blamed on the server.
        c.route.serve();
        const YouTubeAttempt next =
            m_policy.recoveryAttempt(authenticated ? YouTubeAuthMode::authenticated : YouTubeAuthMode::anonymous, false);
        const auto run = drain(c.fx.source->downloadWithProgress(c.attempt(next, index)));
        QCOMPARE(run.terminalCount(), 1);
        QVERIFY(run.error());
        QCOMPARE(run.error()->message(), QStringLiteral("The saved YouTube recovery state could not be validated."));
        QCOMPARE(run.error()->metadata().value("youtube_recovery_receipt_valid").toBool(), false);
        QCOMPARE(c.route.requests(), requestsBefore);
        // The recorded partial and its checkpoint stay for a valid attempt.
        QVERIFY(filesIn(c.workspace).contains(QStringLiteral("clip.mp4.part.korvel-checkpoint")));
    }

    // A finished YouTube output is journaled before it moves into the save
    // folder, so a move cut short (here: the save folder could not be made)
    // finishes later without replacing anything.
    void interruptedPromotionFinishesFromItsJournal() {
        Chain c;
        c.route.serve();
        // A regular file now takes the place of the save folder, so the folder cannot be created.
        // The transfer itself still completes, because the route is already serving.
        QDir(c.fx.saveFolder).removeRecursively();
        QFile blocker(c.fx.saveFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto run = drain(c.fx.source->downloadWithProgress(c.attempt(m_policy.initialAttempt(false), 0)));
        QVERIFY(run.error());
        QVERIFY(filesIn(c.workspace).contains(YouTubePromotionReceipt::fileName));

        // The blocking file has to go first, since mkpath cannot create a folder where a file of
        // that name exists.
        QVERIFY(QFile::remove(c.fx.saveFolder));
        QVERIFY(QDir().mkpath(c.fx.saveFolder));
        // Only the workspace, the task id and the save folder are passed in: the move is finished
        // from the journal without running another download.
        const auto promoted = waitTask(YouTubePromotionReceipt::reconcile(c.workspace, 31, c.fx.saveFolder));
        QVERIFY(promoted);
        QCOMPARE(promoted->outputPath, QDir(c.fx.saveFolder).filePath(QStringLiteral("clip.mp4")));
        QCOMPARE(promoted->bytes, kBodyBytes);
        QFile published(promoted->outputPath);
        QVERIFY(published.open(QIODevice::ReadOnly));
        QCOMPARE(published.readAll(), c.route.body());
    }
};

KORVEL_TEST_CLASS(YtDlpYouTubeRecoveryTest);
#include "tst_ytdlp_youtube_recovery.moc"
