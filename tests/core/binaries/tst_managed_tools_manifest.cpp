/*
 * Checks how ManagedToolsManifest parses the tools catalog, and where an entry comes from when the
 * server fails or sends a bad one. Each test starts from a valid four-tool catalog published by
 * init, then edits the JSON or queues HTTP failures for the manifest path. New catalog objects
 * share one bin folder, so a copy saved by one is found by the next. Request counts and recorded
 * timer delays show when the server was really asked, and the manual clock moves a catalog past
 * its refresh time.
 */
#include "core/binaries/managed_tools_manifest.h"
#include "core/utils/json.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"
#include "tool_fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// Failures are queued and requests counted under this path, so it must equal the path the catalog
// fetches.
const QString manifestPath = QStringLiteral("/media-tools/linux-x64/v2/manifest.json");

// The order is relied on: yt-dlp comes first, and one test copies tools[0] as the yt-dlp entry.
// ffmpeg and deno are plain filler of the minimum size, which is enough here because these tests
// resolve entries and do not install the tools.
std::vector<CatalogTool> standardTools(const QString& ytDlpVersion = QStringLiteral("2026.11.23"))
{
    return {{QStringLiteral("yt-dlp"), ytDlpVersion, QStringLiteral("yt-dlp"), fakeToolFor(BinaryType::ytDlp, ytDlpVersion)},
            {QStringLiteral("ffmpeg"), QStringLiteral("7.1"), QStringLiteral("ffmpeg-linux-x64.tar.xz"),
             QByteArray(minimumBytes(BinaryType::ffmpeg), 'f')},
            {QStringLiteral("gallery-dl"), QStringLiteral("1.25"), QStringLiteral("gallery-dl"),
             fakeToolFor(BinaryType::galleryDl, QStringLiteral("1.25"))},
            {QStringLiteral("deno"), QStringLiteral("2.0"), QStringLiteral("deno"), QByteArray(minimumBytes(BinaryType::deno), 'd')}};
}

// Edits a parsed copy and returns new text; the input stays as it was. Every entry with this id is
// changed, and an unknown id changes none. The digest and size are not recalculated, so an edit
// can make an entry invalid on purpose.
QByteArray withTool(const QByteArray& manifest, const QString& id, const std::function<void(Json&)>& change)
{
    Json document = Json::parse(manifest.toStdString());
    for (Json& tool : document["tools"]) {
        if (tool["id"] == id.toStdString())
            change(tool);
    }
    return QByteArray::fromStdString(document.dump());
}
} // namespace

class ManagedToolsManifestTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ToolTestBed> m_bed;
    // Borrowed from m_bed and valid only until cleanup.
    CatalogServer* m_server = nullptr;
    std::shared_ptr<ManualClock> m_clock;
    // Records the requested delays, so the pauses between attempts can be checked without waiting
    // for them.
    std::shared_ptr<ImmediateTimerSource> m_timers;
    // The catalog text as init published it, the valid starting point for withTool.
    QByteArray m_manifest;

    // Every call makes a new object with nothing in memory, but over the same bin folder. A second
    // call therefore has to ask the server again and can fall back to the copy the first one
    // saved.
    std::shared_ptr<ManagedToolsManifest> catalog(bool useBackups = true, std::optional<QByteArray> embedded = {})
    {
        return m_bed->catalog(useBackups, m_bed->dir->filePath(QStringLiteral("bin")), std::nullopt, embedded);
    }

    // Turns a thrown failure into its description, so that a test can compare the text.
    QString resolveError(ManagedToolsManifest& manifest, BinaryType type)
    {
        return waitOutcome(manifest.resolve(type)).error;
    }

