#include "settings_screen_fixture.h"
#include "support/english_translations.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {
// The notices a flow gave, as "error: text" or "ok: text".
QStringList notices(const QSignalSpy& spy)
{
    QStringList said;
    for (const QList<QVariant>& call : spy)
        said.append((call.at(0).toBool() ? u"error: "_s : u"ok: "_s) + call.at(1).toString());
    return said;
}

QString shown(const QString& key)
{
    return AppLocalizations::tr(key);
}

QString permission(const QString& path)
{
    return u"error: "_s + AppLocalizations::tr(u"errors.permission"_s, {}, {{u"message"_s, path}});
}
} // namespace

class SettingsFilesFlowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;
private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    // What a chosen download folder leads to. "<tmp>" is a fresh temporary
    // folder; "<file>" a file in it.
    void aChosenDownloadFolder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("saved");
        QTest::newRow("a writable folder") << u"<tmp>/media"_s << true;
        QTest::newRow("a folder with a newline") << u"<tmp>/two\nlines"_s << true;
        QTest::newRow("a folder with a right-to-left override") << u"<tmp>/evil\u202Egpj.exe"_s << true;
        QTest::newRow("a file") << u"<file>"_s << false;
        QTest::newRow("a missing folder") << u"<tmp>/gone"_s << false;
        QTest::newRow("a path of 4,096 bytes") << u"<tmp>/"_s + QString(4096, u'a') << false;
    }
    void aChosenDownloadFolder()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, saved);
        SettingsScreenFixture f;
        const QString before = f.notifier->state().downloadPath;
        QTemporaryDir tmp;
        QFile file(tmp.filePath(u"plain"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        chosen.replace(u"<tmp>"_s, tmp.path()).replace(u"<file>"_s, file.fileName());
        if (saved)
            QVERIFY(QDir().mkpath(chosen));
        f.picked = chosen;
        auto flow = f.filesFlow();
        QSignalSpy spy(flow.get(), &SettingsFilesFlow::notice);
        waitTask(flow->chooseDownloadFolder());

        if (saved) {
            QCOMPARE(notices(spy), QStringList{u"ok: "_s + shown(u"settings.downloadLocation"_s) + u": "_s + chosen});
            QCOMPARE(f.store().getString(u"settings_download_path"_s), std::optional(chosen));
        } else {
            QCOMPARE(notices(spy), QStringList{permission(chosen)});
            QCOMPARE(f.notifier->state().downloadPath, before);
            QVERIFY(!f.store().containsKey(u"settings_download_path"_s) ||
                    f.store().getString(u"settings_download_path"_s) == before);
        }
    }

    // The picker's own outcomes and a refusing store leave the folder as it was.
    void aChoiceThatSavesNothing_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("notice");
        QTest::newRow("cancelled") << u"cancel"_s << QString();
        QTest::newRow("picker fails") << u"fail"_s << u"error: "_s + shown(u"studio.picker.folderPickerFailed"_s);
        QTest::newRow("store refuses") << u"refuse"_s << u"error: "_s + shown(u"home.preferenceSaveFailed"_s);
        QTest::newRow("not writable") << u"unwritable"_s << u"permission"_s;
    }
    void aChoiceThatSavesNothing()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, notice);
        SettingsScreenFixture f;
        const QString before = f.notifier->state().downloadPath;
        QTemporaryDir tmp;
        f.picked = outcome == u"cancel"_s ? std::nullopt : std::optional(tmp.path());
        f.pickerFails = outcome == u"fail"_s;
        f.refuseWrites(outcome == u"refuse"_s);
        if (outcome == u"unwritable"_s)
            f.pages.folders.canWrite = [](QString) -> QCoro::Task<bool> { co_return false; };
        SettingsFilesFlow flow(f.notifier, f.pages.studioFolder, f.pages.folders);
        QSignalSpy spy(&flow, &SettingsFilesFlow::notice);
        waitTask(flow.chooseDownloadFolder());
        QCOMPARE(notices(spy), notice.isEmpty() ? QStringList() : QStringList{notice == u"permission"_s ? permission(tmp.path()) : notice});
        QCOMPARE(f.notifier->state().downloadPath, before);
    }

    // A probe that never answers, as on a hung mount, ends at the limit
    // with the folder refused; the window's loop kept running meanwhile.
    void aHungProbeEndsAtTheLimit()
    {
        SettingsScreenFixture f;
        const QString before = f.notifier->state().downloadPath;
        QTemporaryDir tmp;
        f.picked = tmp.path();
        const std::shared_ptr<ManualTimerSource> timers = f.timers;
        auto probing = std::make_shared<bool>(false);
        f.pages.folders.canWrite = [timers, probing](QString) -> QCoro::Task<bool> {
            *probing = true;
            auto waiting = timers->delay(1h);
            co_await std::move(waiting);
            co_return true;
        };
        SettingsFilesFlow flow(f.notifier, f.pages.studioFolder, f.pages.folders);
        QSignalSpy spy(&flow, &SettingsFilesFlow::notice);
        bool ended = false;
        // Named, so the closure the coroutine refers to lives as long as the test.
        const auto choose = [&]() -> QCoro::Task<> {
            auto running = flow.chooseDownloadFolder();
            co_await std::move(running);
            ended = true;
        };
        auto choosing = choose();
        QTRY_COMPARE(f.pickerOpened, 1);
        QTRY_VERIFY(*probing);
        QVERIFY(!ended);
        f.timers->advance(f.pages.folders.diskLimit);
        QTRY_VERIFY(ended);
        QCOMPARE(notices(spy), QStringList{permission(tmp.path())});
        QCOMPARE(f.notifier->state().downloadPath, before);
        f.timers->advance(1h);
    }

    void thePickerOpensWhereTheFolderStillIs()
    {
        QTemporaryDir tmp;
        SettingsScreenFixture there({{u"settings_download_path"_s, tmp.path()}});
        waitTask(there.filesFlow()->chooseDownloadFolder());
        QCOMPARE(there.pickerStart, std::optional(tmp.path()));

        SettingsScreenFixture gone({{u"settings_download_path"_s, tmp.path() + u"/removed"_s}});
        waitTask(gone.filesFlow()->chooseDownloadFolder());
        QCOMPARE(gone.pickerOpened, 1);
        QCOMPARE(gone.pickerStart, std::nullopt);
    }

    void theStudioFolderIsStoredWithoutAProbe()
    {
        SettingsScreenFixture f;
        f.pages.folders.canWrite = [](QString) -> QCoro::Task<bool> { co_return false; };
        f.picked = u"/nowhere/studio"_s;
        SettingsFilesFlow flow(f.notifier, f.pages.studioFolder, f.pages.folders);
        QSignalSpy spy(&flow, &SettingsFilesFlow::notice);
        QSignalSpy changed(&flow, &SettingsFilesFlow::studioFolderChanged);
        waitTask(flow.chooseStudioFolder());
        QCOMPARE(flow.studioFolder(), u"/nowhere/studio"_s);
        QCOMPARE(f.store().getString(u"studio.output_dir"_s), std::optional(u"/nowhere/studio"_s));
        QCOMPARE(spy.count(), 0);
        QVERIFY(changed.count() >= 1);

        // A refusal brings the folder back and says why.
        f.refuseWrites(true);
        f.picked = u"/elsewhere"_s;
        waitTask(flow.chooseStudioFolder());
        QCOMPARE(flow.studioFolder(), u"/nowhere/studio"_s);
        QCOMPARE(notices(spy), QStringList{u"error: "_s + shown(u"common.error"_s) + u": Storage refused the studio folder"_s});
    }

    // A page that went away while the picker was open hears nothing and
    // changes nothing.
    void aGonePageEndsSilently()
    {
        SettingsScreenFixture f;
        const QString before = f.notifier->state().downloadPath;
        QTemporaryDir tmp;
        f.picked = tmp.path();
        const std::shared_ptr<ManualTimerSource> timers = f.timers;
        f.pages.folders.diskLimit = std::chrono::milliseconds(5000);
        f.pages.folders.canWrite = [timers](QString) -> QCoro::Task<bool> {
            auto waiting = timers->delay(1s);
            co_await std::move(waiting);
            co_return true;
        };
        auto flow = std::make_unique<SettingsFilesFlow>(f.notifier, f.pages.studioFolder, f.pages.folders);
        QSignalSpy spy(flow.get(), &SettingsFilesFlow::notice);
        auto choosing = flow->chooseDownloadFolder();
        QTRY_COMPARE(f.pickerOpened, 1);
        flow.reset();
        f.timers->advance(1s);
        waitTask(std::move(choosing));
        QCOMPARE(f.notifier->state().downloadPath, before);
        f.timers->advance(5s);
    }

    void pathsShowLeftToRight_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("example");
        QTest::newRow("left to right") << u"/home/a/Downloads"_s << false
                                       << u"/home/a/Downloads/Korvel App Downloader/YouTube Videos"_s;
        QTest::newRow("trailing separator") << u"/media/"_s << false << u"/media/Korvel App Downloader/YouTube Videos"_s;
        QTest::newRow("right to left") << u"/home/a"_s << true
                                       << u"\u2066/home/a/Korvel App Downloader/YouTube Videos\u2069"_s;
    }
    void pathsShowLeftToRight()
    {
        QFETCH(QString, folder);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, example);
        SettingsScreenFixture f;
        auto flow = f.filesFlow();
        QCOMPARE(flow->subfolderExample(folder, rightToLeft), example);
        QCOMPARE(flow->pathText(folder, rightToLeft), rightToLeft ? u"\u2066"_s + folder + u"\u2069"_s : folder);
    }
};

KORVEL_TEST_CLASS(SettingsFilesFlowTest);

#include "tst_settings_files_flow.moc"
