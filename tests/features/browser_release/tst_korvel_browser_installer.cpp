#include "core/platform/timer_source.h"
#include "features/browser/data/browser_artifact_source.h"
#include "features/browser/data/browser_artifact_verifier.h"
#include "features/browser/domain/browser_release_error.h"
#include "features/browser/domain/browser_release_order.h"
#include "features/browser/data/korvel_browser_installer.h"
#include "release_fixture.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTest>
#include <httplib.h>
#include <mutex>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class PassingVerifier final : public BrowserArtifactVerifier {
public:
    void verify(const QString&) override {}
};

// A release zip of at least 10 MiB whose files the inventory lists.
struct ReleaseArchive {
    QByteArray bytes;
    std::string sha256;
};

ReleaseArchive releaseArchive(const TestSigningKey& key, const QString& version, qint64 sequence,
                              QTemporaryDir& scratch) {
    ReleaseFolder release;
    QByteArray filler(10 << 20, Qt::Uninitialized);
    QRandomGenerator generator{quint32(sequence)};
    generator.fillRange(reinterpret_cast<quint32*>(filler.data()), filler.size() / 4);
    release.files.insert(u"KorvelBrowser.exe"_s, QByteArray(1 << 20, 'e') + version.toUtf8());
    release.files.insert(u"resources.pak"_s, filler);
    release.write(key, release.inventory(version, sequence));
    QList<ZipMember> members;
    QDirIterator files(release.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        members.push_back({QDir(release.path()).relativeFilePath(path), file.readAll()});
    }
    const QString zip = scratch.filePath(version + u".zip"_s);
    writeZip(zip, members);
    QFile file(zip);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    return {bytes, digestOf(bytes)};
}

QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class KorvelBrowserInstallerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    TestCertificate m_certificate;
    std::optional<LocalHttpServer> m_server;
    TestSigningKey m_key;
    QtTimerSource m_timers;
    std::mutex m_lock;
    std::string m_manifest;
    QByteArray m_archive;
    std::map<qint64, ReleaseArchive> m_releases;

    std::optional<QTemporaryDir> m_root;
    std::shared_ptr<RecordingBrowserHost> m_host;

    void serve(const Json& envelope, const QByteArray& archive = {}) {
        std::lock_guard lock(m_lock);
        m_manifest = envelope.dump();
        m_archive = archive;
    }
    Json manifest(qint64 sequence, const QString& path = u"/release.zip"_s) {
        const QString version = u"1.4.%1"_s.arg(sequence);
        if (!m_releases.count(sequence))
            m_releases[sequence] = releaseArchive(m_key, version, sequence, m_scratch);
        const ReleaseArchive& release = m_releases[sequence];
        return {{"version", version.toStdString()},
                {"releaseSequence", sequence},
                {"downloadUrl", ("https://releases.example.test" + path).toStdString()},
                {"sha256", release.sha256},
                {"sizeBytes", release.bytes.size()}};
    }
    void serveRelease(qint64 sequence) {
        const Json offered = manifest(sequence);
        serve(m_key.envelope(QByteArray::fromStdString(offered.dump())), m_releases[sequence].bytes);
    }

    std::unique_ptr<KorvelBrowserInstaller> installer() {
        KorvelBrowserReleaseSettings settings{u"https://releases.example.test/manifest.json"_s,
                                              {},
                                              m_key.keyId,
                                              QString::fromLatin1(encodeBase64Url(m_key.publicKey)),
                                              u"Tovanel"_s};
        const int port = m_server->port();
        HttpKorvelBrowserArtifactSource::Transport transport{
            QSslCertificate::fromPath(m_certificate.certificatePath), quint16(port)};
        KorvelBrowserInstaller::Collaborators collaborators;
        collaborators.source =
            std::make_shared<HttpKorvelBrowserArtifactSource>(settings, m_timers, transport);
        collaborators.verifier = std::make_shared<PassingVerifier>();
        collaborators.host = m_host;
        return std::make_unique<KorvelBrowserInstaller>(collaborators);
    }

    QList<KorvelBrowserInstallState> install(KorvelBrowserInstaller& installer) {
        QList<KorvelBrowserInstallState> states;
        waitTask(installer.install([&states](const KorvelBrowserInstallState& state) { states << state; }));
        return states;
    }
    KorvelBrowserInstallState installed(qint64 sequence) {
        serveRelease(sequence);
        auto subject = installer();
        return install(*subject).last();
    }
    Json pointer() const {
        QFile file(m_root->filePath(u"current.json"_s));
        file.open(QIODevice::ReadOnly);
        return Json::parse(file.readAll().toStdString());
    }