private Q_SLOTS:
    void init()
    {
        m_bed = std::make_unique<ToolTestBed>();
        m_server = m_bed->server.get();
        m_clock = m_bed->clock;
        m_timers = m_bed->timers;
        m_manifest = publishCatalog(*m_server, standardTools());
    }

    void cleanup() { m_bed.reset(); }

    void badEntriesAreConfinedToTheirTool_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        // The length of 64 is right, so only the upper-case letters make this digest invalid.
        QTest::newRow("upper-case digest") << "ffmpeg" << "sha256_after_signing" << QString(64, QLatin1Char('A'))
                                           << "Invalid managed ffmpeg entry";
        QTest::newRow("short digest") << "ffmpeg" << "sha256_after_signing" << "abc" << "Invalid managed ffmpeg entry";
        QTest::newRow("other file name") << "yt-dlp" << "filename" << "yt-dlp.exe" << "Invalid managed yt-dlp entry";
        QTest::newRow("empty version") << "gallery-dl" << "version" << "" << "Invalid managed gallery-dl entry";
        QTest::newRow("other host") << "yt-dlp" << "url" << "https://evil.example/media-tools/linux-x64/v2/yt-dlp/1/yt-dlp"
                                    << "Invalid managed yt-dlp URL";
        QTest::newRow("plain http") << "yt-dlp" << "url" << "http://127.0.0.1/yt-dlp" << "Invalid managed yt-dlp URL";
        // "%1" becomes the server's own address, so the host is right and the last segment,
        // "deno.zip" instead of "deno", is what is refused.
        QTest::newRow("other last segment") << "deno" << "url" << "%1/x/deno.zip" << "Invalid managed deno URL";
    }

    void badEntriesAreConfinedToTheirTool()
    {
        QFETCH(QString, id);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        const QByteArray text = withTool(m_manifest, id, [&](Json& tool) {
            tool[key.toStdString()] = QString(value).replace(QStringLiteral("%1"), m_server->baseUrl()).toStdString();
        });
        const ToolsCatalogOrigin origin{QUrl(m_server->baseUrl())};
        const ManagedToolsParse parsed = ManagedToolsManifest::parseEntries(text, origin);
        // One bad entry gives one problem and leaves the other three of the four tools usable.
        QCOMPARE(parsed.problems.size(), size_t(1));
        QCOMPARE(binaryId(parsed.problems.front().first), id);
        QCOMPARE(parsed.problems.front().second, problem);
        QCOMPARE(parsed.entries.size(), size_t(3));
        // The strict parse throws on the same text that parseEntries accepted in part, and with
        // the same message.
        try {
            ManagedToolsManifest::parse(text, origin);
            QFAIL("strict parse accepted a bad entry");
        } catch (const FormatException& error) {
            QCOMPARE(error.message(), problem);
        }
    }

    void schemaAndSizeRules()
    {
        const ToolsCatalogOrigin origin{QUrl(m_server->baseUrl())};
        // Returns an empty string when the text is accepted, so each comparison with a message
        // also proves that parse threw. Another exception type would escape the lambda and fail
        // the test.
        auto problemOf = [&](const QByteArray& text) {
            try {
                ManagedToolsManifest::parse(text, origin);
            } catch (const FormatException& error) {
                return error.message();
            }
            return QString();
        };
        QCOMPARE(problemOf(R"({"schema_version":2,"platform":"linux-x64","tools":[]})"),
                 QStringLiteral("Unsupported managed tools manifest"));
        QCOMPARE(problemOf(R"({"schema_version":1,"platform":"windows-x64","tools":[]})"),
                 QStringLiteral("Unsupported managed tools manifest"));
        QCOMPARE(problemOf(R"({"schema_version":1,"platform":"linux-x64"})"), QStringLiteral("Managed tools list is missing"));
        // The wording for broken JSON is left open, but it must still arrive as a FormatException.
        QVERIFY(!problemOf("not json").isEmpty());
        // Ten bytes is below the tool's minimum size, so a well-formed number is refused too.
        QCOMPARE(problemOf(withTool(m_manifest, QStringLiteral("yt-dlp"), [](Json& tool) { tool["size"] = 10; })),
                 QStringLiteral("Invalid managed yt-dlp entry"));
        // The renamed entry is passed over as an unknown tool, so the complaint is that deno is
        // missing and not that an entry is invalid.
        QCOMPARE(problemOf(withTool(m_manifest, QStringLiteral("deno"), [](Json& tool) { tool["id"] = "other"; })),
                 QStringLiteral("Managed deno entry is missing"));

        // The first entry of a tool decides, even when a later one is valid.
        Json document = Json::parse(m_manifest.toStdString());
        Json first = document["tools"][0];
        first["version"] = "";
        // Two yt-dlp entries now exist, the broken copy in front of the valid one.
        document["tools"].insert(document["tools"].begin(), first);
        QCOMPARE(problemOf(QByteArray::fromStdString(document.dump())), QStringLiteral("Invalid managed yt-dlp entry"));
    }

    void oneDirEntryRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        // An empty key leaves the published entry unedited.
        QTest::newRow("as published") << QString() << QString() << true;
        QTest::newRow("other file name") << "filename" << "yt-dlp.zip" << false;
        QTest::newRow("upper-case digest") << "sha256_after_signing" << QString(64, QLatin1Char('A')) << false;
        QTest::newRow("other host") << "url" << "https://evil.example/media-tools/linux-x64/v2/x/yt-dlp_linux.zip" << false;
        QTest::newRow("other last segment") << "url" << "%1/x/yt-dlp_linux.tar.xz" << false;
        QTest::newRow("empty version") << "version" << "" << false;
    }

    void oneDirEntryRules()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        std::vector<CatalogTool> tools = standardTools();
        // Pushed last, so that back() on the tools list finds the one-dir entry further down.
        tools.push_back(oneDirTool(QStringLiteral("2026.11.23"), QByteArray(minimumBytes(BinaryType::ytDlp), 'z')));
        QByteArray text = publishCatalog(*m_server, tools);
        if (!key.isEmpty()) {
            text = withTool(text, QStringLiteral("yt-dlp-onedir"), [&](Json& tool) {
                tool[key.toStdString()] = QString(value).replace(QStringLiteral("%1"), m_server->baseUrl()).toStdString();
            });
        }
        // A second one-dir entry never replaces the first one's verdict.
        Json document = Json::parse(text.toStdString());
        Json second = document["tools"].back();
        // "second" is a non-empty version, so if this entry were ever considered it would rescue
        // an invalid first entry or replace the valid version checked below.
        second["version"] = "second";
        document["tools"].push_back(second);
        text = QByteArray::fromStdString(document.dump());

        const ManagedToolsParse parsed = ManagedToolsManifest::parseEntries(text, ToolsCatalogOrigin{QUrl(m_server->baseUrl())});
        // A bad one-dir entry is reported through oneDirProblem and not in problems, and the four
        // ordinary tools stay usable either way.
        QVERIFY(parsed.problems.empty());
        QCOMPARE(parsed.entries.size(), size_t(4));
        QCOMPARE(parsed.oneDir.has_value(), valid);
        QCOMPARE(parsed.oneDirProblem.has_value(), !valid);
        if (valid) {
            QCOMPARE(parsed.oneDir->version, QStringLiteral("2026.11.23"));
            QCOMPARE(parsed.oneDir->bundleExecutable, std::optional(QStringLiteral("yt-dlp")));
            QVERIFY(parsed.oneDir->isArchive);
            // The one-dir build is an archive with the executable named by bundleExecutable, so
            // there is no single archive entry to pick out.
            QVERIFY(!parsed.oneDir->archiveEntry);
            QVERIFY(!parsed.entries.at(BinaryType::ytDlp).isOneDir());
        } else {
            QCOMPARE(*parsed.oneDirProblem, QStringLiteral("Invalid managed yt-dlp one-dir entry"));
        }
    }

    void oneDirIsOfferedOnlyWithTheLiveYtDlpVersion()
    {
        std::vector<CatalogTool> tools = standardTools();
        tools.push_back(oneDirTool(QStringLiteral("2026.11.23"), QByteArray(minimumBytes(BinaryType::ytDlp), 'z')));
        publishCatalog(*m_server, tools);
        auto live = catalog();
        // With nothing offered, the default BinaryInfo would be compared instead, so a missing
        // build fails the check and does not dereference an empty optional.
        QCOMPARE(waitTask(live->resolveYtDlpOneDir()).value_or(BinaryInfo()).version, QStringLiteral("2026.11.23"));

        // The one-dir build is now at 2026.11.01 while yt-dlp itself stays at 2026.11.23, and it
        // must not be offered. A new catalog object is needed to see the change, since the first
        // still holds what it fetched.
        tools.back().version = QStringLiteral("2026.11.01");
        publishCatalog(*m_server, tools);
        QVERIFY(!waitTask(catalog()->resolveYtDlpOneDir()));

        // On a backup copy there is no one-dir build, whatever the copy holds.
        tools.back().version = QStringLiteral("2026.11.23");
        publishCatalog(*m_server, tools);
        // Three failures use up all attempts of one fetch, so the catalog has to fall back to the
        // copy saved earlier in this test.
        m_server->failNext(manifestPath, {503, 503, 503});
        auto onBackup = catalog();
        QVERIFY(!waitTask(onBackup->resolveYtDlpOneDir()));
        QVERIFY(onBackup->usesBackupFor(BinaryType::ytDlp));
    }

    void savedCopyServesWhenTheServerFails()
    {
        auto live = catalog();
        QCOMPARE(QCoro::waitFor(live->resolve(BinaryType::ytDlp)).version, QStringLiteral("2026.11.23"));
        QVERIFY(QFileInfo::exists(m_bed->dir->filePath(QStringLiteral("bin/linux-tools-manifest.json"))));

        // The first catalog has already saved its copy. These three failures are meant for the
        // next one, which has nothing else to serve.
        m_server->failNext(manifestPath, {503, 503, 503});
        auto fresh = catalog();
        QCOMPARE(QCoro::waitFor(fresh->resolve(BinaryType::ytDlp)).version, QStringLiteral("2026.11.23"));
        QVERIFY(fresh->usesBackupFor(BinaryType::ytDlp));
        // One successful request from the first catalog plus three failed attempts from the
        // second.
        QCOMPARE(m_server->requestCount(manifestPath), 4);
        // Three attempts have two pauses between them, one second and then three; there is no
        // pause after the last failure.
        QCOMPARE(m_timers->delays, (std::vector<Microseconds>{std::chrono::seconds(1), std::chrono::seconds(3)}));

        // Reused for five minutes without asking the server again.
        QCoro::waitFor(fresh->resolve(BinaryType::ffmpeg));
        QCOMPARE(m_server->requestCount(manifestPath), 4);

        // This catalog does not use backups, so the server's error reaches the caller although a
        // saved copy exists on disk.
        auto strict = catalog(false);
        m_server->failNext(manifestPath, {404});
        QCOMPARE(resolveError(*strict, BinaryType::ytDlp), QStringLiteral("Bad state: Managed tools manifest returned HTTP 404"));
        // Only one more request than before: a 404 is not tried again, unlike a 503.
        QCOMPARE(m_server->requestCount(manifestPath), 5);
    }

    // A fetch pausing before its next attempt ends at once when its owner
    // closes the catalog or lets it go, and asks the server nothing more.
    void aPausingFetchEndsWhenTheCatalogCloses_data()
    {
        QTest::addColumn<bool>("released");
        QTest::addColumn<QString>("error");
        QTest::newRow("closed") << false << "Bad state: Managed tools manifest returned HTTP 503";
        QTest::newRow("released") << true << "Bad state: The tools catalog was closed";
    }

    void aPausingFetchEndsWhenTheCatalogCloses()
    {
        QFETCH(bool, released);
        QFETCH(QString, error);
        // These timers fire only when told to, so the fetch stays in its pause for as long as the
        // test needs.
        const auto timers = std::make_shared<ManualTimerSource>(m_clock);
        auto manifest = std::make_shared<ManagedToolsManifest>(ManagedToolsManifest::Options{
            m_server->http(), QUrl(m_server->baseUrl()), false, std::nullopt, std::nullopt, m_clock, timers});
        m_server->failNext(manifestPath, {503, 503, 503});
        std::optional<QString> failure;
        // Holds the catalog by reference only, so that letting it go destroys it.
        const auto resolving = [](ManagedToolsManifest& catalog, std::optional<QString>& seen) -> QCoro::Task<> {
            try {
                auto resolved = catalog.resolve(BinaryType::ytDlp);
                co_await std::move(resolved);
                // An empty string marks success, while an unset optional means that the task has
                // not finished yet.
                seen = QString();
            } catch (const std::exception& e) {
                seen = describeError(e);
            }
        };
        auto task = resolving(*manifest, failure);
        // Waits until the first 503 has come back and the pause before the second attempt has
        // begun.
        QTRY_COMPARE(timers->pendingCount(), size_t(1));
        if (released)
            manifest.reset();
        else
            manifest->close();
        // Checked without another loop turn: closing or destroying the catalog must cancel the
        // pause itself.
        QCOMPARE(timers->pendingCount(), size_t(0));
        // The fetch has ended; its readers take the outcome on the next loop turn.
        QTRY_VERIFY(failure.has_value());
        // The two endings differ. A closed catalog reports the last HTTP error it met, a released
        // one says that it was closed.
        QCOMPARE(*failure, error);
        // After close the object can still be called, but each resolve is refused. In the released
        // case there is no object left to ask.
        if (manifest)
            QCOMPARE(resolveError(*manifest, BinaryType::ytDlp), QStringLiteral("Bad state: The tools catalog was closed"));
        // Two of the three queued failures were not used, so the cancelled fetch sent no second
        // request.
        QCOMPARE(m_server->requestCount(manifestPath), 1);
    }

    void embeddedCopyWinsWithANewerYtDlp()
    {
        // Saves a copy with yt-dlp 2026.11.23, the rival of the embedded 2027.01.01. With the
        // server failing, the newer of the two has to win.
        QCoro::waitFor(catalog()->resolve(BinaryType::ytDlp));
        const QByteArray embedded = withTool(m_manifest, QStringLiteral("yt-dlp"),
                                             [](Json& tool) { tool["version"] = "2027.01.01"; });
        m_server->failNext(manifestPath, {500, 500, 500});
        auto fresh = catalog(true, embedded);
        QCOMPARE(QCoro::waitFor(fresh->resolve(BinaryType::ytDlp)).version, QStringLiteral("2027.01.01"));
    }

    void badToolEntryTakesTheSavedCopysEntry()
    {
        QCoro::waitFor(catalog()->resolve(BinaryType::ytDlp));
        // Read before the server's catalog changes, to compare with the file afterwards.
        const QByteArray savedText = [&] {
            QFile saved(m_bed->dir->filePath(QStringLiteral("bin/linux-tools-manifest.json")));
            saved.open(QIODevice::ReadOnly);
            return saved.readAll();
        }();
        m_server->put(manifestPath, withTool(m_manifest, QStringLiteral("ffmpeg"), [](Json& tool) {
            tool["sha256_after_signing"] = std::string(64, 'F');
        }));
        auto fresh = catalog();
        QCOMPARE(QCoro::waitFor(fresh->resolve(BinaryType::ffmpeg)).version, QStringLiteral("7.1"));
        // The fallback is per tool: ffmpeg comes from the saved copy while yt-dlp still comes from
        // the live catalog.
        QVERIFY(fresh->usesBackupFor(BinaryType::ffmpeg));
        QVERIFY(!fresh->usesBackupFor(BinaryType::ytDlp));
        QFile saved(m_bed->dir->filePath(QStringLiteral("bin/linux-tools-manifest.json")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // A live catalog with a bad entry must not overwrite the saved copy, or the good ffmpeg
        // entry used just now would be lost.
        QCOMPARE(saved.readAll(), savedText);
    }

    void refreshesAfterHalfAnHourAndKeepsTheLiveCatalogOnFailure()
    {
        auto manifest = catalog();
        QCoro::waitFor(manifest->resolve(BinaryType::ytDlp));
        // One second under the half hour of 1,800 seconds, so the held catalog still answers. Two
        // more seconds make its age 1,801, and the next resolve fetches.
        m_clock->advance(std::chrono::seconds(1799));
        QCoro::waitFor(manifest->resolve(BinaryType::ytDlp));
        QCOMPARE(m_server->requestCount(manifestPath), 1);
        m_clock->advance(std::chrono::seconds(2));
        m_server->failNext(manifestPath, {500, 500, 500});
        const auto refreshed = waitOutcome(manifest->resolve(BinaryType::ytDlp));
        // All three attempts failed, but the catalog already in memory is kept and no error
        // reaches the caller.
        QCOMPARE(refreshed.error, QString());
        QCOMPARE(refreshed.value->version, QStringLiteral("2026.11.23"));
        QCOMPARE(m_server->requestCount(manifestPath), 4);
        // A failed refresh holds off the next one for five minutes. At 299 seconds the count stays
        // at 4.
        m_clock->advance(std::chrono::seconds(299));
        QCoro::waitFor(manifest->resolve(BinaryType::ytDlp));
        QCOMPARE(m_server->requestCount(manifestPath), 4);

        // Lifts that hold, so the next resolve asks at once and succeeds with a fifth request. The
        // repeated call below then changes nothing, since the catalog is fresh again.
        manifest->tryLiveAgain();
        QCoro::waitFor(manifest->resolve(BinaryType::ytDlp));
        QCOMPARE(m_server->requestCount(manifestPath), 5);
        manifest->tryLiveAgain();
        QCoro::waitFor(manifest->resolve(BinaryType::ytDlp));
        QCOMPARE(m_server->requestCount(manifestPath), 5);
    }

    void localFolderCatalog()
    {
        const QString root = m_bed->dir->filePath(QStringLiteral("catalog"));
        const QString folder = root + QStringLiteral("/media-tools/linux-x64/v2");
        QDir().mkpath(folder + QStringLiteral("/yt-dlp/1"));
        const QByteArray tool = fakeToolFor(BinaryType::ytDlp, QStringLiteral("1"));
        // Creates an empty file; the temporary QFile closes it at once. The manifest lists the
        // size and digest of the full tool, so resolving succeeds on the entry alone, without
        // reading the file.
        QFile(folder + QStringLiteral("/yt-dlp/1/yt-dlp")).open(QIODevice::WriteOnly);
        const QUrl base = QUrl::fromLocalFile(root);
        // Only the yt-dlp URL lies inside the catalog folder. The gallery-dl entry is correct in
        // form but points elsewhere on the disk.
        Json manifest = {{"schema_version", 1},
                         {"platform", "linux-x64"},
                         {"tools",
                          {{{"id", "yt-dlp"},
                            {"version", "1"},
                            {"filename", "yt-dlp"},
                            {"url", QUrl::fromLocalFile(folder + QStringLiteral("/yt-dlp/1/yt-dlp")).toString().toStdString()},
                            {"sha256_after_signing", sha256Of(tool).toStdString()},
                            {"size", tool.size()}},
                           {{"id", "gallery-dl"},
                            {"version", "1"},
                            {"filename", "gallery-dl"},
                            {"url", "file:///etc/gallery-dl"},
                            {"sha256_after_signing", sha256Of(tool).toStdString()},
                            {"size", tool.size()}}}}};
        QFile file(folder + QStringLiteral("/manifest.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(manifest.dump()));
        file.close();
        auto local = m_bed->catalog(false, std::nullopt, base);
        QCOMPARE(QCoro::waitFor(local->resolve(BinaryType::ytDlp)).version, QStringLiteral("1"));
        // Being a file URL is not enough: the entry must lie under the catalog's own folder. The
        // refusal stays with gallery-dl, since yt-dlp has already resolved from the same manifest.
        QCOMPARE(resolveError(*local, BinaryType::galleryDl), QStringLiteral("FormatException: Invalid managed gallery-dl URL"));
    }
};

KORVEL_TEST_CLASS(ManagedToolsManifestTest);
#include "tst_managed_tools_manifest.moc"
