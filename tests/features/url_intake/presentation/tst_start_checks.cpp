#include "downloads_at.h"
#include "features/download_submission/domain/start_input_check.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/start_checks.h"
#include "features/url_intake/presentation/url_field.h"
#include "home_road_fixture.h"
#include "recording_execution_acceptor.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// The message keys shown under the URL field, in order.
class RecordedHints final : public UrlFieldHints {
public:
    QStringList keys;
    void showError(const QString& key) override { keys << key; }
};

// A folder no file can be made in, whoever runs the test: a read-only
// tmpfs mount for root (who writes into any folder whatever its mode),
// else a folder without write permission. False when neither can be made.
bool makeReadOnlyFolder(const QString& path) {
    if (!QDir().mkpath(path))
        return false;
    if (::geteuid() == 0)
        return ::mount("none", QFile::encodeName(path).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

void releaseReadOnlyFolder(const QString& path) {
    if (::geteuid() == 0)
        ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

// What a header start checks before anything starts: the link's length and
// the save folder, which is made when it is the system's download folder,
// asked for again when a chosen one is gone, and refused with a message in
// the window when it cannot take files.
class StartChecksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aStartChecksItsInputFirst_data() {
        QTest::addColumn<QString>("link");
        // Where the setting points: "downloads" is the system's download
        // folder, anything else a folder of that name the person chose.
        QTest::addColumn<QString>("folder");
        // What is on disk there: none, folder, file or read-only.
        QTest::addColumn<QString>("onDisk");
        // The folder picked when the picker opens; empty cancels it.
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<int>("pickers");
        // Where the start saves; empty when nothing starts.
        QTest::addColumn<QString>("savedInto");

        const QString clip = u"https://example.com/clip.mp4"_s;
        QTest::newRow("the default folder is made") << clip << "downloads" << "none" << "" << "" << 0 << "downloads";
        QTest::newRow("a usable folder") << clip << "chosen" << "folder" << "" << "" << 0 << "chosen";
        QTest::newRow("a gone folder is replaced") << clip << "chosen" << "none" << "other" << "" << 1 << "other";
        QTest::newRow("a gone folder, nothing picked")
            << clip << "chosen" << "none" << "" << "home.advancedDefaults.saveLocationMissing" << 1 << "";
        QTest::newRow("a gone folder, a file picked")
            << clip << "chosen" << "none" << "file" << "home.saveFolderNotAFolder" << 1 << "";
        QTest::newRow("a line break in the name")
            << clip << "two\nlines" << "folder" << "" << "home.saveFolderInvalidName" << 0 << "";
        QTest::newRow("a file, not a folder") << clip << "chosen" << "file" << "" << "home.saveFolderNotAFolder" << 0 << "";
        QTest::newRow("a read-only folder") << clip << "chosen" << "read-only" << "" << "home.saveFolderReadOnly" << 0
                                            << "";
        QTest::newRow("a 10,000 character query")
            << clip + u"?q="_s + QString(10000, QLatin1Char('a')) << "chosen" << "folder" << "" << "home.linkTooLong" << 0
            << "";
    }

    void aStartChecksItsInputFirst() {
        QFETCH(QString, link);
        QFETCH(QString, folder);
        QFETCH(QString, onDisk);
        QFETCH(QString, picked);
        QFETCH(QString, fieldError);
        QFETCH(int, pickers);
        QFETCH(QString, savedInto);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString downloads = home.filePath(u"Downloads"_s);
        const QString wanted = folder == "downloads"_L1 ? downloads : home.filePath(folder);
        QDir().mkpath(home.filePath(u"other"_s));
        QFile(home.filePath(u"file"_s)).open(QIODevice::WriteOnly);
        if (onDisk == "folder"_L1) {
            QVERIFY(QDir().mkpath(wanted));
        } else if (onDisk == "file"_L1) {
            QVERIFY(QFile(wanted).open(QIODevice::WriteOnly));
        } else if (onDisk == "read-only"_L1 && !makeReadOnlyFolder(wanted)) {
            QSKIP("No read-only folder can be made here");
        }
        const auto release = qScopeGuard([&] {
            if (onDisk == "read-only"_L1)
                releaseReadOnlyFolder(wanted);
        });

        QStringList warnings;
        QList<QPair<QString, QString>> replaced;
        FakeRoad* road = nullptr;
        FakeRoad made([&](FakeIntakePorts& services) {
            services.paths = std::make_shared<DownloadsAt>(downloads);
            services.log = [&warnings](LogLevel level, const QString& line) {
                if (level == LogLevel::warning)
                    warnings << line;
            };
            services.replaceSaveFolder = [&](QString gone, QString chosen) -> QCoro::Task<bool> {
                replaced.append({gone, chosen});
                road->fixture.settings.downloadPath = chosen;
                co_return true;
            };
        });
        road = &made;
        road->fixture.settings.downloadPath = wanted;
        road->prompter->folderChoice =
            picked.isEmpty() ? std::nullopt : std::optional<QString>(home.filePath(picked));
        road->media.insert(link, media(link, {quality(u"720p"_s)}));

        road->startFromHeader(link);

        QCOMPARE(road->controller->urlFieldError(), fieldError);
        QCOMPARE(road->prompter->folderPickerTitles.size(), pickers);
        if (pickers > 0) {
            QCOMPARE(road->prompter->folderPickerTitles.front(), u"home.advancedDefaults.saveLocationMissing"_s);
            // The picker opens where the gone folder was, at its nearest parent still there.
            QCOMPARE(road->prompter->folderPickerStarts.front(), std::optional<QString>(home.path()));
        }
        if (savedInto.isEmpty()) {
            QVERIFY(road->starts.isEmpty());
            QVERIFY(road->extractions.isEmpty());
            QVERIFY(replaced.isEmpty());
            // The refusal is in the log with its reason.
            QVERIFY2(!warnings.filter(u"[Intake] Refused"_s).isEmpty(), qPrintable(warnings.join(u'\n')));
            return;
        }
        QTRY_COMPARE(road->starts.size(), 1);
        const QString target = savedInto == "downloads"_L1 ? downloads : home.filePath(savedInto);
        QCOMPARE(road->starts.front().savePath, target);
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(replaced.size(), savedInto == "other"_L1 ? 1 : 0);
        if (!replaced.isEmpty())
            QCOMPARE(replaced.front(), qMakePair(wanted, target));
    }

    // The folder a header start admitted is the one its execution saves
    // into: the acceptance carries it, so a later change of the setting
    // (the execution may wait in the queue) moves nothing already handed over.
    void theHandOverCarriesTheAdmittedFolder_data() {
        QTest::addColumn<QString>("setting");
        // The active preset's own folder; empty for none.
        QTest::addColumn<QString>("presetFolder");
        // The folder picked when the picker opens; empty for none.
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("savedInto");

        QTest::newRow("the setting's folder") << "chosen" << "" << "" << "chosen";
        QTest::newRow("the system's download folder, made") << "Downloads" << "" << "" << "Downloads";
        // Before first launch resolves the setting, the folder the checks made.
        QTest::newRow("a setting not resolved yet") << "unresolved" << "" << "" << "Downloads";
        QTest::newRow("a gone folder replaced") << "gone" << "" << "other" << "other";
        QTest::newRow("the preset's own folder") << "chosen" << "own" << "" << "own";
        QTest::newRow("the preset's gone folder replaced") << "chosen" << "gone" << "other" << "other";
    }
    void theHandOverCarriesTheAdmittedFolder() {
        QFETCH(QString, setting);
        QFETCH(QString, presetFolder);
        QFETCH(QString, picked);
        QFETCH(QString, savedInto);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        for (const QString& made : {u"chosen"_s, u"own"_s, u"other"_s, u"later"_s})
            QVERIFY(QDir().mkpath(home.filePath(made)));
        const auto executions = std::make_shared<RecordingExecutionAcceptor>();
        FakeRoad* road = nullptr;
        FakeRoad made([&](FakeIntakePorts& services) {
            services.paths = std::make_shared<DownloadsAt>(home.filePath(u"Downloads"_s));
            services.executions = executions;
            // As the settings keep it: the preset's folder when that is the gone one.
            services.replaceSaveFolder = [&](QString gone, QString chosen) -> QCoro::Task<bool> {
                if (road->preset.currentConfig.saveLocation == gone)
                    road->preset.currentConfig.saveLocation = chosen;
                else
                    road->fixture.settings.downloadPath = chosen;
                co_return true;
            };
        });
        road = &made;
        road->fixture.settings.downloadPath =
            setting == "unresolved"_L1 ? unresolvedDownloadPath : home.filePath(setting);
        if (!presetFolder.isEmpty())
            road->preset.currentConfig.saveLocation = home.filePath(presetFolder);
        road->prompter->folderChoice =
            picked.isEmpty() ? std::nullopt : std::optional<QString>(home.filePath(picked));

        road->startFromHeader(u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s);
        road->fixture.settings.downloadPath = home.filePath(u"later"_s);

        QCOMPARE(road->prompter->folderPickerTitles.size(), picked.isEmpty() ? 0 : 1);
        QCOMPARE(executions->sources.size(), 1);
        const QString target = home.filePath(savedInto);
        QCOMPARE(executions->sources.first().preset.saveLocation, std::optional<QString>(target));
        QCOMPARE(executions->sources.first().tiktokOptions.saveLocation, std::optional<QString>(target));
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(road->extractions.isEmpty());
    }

    // The header's start hands what it classified to the single-URL road,
    // which classifies afresh when the field changed while the start waited:
    // words typed while the folder picker shows are searched for, and the
    // link the start was asked with is not extracted.
    void aFieldChangedDuringTheChecksIsClassifiedAgain() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir().mkpath(home.filePath(u"other"_s)));
        FakeRoad* road = nullptr;
        FakeRoad made([&](FakeIntakePorts& services) {
            services.paths = std::make_shared<DownloadsAt>(home.filePath(u"Downloads"_s));
            services.replaceSaveFolder = [&](QString, QString chosen) -> QCoro::Task<bool> {
                road->fixture.settings.downloadPath = chosen;
                co_return true;
            };
        });
        road = &made;
        road->fixture.settings.downloadPath = home.filePath(u"gone"_s);
        road->prompter->folderChoice = home.filePath(u"other"_s);
        road->prompter->whileFolderPickerShows = [&] { road->controller->setUrlText(u"cats and dogs"_s); };
        const QString clip = u"https://example.com/clip.mp4"_s;
        road->media.insert(clip, media(clip, {quality(u"720p"_s)}));

        road->startFromHeader(clip);

        QCOMPARE(road->prompter->folderPickerTitles.size(), 1);
        QCOMPARE(road->prompter->searches, QStringList{u"cats and dogs"_s});
        QVERIFY(road->extractions.isEmpty());
        QVERIFY(road->starts.isEmpty());
    }

    // A line break is refused wherever it is; the rest of a path is the disk's to judge.
    void controlCharactersInAFolderName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "/home/a/Videos" << false;
        QTest::newRow("spaces and accents") << "/home/a/Vidéos à voir" << false;
        QTest::newRow("line feed") << "/home/a/two\nlines" << true;
        QTest::newRow("carriage return") << "/home/a/x\r" << true;
        QTest::newRow("tab") << "/home/a/x\ty" << true;
        QTest::newRow("delete") << "/home/a/x\x7fy" << true;
    }
    void controlCharactersInAFolderName() {
        QFETCH(QString, path);
        QFETCH(bool, refused);
        QCOMPARE(hasControlCharacters(path), refused);
        const SaveFolderFacts usable{true, true, true};
        QCOMPARE(judgeSaveFolder(path, usable) == SaveFolderState::invalidName, refused);
    }

    // The checks on their own: an overlong background link is refused
    // without the field's message, and a check that ends after the flow was
    // disposed admits nothing, even for a usable folder.
    void theChecksOnTheirOwn() {
        FakeRoad road;
        LifetimeScope flow;
        RecordedHints hints;
        const DownloadRoadPorts& ports = road.controller->road().ports();
        StartChecks checks({.settings = ports.settings,
                            .environment = ports.environment,
                            .texts = ports.texts,
                            .notices = ports.notices,
                            .reports = ports.reports,
                            .library = ports.library},
                           road.prompter, Lifetime(flow), hints);
        const UrlClassifierService classifier;
        const ClassifiedLink overlong =
            classifyLink(u"https://example.com/v?q="_s + QString(kMaxLinkLength, QLatin1Char('a')), classifier);

        QVERIFY(checks.refuseOverlongLink(overlong, true));
        QVERIFY(hints.keys.isEmpty());
        QVERIFY(checks.refuseOverlongLink(overlong, false));
        QCOMPARE(hints.keys, QStringList{u"home.linkTooLong"_s});
        QVERIFY(!checks.refuseOverlongLink(classifyLink(u"https://example.com/v"_s, classifier), false));

        QCOMPARE(waitTask(checks.admitSaveFolder()), std::optional<QString>(road.fixture.settings.downloadPath));
        flow.end();
        QCOMPARE(waitTask(checks.admitSaveFolder()), std::nullopt);
        QCOMPARE(hints.keys.size(), 1);
    }

    void theLinkLimit() {
        const QString base = u"https://example.com/v?q="_s;
        QVERIFY(!overlongLinkMessageKey(base + QString(kMaxLinkLength - base.size(), QLatin1Char('a'))));
        QCOMPARE(overlongLinkMessageKey(base + QString(kMaxLinkLength - base.size() + 1, QLatin1Char('a'))),
                 std::optional<QString>(u"home.linkTooLong"_s));
    }
};

KORVEL_TEST_CLASS(StartChecksTest);
#include "tst_start_checks.moc"
