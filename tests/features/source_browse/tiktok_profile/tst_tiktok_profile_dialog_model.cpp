/*
 * Drives the dialog model through confirm, cancel, folder choice and post preview, and checks its
 * view, its result and the calls it made. m_fake stands behind the dialog's five ports, so its one
 * log shows the order of calls across them, and m_save decides when and how storing the profile
 * ends. Answers arrive through coroutines, so the tests wait with the QTRY macros before they look
 * at an outcome. The preview test puts the real catalog source, resolver client and request queue
 * behind the fake's post hook, with a local server and hand-driven timers at the far end.
 */
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/extraction/data/tiktok/tikwm_data_source.h"
#include "features/extraction/data/tiktok/tikwm_request_queue.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_model.h"
#include "resolver_server.h"
#include "tiktok_profile_fakes.h"
#include "support/manual_clock.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotimer.h>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kPostUrl = u"https://www.tiktok.com/@owl/photo/7350000000000000002"_s;

// A step the test finishes by hand: the dialog's awaits wait on it.
struct Gate {
    bool open = false;
    // Read once the gate is open, so set it before the waiting step can resume. The error leaves
    // the fake's apply() before it notes the options, so stored stays empty.
    bool fail = false;
    QCoro::Task<> wait()
    {
        // Sleeping between looks gives control back to the event loop, so the test can go on and
        // open the gate. A gate opened beforehand is passed without a wait.
        while (!open)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (fail)
            throw std::runtime_error("refused");
    }
};

// The recording ports, storing the profile once `save` opens.
std::shared_ptr<test::RecordingTikTokPorts> fakePorts(std::shared_ptr<Gate> save)
{
    auto ports = std::make_shared<test::RecordingTikTokPorts>();
    // The capture keeps the gate alive as long as the ports that wait on it.
    ports->saving = [save] { return save->wait(); };
    return ports;
}

} // namespace

// The dialog's model over fake ports, and its preview of a post through the
// real resolver client against a local stand-in of the service.
class TikTokProfileDialogModelTest : public QObject {
    Q_OBJECT

    std::shared_ptr<Gate> m_save;
    std::shared_ptr<test::RecordingTikTokPorts> m_fake;

    std::unique_ptr<TikTokProfileDialogModel> model(bool profile, TikTokProfileDialogPorts ports,
                                                    std::optional<QString> url = {})
    {
        TikTokProfileDialogState::Form form;
        form.persistAsProfile = profile;
        return std::make_unique<TikTokProfileDialogModel>(TikTokDownloadOptions{}, form, std::move(url),
                                                          std::move(ports));
    }

private Q_SLOTS:
    void init()
    {
        // A new gate is shut, so storing the profile hangs until a test opens it.
        m_save = std::make_shared<Gate>();
        m_fake = fakePorts(m_save);
    }

    // The profile form stores before it closes with the options; the
    // per-post form stores nothing and closes with them too.
    void primaryActionOfEachForm_data()
    {
        QTest::addColumn<bool>("profile");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("profile") << true << u"tiktokDownload.apply"_s << QStringList{u"save"_s};
        QTest::newRow("per post") << false << u"tiktokDownload.download"_s << QStringList{};
    }
    void primaryActionOfEachForm()
    {
        QFETCH(bool, profile);
        QFETCH(QString, primary);
        QFETCH(QStringList, log);
        auto dialog = model(profile, test::RecordingTikTokPorts::of(m_fake));
        QCOMPARE(dialog->view().primaryText, primary);
        dialog->setOutput(u"mp3-audio"_s, true);
        dialog->confirm();
        // True of both forms. With the gate shut the profile form is still storing; the per-post
        // form has already finished and yet goes on reporting that it is applying, so neither can
        // be pressed again.
        QVERIFY(dialog->view().applying);
        QVERIFY(!dialog->view().canPress);
        // A second run would show as another "save" in the log compared below.
        dialog->confirm(); // single flight
        dialog->cancel();  // refused while applying
        QCOMPARE(dialog->isFinished(), !profile);
        m_save->open = true;
        QTRY_VERIFY(dialog->isFinished());
        QCOMPARE(m_fake->log, log);
        QVERIFY(dialog->result());
        QVERIFY(dialog->result()->mp3Audio);
        QCOMPARE(m_fake->stored.has_value(), profile);
    }