private Q_SLOTS:
    void initTestCase() {
        m_certificate = TestCertificate::create(m_scratch.path());
        m_server.emplace(m_certificate);
        auto& server = m_server->server();
        server.Get("/manifest.json", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(m_lock);
            response.set_content(m_manifest, "application/json");
        });
        server.Get("/release.zip", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(m_lock);
            response.set_content(m_archive.toStdString(), "application/zip");
        });
        server.Get("/moved.zip", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/release.zip");
        });
        server.Get("/longer.zip", [this](const httplib::Request&, httplib::Response& response) {
            std::string body;
            {
                std::lock_guard lock(m_lock);
                body = m_archive.toStdString() + "!";
            }
            response.set_chunked_content_provider(
                "application/zip", [body](size_t offset, httplib::DataSink& sink) {
                    if (offset >= body.size()) {
                        sink.done();
                        return true;
                    }
                    const size_t size = std::min<size_t>(1 << 16, body.size() - offset);
                    sink.write(body.data() + offset, size);
                    return true;
                });
        });
        m_server->start();
    }
    void cleanupTestCase() { m_server->stop(); }
    void init() {
        m_root.emplace();
        m_host = std::make_shared<RecordingBrowserHost>();
        m_host->root = m_root->path();
    }

    void aFreshInstallRecordsItsRelease() {
        serveRelease(27);
        auto subject = installer();
        const QList<KorvelBrowserInstallState> states = install(*subject);
        QCOMPARE(states.first().phase, Phase::checking);
        QCOMPARE(states.at(1).phase, Phase::downloading);
        QCOMPARE(states.at(states.size() - 2).phase, Phase::installing);
        const KorvelBrowserInstallState ready = states.last();
        QCOMPARE(ready.phase, Phase::ready);
        QCOMPARE(ready.version, u"1.4.27"_s);
        QCOMPARE(ready.releaseSequence, 27);
        QCOMPARE(ready.downloadedBytes, m_releases[27].bytes.size());
        QCOMPARE(ready.percentage(), 100);
        QCOMPARE(*ready.executablePath, m_root->filePath(u"versions/1.4.27-r27/KorvelBrowser.exe"_s));
        QFile file(m_root->filePath(u"current.json"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(
            file.readAll(),
            R"({"schemaVersion":3,"version":"1.4.27","releaseSequence":27,"directory":"1.4.27-r27"})"_ba);
        QCOMPARE(QDir(m_root->filePath(u"downloads"_s)).entryList(QDir::Files), QStringList());
        QCOMPARE(waitTask(subject->inspect()).phase, Phase::ready);
    }

    void anUpdateKeepsTheReleaseBeforeIt() {
        QCOMPARE(installed(27).phase, Phase::ready);
        QDir().mkpath(m_root->filePath(u"versions/.1.4.28-r28.99.staging"_s));
        QCOMPARE(installed(28).phase, Phase::ready);
        QVERIFY(pointer()["previousDirectory"] == "1.4.27-r27");
        QVERIFY(pointer()["previousReleaseSequence"] == 27);
        QCOMPARE(installed(29).phase, Phase::ready);
        QCOMPARE(QDir(m_root->filePath(u"versions"_s))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{u"1.4.28-r28"_s, u"1.4.29-r29"_s}));

        // The installed release again: nothing is downloaded.
        serveRelease(29);
        auto subject = installer();
        const QList<KorvelBrowserInstallState> states = install(*subject);
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.last().phase, Phase::ready);
        // An older one is refused, and the installed release is kept.
        serveRelease(28);
        const KorvelBrowserInstallState refused = install(*subject).last();
        QCOMPARE(refused.phase, Phase::error);
        QCOMPARE(refused.errorCode, u"browser_release_rollback_rejected"_s);
        QCOMPARE(refused.version, u"1.4.29"_s);
    }

    void badReleasesLeaveNothingBehind_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("code");
        QTest::newRow("sixth member") << u"sixth"_s << u"browser_manifest_schema_invalid"_s;
        QTest::newRow("bad signature") << u"signature"_s << u"browser_manifest_signature_invalid"_s;
        QTest::newRow("loose base64url") << u"padded"_s << u"browser_manifest_payload_invalid"_s;
        QTest::newRow("manifest of 65,537 bytes") << u"large"_s << u"browser_install_failed"_s;
        QTest::newRow("archive redirect") << u"redirect"_s << u"browser_install_failed"_s;
        QTest::newRow("one byte too many") << u"longer"_s << u"browser_archive_too_large"_s;
        QTest::newRow("another digest") << u"digest"_s << u"browser_archive_sha256_mismatch"_s;
        QTest::newRow("length differs") << u"length"_s << u"browser_archive_length_mismatch"_s;
    }
    void badReleasesLeaveNothingBehind() {
        QFETCH(QString, fault);
        QFETCH(QString, code);
        Json offered = manifest(27, fault == u"redirect" ? u"/moved.zip"_s
                                    : fault == u"longer" ? u"/longer.zip"_s
                                                         : u"/release.zip"_s);
        if (fault == u"sixth")
            offered["channel"] = "stable";
        if (fault == u"digest")
            offered["sha256"] = std::string(64, '0');
        if (fault == u"length")
            offered["sizeBytes"] = offered["sizeBytes"].get<qint64>() - 1;
        const QByteArray payload = QByteArray::fromStdString(offered.dump());
        Json envelope = m_key.envelope(payload);
        if (fault == u"signature")
            envelope["signature"] = encodeBase64Url(m_key.signature(payload + ' ')).toStdString();
        if (fault == u"padded")
            envelope["payload"] = payload.toBase64(QByteArray::Base64UrlEncoding).toStdString() + "=";
        if (fault == u"large")
            envelope["padding"] = std::string(65537, ' ');
        serve(envelope, m_releases[27].bytes);
        auto subject = installer();
        const KorvelBrowserInstallState last = install(*subject).last();
        QCOMPARE(last.phase, Phase::error);
        QCOMPARE(last.errorCode, code);
        QCOMPARE(filesUnder(m_root->path()), QStringList());
        QVERIFY(!QFileInfo::exists(m_root->filePath(u"versions/1.4.27-r27"_s)));
    }

    void inspectRollsBackToTheReleaseBefore() {
        QCOMPARE(installed(27).phase, Phase::ready);
        QCOMPARE(installed(28).phase, Phase::ready);
        writeFile(m_root->filePath(u"versions/1.4.28-r28/resources.pak"_s), "tampered");
        auto subject = installer();
        const KorvelBrowserInstallState state = waitTask(subject->inspect());
        QCOMPARE(state.phase, Phase::ready);
        QCOMPARE(state.version, u"1.4.27"_s);
        QVERIFY(
            pointer() ==
            Json::parse(
                R"({"schemaVersion":3,"version":"1.4.27","releaseSequence":27,"directory":"1.4.27-r27"})"));
        // With no previous release left to fall back to, the failure shows.
        writeFile(m_root->filePath(u"versions/1.4.27-r27/resources.pak"_s), "tampered");
        const KorvelBrowserInstallState failed = waitTask(subject->inspect());
        QCOMPARE(failed.phase, Phase::error);
        QCOMPARE(failed.errorCode, u"browser_inventory_file_mismatch"_s);
    }

    void pointersThatDoNotHoldCountAsNone_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("escapes the root")
            << R"({"schemaVersion":2,"version":"1.4.27","releaseSequence":27,"directory":"../../x"})"_ba;
        QTest::newRow("directory disagrees")
            << R"({"schemaVersion":3,"version":"1.4.27","releaseSequence":28,"directory":"1.4.27-r27"})"_ba;
        QTest::newRow("schema 4")
            << R"({"schemaVersion":4,"version":"1.4.27","releaseSequence":27,"directory":"1.4.27-r27"})"_ba;
        QTest::newRow("not JSON") << "{"_ba;
    }
    void pointersThatDoNotHoldCountAsNone() {
        QFETCH(QByteArray, text);
        writeFile(m_root->filePath(u"versions/1.4.27-r27/KorvelBrowser.exe"_s), "exe");
        writeFile(m_root->filePath(u"current.json"_s), text);
        QVERIFY(!readCurrentInstallation(m_root->path()));
    }

    void aSchemaTwoPointerIsRead() {
        writeFile(m_root->filePath(u"versions/1.2.3/KorvelBrowser.exe"_s), "exe");
        writeFile(m_root->filePath(u"current.json"_s),
                  R"({"schemaVersion":2,"version":"1.2.3","previousVersion":"1.2.2"})");
        const auto installed = readCurrentInstallation(m_root->path());
        QVERIFY(installed);
        QCOMPARE(installed->directory, u"1.2.3"_s);
        QCOMPARE(installed->releaseSequence, std::nullopt);
        QCOMPARE(installed->previousDirectory, u"1.2.2"_s);
    }

    void releaseOrder_data() {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("order");
        QTest::newRow("release above its prerelease") << u"1.2.3"_s << u"1.2.3-beta.1"_s << 1;
        QTest::newRow("numbers, not texts") << u"1.10.0"_s << u"1.9.9"_s << 1;
        QTest::newRow("prereleases as texts") << u"1.2.3-beta.10"_s << u"1.2.3-beta.9"_s << -1;
        QTest::newRow("same") << u"1.2.3"_s << u"1.2.3"_s << 0;
    }
    void releaseOrder() {
        QFETCH(QString, candidate);
        QFETCH(QString, installed);
        QFETCH(int, order);
        QCOMPARE(compareReleases(candidate, 5, installed, std::nullopt), order);
        QCOMPARE(compareReleases(candidate, 5, installed, 6), -1);
    }

    void openChecksItsUrl() {
        auto subject = installer();
        QVERIFY(QString::fromUtf8(std::string(failureText(subject->open(u"https://example.test/"_s))).c_str())
                    .contains(u"browser_not_installed"_s));
        QCOMPARE(installed(27).phase, Phase::ready);
        waitTask(subject->open(u"  "_s));
        QCOMPARE(m_host->started.mid(2), QStringList());
        waitTask(subject->open(u" https://example.test/a b "_s));
        QCOMPARE(m_host->started.mid(2), QStringList{u"https://example.test/a%20b"_s});
        m_host->started.clear();
        for (const QString& bad : {u"ftp://example.test/"_s, u"example"_s})
            QVERIFY(failureText(subject->open(bad)).find("Expected an HTTP(S) URL") != std::string::npos);
        QVERIFY(m_host->started.isEmpty());
    }

    void anUnsupportedPlatformInstallsNothing() {
        m_host->platformSupported = false;
        serveRelease(27);
        auto subject = installer();
        const QList<KorvelBrowserInstallState> states = install(*subject);
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.first().phase, Phase::unsupported);
        QCOMPARE(waitTask(subject->inspect()).phase, Phase::unsupported);
        QVERIFY(failureText(subject->open({})).find("browser_not_installed") != std::string::npos);
        QCOMPARE(filesUnder(m_root->path()), QStringList());
    }

    void aCancelledDownloadLeavesTheInstalledRelease() {
        QCOMPARE(installed(27).phase, Phase::ready);
        serveRelease(28);
        auto subject = installer();
        QList<KorvelBrowserInstallState> states;
        waitTask(subject->install([&](const KorvelBrowserInstallState& state) {
            states << state;
            if (state.phase == Phase::downloading)
                subject->cancel();
        }));
        QCOMPARE(states.last().phase, Phase::ready);
        QCOMPARE(states.last().version, u"1.4.27"_s);
        QCOMPARE(QDir(m_root->filePath(u"downloads"_s)).entryList(QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(m_root->filePath(u"versions/1.4.28-r28"_s)));
    }

    // A listener that stops listening stops the install, even after an
    // inspect cleared the cancellation flag.
    void anInstallNoOneListensToStops() {
        QCOMPARE(installed(27).phase, Phase::ready);
        serveRelease(28);
        auto subject = installer();
        bool listening = true;
        QList<KorvelBrowserInstallState> states;
        waitTask(subject->install(
            [&](const KorvelBrowserInstallState& state) {
                states << state;
                if (state.phase == Phase::installing && listening) {
                    subject->cancel();
                    listening = false;
                    QCOMPARE(waitTask(subject->inspect()).phase, Phase::ready);
                }
            },
            [&] { return listening; }));
        QCOMPARE(states.last().version, u"1.4.27"_s);
        QVERIFY(!QFileInfo::exists(m_root->filePath(u"versions/1.4.28-r28"_s)));
        QCOMPARE(readCurrentInstallation(m_root->path())->version, u"1.4.27"_s);
    }

private:
    static std::string failureText(QCoro::Task<> task) {
        try {
            waitTask(std::move(task));
        } catch (const std::exception& error) {
            return error.what();
        }
        return "passed";
    }
};

KORVEL_TEST_CLASS(KorvelBrowserInstallerTest);
#include "tst_korvel_browser_installer.moc"