    void refusedSaveKeepsTheDialogOpen()
    {
        m_save->open = true;
        m_save->fail = true;
        auto dialog = model(true, test::RecordingTikTokPorts::of(m_fake));
        dialog->confirm();
        // The failure has to end the applying state, or the cancel() below would be refused as it
        // is in primaryActionOfEachForm.
        QTRY_VERIFY(!dialog->state().applying());
        QVERIFY(!dialog->isFinished());
        QCOMPARE(m_fake->toasts, QStringList{u"home.advancedDefaults.saveLocationMissing"_s});
        dialog->cancel();
        QVERIFY(dialog->isFinished());
        QVERIFY(!dialog->result());
    }

    void folderChooserStartsAtTheEffectiveFolder()
    {
        auto dialog = model(false, test::RecordingTikTokPorts::of(m_fake));
        dialog->chooseFolder();
        // The fake returns " /media/clips " with blanks around it. The draft keeps the trimmed
        // path, and the label is its last part. With no save location set, the chooser starts at
        // the fake's downloadFolder().
        QTRY_COMPARE(dialog->view().saveLocationLabel, u"clips"_s);
        QCOMPARE(m_fake->log, QStringList{u"pick /home/me/Downloads"_s});
        QCOMPARE(dialog->state().draft().saveLocation, std::optional<QString>(u"/media/clips"_s));
    }

    // A library-folder brand commits a folder chosen here before it stores the profile.
    void libraryBrandCommitsAChosenFolder()
    {
        m_save->open = true;
        m_fake->destination = []() -> QCoro::Task<std::optional<QString>> { co_return u"/library/In"_s; };
        // The third flag makes the form wait for the library's destination. Until begin() has
        // fetched it, the label reads as loading and nothing can be pressed.
        TikTokProfileDialogModel dialog({}, {true, false, true}, std::nullopt, test::RecordingTikTokPorts::of(m_fake));
        QVERIFY(!dialog.view().canPress);
        QCOMPARE(dialog.view().saveLocationLabel, u"common.loading"_s);
        dialog.begin();
        QTRY_VERIFY(dialog.state().destinationReady());
        QCOMPARE(dialog.view().saveLocationLabel, u"In"_s);
        dialog.chooseFolder();
        QTRY_VERIFY(dialog.state().saveLocationChosen());
        dialog.confirm();
        QTRY_VERIFY(dialog.isFinished());
        // The chooser starts at the loaded destination and not at the download folder.
        QCOMPARE(m_fake->log, (QStringList{u"pick /library/In"_s, u"commit /media/clips"_s, u"save"_s}));
    }

    // Where the library folder is the destination, the summary names the
    // library's collection while that folder is on, else the save location.
    void saveToNamesTheCollectionOfALibraryFolder()
    {
        TikTokProfileDialogModel dialog({}, {true, true, false}, std::nullopt, test::RecordingTikTokPorts::of(m_fake));
        // The next check rests on the folder being on by default. Once it is off, the summary
        // falls back to the last part of /home/me/Downloads.
        QVERIFY(dialog.state().draft().createLibraryFolder);
        QCOMPARE(dialog.view().saveTo, u"collection"_s);
        dialog.setCreateLibraryFolder(false);
        QCOMPARE(dialog.view().saveTo, u"Downloads"_s);
    }

    // The dialog cannot open with a port left out; the failure names it.
    void aPortLeftOutIsNamedAtConstruction_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("post preview") << u"post preview"_s;
        QTest::newRow("folder chooser") << u"folder chooser"_s;
        QTest::newRow("profile store") << u"profile store"_s;
        QTest::newRow("library destination") << u"library destination"_s;
        QTest::newRow("text lookup") << u"text lookup"_s;
    }
    void aPortLeftOutIsNamedAtConstruction()
    {
        QFETCH(QString, port);
        // A copy of the port set: a reset drops one pointer here and leaves m_fake whole.
        TikTokProfileDialogPorts ports = test::RecordingTikTokPorts::of(m_fake);
        if (port == u"post preview"_s)
            ports.preview.reset();
        else if (port == u"folder chooser"_s)
            ports.folders.reset();
        else if (port == u"profile store"_s)
            ports.profile.reset();
        else if (port == u"library destination"_s)
            ports.library.reset();
        else
            ports.messages.reset();
        // The constructor itself has to throw, since nothing is called on the model. A port name
        // without a branch above would reset the messages port, so a new row needs its own branch.
        QVERIFY(test::namesMissingPort(test::missingPortMessage([&] { model(true, ports); }), port));
    }

    void failedDestinationLeavesApplyOff()
    {
        m_fake->destination = []() -> QCoro::Task<std::optional<QString>> {
            throw std::runtime_error("no library");
            // Never reached, but a co_return makes the lambda a coroutine: the error is then kept
            // in the task and raised at the co_await, not thrown straight out of current().
            co_return std::nullopt;
        };
        TikTokProfileDialogModel dialog({}, {true, false, true}, std::nullopt, test::RecordingTikTokPorts::of(m_fake));
        dialog.begin();
        QTRY_COMPARE(m_fake->toasts, QStringList{u"home.advancedDefaults.saveLocationMissing"_s});
        QVERIFY(!dialog.view().canPress);
        dialog.confirm();
        QVERIFY(!dialog.state().applying());
    }

    // The preview goes through the resolver client and its request queue;
    // a closed dialog drops an answer that comes late.
    void previewsThePostThroughTheResolver_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("files");
        QTest::addColumn<int>("offered");
        // The last column counts kinds of output and not files: the seven photos are one of the
        // two kinds.
        QTest::newRow("7 photos") << korvel::test::ResolverAnswers::photoPost(7) << u"resolved"_s << u"7"_s << 2;
        QTest::newRow("service error") << QByteArray(R"({"code": -1, "msg": "Url parsing is failed"})")
                                       << u"failed"_s << u"0"_s << 0;
    }
    void previewsThePostThroughTheResolver()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, post);
        QFETCH(QString, files);
        QFETCH(int, offered);
        // Declared before the server, so the folder is still there while the server is destroyed.
        QTemporaryDir folder;
        test::ResolverServer server(folder.path());
        server.answerJson(answer);
        // The queue runs on this clock and these timers, so its waits pass only when the test
        // advances them.
        auto clock = std::make_shared<test::ManualClock>();
        auto timers = std::make_shared<test::ManualTimerSource>(clock);
        QNetworkAccessManager client;
        TikwmDataSource::Options options;
        options.host = server.host();
        options.sharedClient = &client;
        options.timers = timers;
        options.queue = std::make_shared<TikwmRequestQueue>(clock, timers);
        options.extraTrusted = QSslCertificate::fromPath(server.certificatePath());
        auto tikwm = std::make_shared<TikwmDataSource>(std::move(options));
        auto catalogs = std::make_shared<TikTokCatalogDataSource>(TikTokCatalogDataSource::Options{
            [tikwm](QString url, std::optional<QString> proxy) { return tikwm->resolvePost(url, proxy); }, clock});

        m_fake->post = [catalogs](QString url) { return catalogs->extractCatalog(url, std::nullopt); };
        const TikTokProfileDialogPorts ports = test::RecordingTikTokPorts::of(m_fake);
        // Building the dialog loads nothing yet. The blanks around the URL must not keep the post
        // from being found.
        auto dialog = model(false, ports, u"  "_s + kPostUrl + u" "_s);
        QCOMPARE(dialog->view().post, u"none"_s);
        dialog->begin();
        // Read before the event loop runs again, so begin() itself must have switched to loading.
        QCOMPARE(dialog->view().post, u"loading"_s);
        QTRY_COMPARE(dialog->view().post, post);
        QCOMPARE(dialog->view().filesText, files);
        QCOMPARE(dialog->view().offered.size(), offered);
        QCOMPARE(server.requestCount(), 1);
        QVERIFY(server.seen().first().body.contains("7350000000000000002"));

        // Again, closed while the service holds the answer.
        server.hold();
        auto late = model(false, ports, u"https://www.tiktok.com/@owl/video/7350000000000000009"_s);
        late->begin();
        // The queue spaces the service's requests.
        timers->advance(std::chrono::seconds(2));
        QTRY_COMPARE(server.requestCount(), 2);
        // Made only now, after the first reply has finished, so a count of 1 means the held
        // answer.
        QSignalSpy answered(&client, &QNetworkAccessManager::finished);
        late->cancel();
        server.release();
        // The answer is in; whatever it set going has run once the queue is empty.
        QTRY_COMPARE(answered.count(), 1);
        // Without this the last check could pass just because the answer had not yet reached the
        // model.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // An answer that got through would read resolved or failed.
        QCOMPARE(late->view().post, u"loading"_s);
    }
};

KORVEL_TEST_CLASS(TikTokProfileDialogModelTest);
#include "tst_tiktok_profile_dialog_model.moc"
