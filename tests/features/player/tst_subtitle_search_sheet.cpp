/*
 * Tests the online subtitle search from the sheet's model up to the video player that loads the
 * result. SheetRig gives a test its own folder, settings, secrets and hand-moved clock, with a
 * local HTTP service that answers search, link and file requests. Most tests open a sheet, set its
 * fields, run its tasks to the end and then compare the model's state with what the service was
 * asked and what lies in the folder. Two others show the QML sheet and drive it through the
 * subtitle controller. Stored values have to be in place before the sheet is loaded.
 */
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/playback_state/domain/player_prefs_service.h"
#include "features/player/data/opensubtitles_client.h"
#include "features/player/presentation/subtitle_search_results.h"
#include "features/player/presentation/subtitle_search_sheet_model.h"
#include "features/player/presentation/video_subtitle_controller.h"
#include "opensubtitles_fake_service.h"
#include "support/app_log_capture.h"
#include "player_fixture.h"
#include "player_port_fakes.h"
#include "support/manual_clock.h"
#include "support/memory_secrets.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so compare it with
// content that is not empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sheet over a themed window, opened on the model it is given.
constexpr char kSheetScene[] = R"(
import QtQuick
import Korvel.Theme
import Korvel.Player
Rectangle {
    required property bool dark
    required property SubtitleSearchSheetModel sheetModel
    color: "black"
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
    SubtitleSearchSheet { model: parent.sheetModel }
}
)";

// Returns null when the scene fails to load or the window is not exposed, so check the result
// before use. The scene holds the plain model pointer, so the sheet has to be declared before the
// view and outlive it.
std::unique_ptr<QQuickView> sheetView(bool dark, SubtitleSearchSheetModel* model)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(u"qrc:/qt/qml"_s);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view->engine());
    component.setData(kSheetScene, QUrl(u"qrc:/sheet_scene.qml"_s));
    QObject* root = component.createWithInitialProperties(
        {{u"dark"_s, dark}, {u"sheetModel"_s, QVariant::fromValue(model)}});
    if (!root) {
        qWarning() << component.errors();
        return nullptr;
    }
    view->setContent(QUrl(), &component, root);
    view->resize(1040, 760);
    view->show();
    return QTest::qWaitForWindowExposed(view.get()) ? std::move(view) : nullptr;
}

// Whether the named item is on screen, waiting a moment for it.
bool shows(QQuickView& view, const QString& name)
{
    // The item is looked up again at every poll, because QML may create it only after the wait has
    // begun. isVisible() also takes the parents into account, so an item in a hidden row does not
    // count as shown.
    return QTest::qWaitFor([&] {
        QQuickItem* item = findItem(view.contentItem(), name);
        return item && item->isVisible();
    });
}

// One sheet for Movie.mp4 in a folder of its own, over the local service.
struct SheetRig {
    // The folder is removed together with the rig. Movie.mp4 itself is never created in it, so the
    // file counts in the tests include only what a download has left behind.
    QTemporaryDir folder;
    FakeSubtitleService endpoint;
    // QNetworkAccessManager cannot be copied, so the search client works on this very object. The
    // rig therefore has to outlive the sheets opened from it.
    QNetworkAccessManager client;
    // Time stands still until a test moves it. A slow machine cannot run into the request limit,
    // and the timeout can be tested without waiting 15 s.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    MemoryStore preferences = makeMemoryStore();
    std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();

    QString media() const { return QDir(folder.path()).filePath(u"Movie.mp4"_s); }
    // A new client is made at each call, but over the same settings and secrets. What one sheet
    // stores, another from the same rig can find.
    SubtitleSearchServices services()
    {
        OpenSubtitlesEndpoint local{endpoint.host(), u"Korvel v1.0"_s};
        return {preferences.store,
                std::make_shared<OpenSubtitlesClient>(preferences.store, secrets, client, timers, std::move(local))};
    }
    // The key goes into the secrets before load() reads them. Pass std::nullopt for a sheet
    // without a stored key. The sheet comes back fully loaded, so its fields and state can be
    // checked at once.
    std::unique_ptr<SubtitleSearchSheetModel> open(std::optional<QString> key = u"stored-key"_s)
    {
        if (key)
            secrets->values.insert(openSubtitlesApiKeyName, *key);
        auto sheet = std::make_unique<SubtitleSearchSheetModel>(media(), services());
        waitTask(sheet->load());
        return sheet;
    }
    // language is a piece of raw JSON placed in front of download_count, so it has to bring its
    // own trailing comma. The one hit has file id 42 and a count of 5, which the tests expect.
    void answerOneHit(const char* language = R"("language":"en",)")
    {
        endpoint.search.body = std::string(R"({"data":[{"attributes":{)") + language
                               + R"("download_count":5,"files":[{"file_id":42,"file_name":"Movie.srt"}]}}]})";
    }
};

// The rig's search, as the video player opens it.
struct RigSearchSheets final : SubtitleSearchSheets {
    explicit RigSearchSheets(SheetRig& rig)
        : rig(rig)
    {
    }
    SheetRig& rig;
    // Unlike SheetRig::open(), this returns a sheet that has not been loaded and adds no key. The
    // test has to store the key itself and wait until loading is over.
    std::unique_ptr<SubtitleSearchSheetModel> open(QString mediaPath) override
    {
        return std::make_unique<SubtitleSearchSheetModel>(std::move(mediaPath), rig.services());
    }
};

} // namespace

class TstSubtitleSearchSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openingReadsTheKeyAndTheLastLanguage()
    {
        SheetRig rig;
        QVERIFY(waitTask(rig.preferences.store->setString(SubtitleSearchSheetModel::lastLanguageKey, u"de"_s)));
        // Built by hand instead of through the rig, so the state before load() can be seen. The
        // query is already filled in from the file name, Movie for Movie.mp4. The key is stored
        // only after this line, which shows that load() reads it and not the constructor.
        auto sheet = std::make_unique<SubtitleSearchSheetModel>(rig.media(), rig.services());
        QVERIFY(sheet->state().loading);
        QCOMPARE(sheet->queryField(), u"Movie"_s);
        rig.secrets->values.insert(openSubtitlesApiKeyName, u"stored-key"_s);
        waitTask(sheet->load());
        QVERIFY(!sheet->state().loading);
        QCOMPARE(sheet->state().savedApiKey, std::optional<QString>(u"stored-key"_s));
        QCOMPARE(sheet->apiKeyField(), u"stored-key"_s);
        QCOMPARE(sheet->languageField(), u"de"_s);

        SheetRig fresh;
        auto empty = fresh.open(std::nullopt);
        QCOMPARE(empty->state().savedApiKey, std::optional<QString>());
        QCOMPARE(empty->languageField(), u"en"_s);
    }

    void searchingWithoutAKeyAsksForOneAndSendsNothing()
    {
        SheetRig rig;
        auto sheet = rig.open(std::nullopt);
        waitTask(sheet->search());
        QCOMPARE(sheet->state().errorKey, u"subtitleSearch.apiKeyRequired"_s);
        QCOMPARE(rig.endpoint.asked(), size_t(0));
    }

    void anEmptyQueryDoesNothing()
    {
        SheetRig rig;
        auto sheet = rig.open();
        // The key and the language are valid, so the blank query alone stops the search. It ends
        // without an error, unlike a missing key.
        sheet->setFields(sheet->apiKeyField(), u"   "_s, u"en"_s);
        waitTask(sheet->search());
        QCOMPARE(sheet->state().errorKey, QString());
        QCOMPARE(rig.endpoint.asked(), size_t(0));
    }

    void anEmptyLanguageSearchesEnglishAndAnUnsavedKeyIsUsedNotStored()
    {
        SheetRig rig;
        rig.answerOneHit();
        auto sheet = rig.open(std::nullopt);
        // Key and query carry blanks that must be gone from the request. The empty language
        // becomes en, both in the request and in the stored last language.
        sheet->setFields(u"  typed-key "_s, u" Movie "_s, u""_s);
        waitTask(sheet->search());
        QCOMPARE(rig.preferences.store->getString(SubtitleSearchSheetModel::lastLanguageKey),
                 std::optional<QString>(u"en"_s));
        const auto seen = rig.endpoint.requests();
        QCOMPARE(seen.size(), size_t(1));
        QCOMPARE(seen[0].query, std::string("?query=Movie&languages=en&type=movie"));
        QCOMPARE(seen[0].apiKey, std::string("typed-key"));
        // Searching sends the typed key but leaves the secrets alone; it takes saveApiKey() to
        // store it.
        QVERIFY(!rig.secrets->values.contains(openSubtitlesApiKeyName));
        QCOMPARE(sheet->results()->rowCount(), 1);
        QCOMPARE(sheet->results()->data(sheet->results()->index(0), SubtitleSearchResults::DownloadCountRole), 5);
        QVERIFY(!sheet->state().searching);
    }

    // What a search that fails, or finds nothing, shows under the search row.
    void searchOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("errorKey");
        QTest::newRow("no hits") << 200 << false << u"subtitleSearch.noResults"_s;
        QTest::newRow("a refused key") << 401 << false << u"subtitleSearch.error"_s;
        QTest::newRow("over 15 s") << 200 << true << u"errors.timeout"_s;
    }
    void searchOutcomes()
    {
        QFETCH(int, status);
        QFETCH(bool, stall);
        SheetRig rig;
        rig.endpoint.search.status = status;
        rig.endpoint.search.stall = stall;
        auto sheet = rig.open();
        // Has to exist before the search starts, or the failure message would be logged unseen.
        AppLogCapture log;
        bool ended = false;
        // The search runs on while the test goes ahead to look at it and move the clock. Model and
        // flag are parameters and not captures: the lambda is a temporary that ends with this
        // statement, and captures would be gone when the coroutine resumes. The references point
        // to locals of the test instead.
        [](SubtitleSearchSheetModel& model, bool& done) -> QCoro::Task<> {
            co_await model.search();
            done = true;
        }(*sheet, ended);
        // The clock is moved only after the request has reached the service, so the limit runs out
        // on a request under way.
        QTRY_COMPARE(rig.endpoint.asked(), size_t(1));
        // A fast answer may already have ended the search at this point, so either state is
        // accepted.
        QVERIFY(sheet->state().searching || ended);
        // Only a stalled answer meets the limit; another may still be on
        // its way on a slow machine, and must end the search by itself.
        if (stall)
            rig.timers->advance(OpenSubtitlesService::requestTimeout);
        QTRY_VERIFY(ended);
        QTEST(sheet->state().errorKey, "errorKey");
        QCOMPARE(sheet->results()->rowCount(), 0);
        QVERIFY(!sheet->state().searching);
        if (status == 401)
            QVERIFY(log.text().contains(u"Subtitle search failed: OpenSubtitles search failed (401)"_s));
        // Checked for every outcome: the log may name the status of a failure but must not contain
        // the key.
        QVERIFY(!log.text().contains(u"stored-key"_s));
    }

    // The language comes from the service's answer and becomes part of a file name. A plain tag
    // such as pt-BR is used as it is. One with a path, a separator or 13 characters, or an empty
    // one, is replaced by sub, so the file stays beside the video.
    void savedFilesAreNamedAfterTheVideoAndTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("en") << u"en"_s << u"Movie.en.srt"_s;
        QTest::newRow("pt-BR") << u"pt-BR"_s << u"Movie.pt-BR.srt"_s;
        QTest::newRow("empty") << QString() << u"Movie.sub.srt"_s;
        QTest::newRow("a path") << u"../evil"_s << u"Movie.sub.srt"_s;
        QTest::newRow("a separator") << u"en/x"_s << u"Movie.sub.srt"_s;
        QTest::newRow("thirteen characters") << u"abcdefghijklm"_s << u"Movie.sub.srt"_s;
        // Worth a row of its own, because $ in a regular expression also matches before a final
        // newline and such a check would let this through.
        QTest::newRow("a newline") << u"en\n"_s << u"Movie.sub.srt"_s;
    }
    void savedFilesAreNamedAfterTheVideoAndTheLanguage()
    {
        QFETCH(QString, language);
        const QFileInfo saved(subtitleFileFor(u"/videos/Movie.mp4"_s, language));
        QTEST(saved.fileName(), "name");
        QCOMPARE(saved.path(), u"/videos"_s);
        // Only the last extension is removed, so the dot inside My.Trip stays in the name.
        QCOMPARE(subtitleFileFor(u"/videos/My.Trip.mkv"_s, u"en"_s), u"/videos/My.Trip.en.srt"_s);
    }

    void aDownloadReplacesTheFileBesideTheVideoAsUtf8AndReportsIt()
    {
        SheetRig rig;
        rig.answerOneHit();
        rig.endpoint.file.contentType = "text/plain";
        // toStdString() gives UTF-8. The Cyrillic line would come out changed if the text were
        // read or written in another encoding.
        rig.endpoint.file.body = u"1\n00:00:01,000 --> 00:00:02,000\nПривет\n"_s.toStdString();
        const QString target = QDir(rig.folder.path()).filePath(u"Movie.en.srt"_s);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new text on purpose of the check below: writing over it without cutting
        // the file would leave old bytes at the end.
        old.write("an older subtitle that is much longer than the new one");
        old.close();
        auto sheet = rig.open();
        waitTask(sheet->search());
        QSignalSpy downloaded(sheet.get(), &SubtitleSearchSheetModel::downloaded);
        waitTask(sheet->download(sheet->results()->results().at(0)));
        QCOMPARE(downloaded.size(), 1);
        QCOMPARE(downloaded.at(0).at(0).toString(), target);
        QCOMPARE(fileBytes(target), u"1\n00:00:01,000 --> 00:00:02,000\nПривет\n"_s.toUtf8());
        QVERIFY(!sheet->state().downloading);
        QCOMPARE(sheet->state().downloadingFileId, std::optional<qint64>());
        // Hidden files are counted too. One file means that the old one was replaced and no
        // temporary file was left beside it.
        QCOMPARE(QDir(rig.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void aFailedDownloadKeepsTheResultsAndWritesNothing()
    {
        SheetRig rig;
        rig.answerOneHit();
        // A chunked HTTP answer has no Content-Length, so its size shows only while the body
        // arrives. The body is one byte over the limit, the smallest that has to be refused.
        rig.endpoint.file.chunked = true;
        rig.endpoint.file.body = std::string(size_t(OpenSubtitlesService::maxSubtitleBytes + 1), 'x');
        auto sheet = rig.open();
        waitTask(sheet->search());
        QSignalSpy downloaded(sheet.get(), &SubtitleSearchSheetModel::downloaded);
        waitTask(sheet->download(sheet->results()->results().at(0)));
        QCOMPARE(downloaded.size(), 0);
        QCOMPARE(sheet->state().errorKey, u"subtitleSearch.error"_s);
        // The hit stays in the list, so another download can be tried without a new search.
        QCOMPARE(sheet->results()->rowCount(), 1);
        QCOMPARE(QDir(rig.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void aDownloadEndingAfterTheSheetClosedStillWritesItsFile()
    {
        SheetRig rig;
        rig.answerOneHit(R"("language":"../evil",)");
        auto sheet = rig.open();
        waitTask(sheet->search());
        rig.endpoint.link.stall = true;
        QSignalSpy downloaded(sheet.get(), &SubtitleSearchSheetModel::downloaded);
        sheet->downloadRow(0);
        // The second request is the one for the download link, after the search. Waiting for it
        // makes sure that the sheet is closed in the middle of a download.
        QTRY_COMPARE(rig.endpoint.asked(), size_t(2));
        QVERIFY(sheet->state().downloading);
        QCOMPARE(sheet->state().downloadingFileId, std::optional<qint64>(42));
        // Closed and gone, as the player lets go of a closed sheet.
        sheet->close();
        sheet.reset();
        rig.endpoint.release();
        // No task is left to wait for, so the folder is polled. The language ../evil is not fit
        // for a name, so the file is called Movie.sub.srt and lies in the video's folder.
        QTRY_VERIFY(QFile::exists(QDir(rig.folder.path()).filePath(u"Movie.sub.srt"_s)));
        QCOMPARE(downloaded.size(), 0);
    }

    void aNewKeyAfterAChangeReplacesTheStoredOne()
    {
        SheetRig rig;
        auto sheet = rig.open(u"first-key"_s);
        QSignalSpy saved(sheet.get(), &SubtitleSearchSheetModel::apiKeySaved);
        // Clears the key in the sheet's state only, which brings back the field for typing one.
        sheet->changeApiKey();
        QCOMPARE(sheet->state().savedApiKey, std::optional<QString>());
        // The stored key stays until another is saved.
        QCOMPARE(rig.secrets->values.value(openSubtitlesApiKeyName), u"first-key"_s);
        // A blank key is refused without a signal. Saving it would replace the working key with an
        // empty one.
        sheet->setFields(u"   "_s, sheet->queryField(), sheet->languageField());
        waitTask(sheet->saveApiKey());
        QCOMPARE(saved.size(), 0);
        sheet->setFields(u" second-key "_s, sheet->queryField(), sheet->languageField());
        waitTask(sheet->saveApiKey());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(rig.secrets->values.value(openSubtitlesApiKeyName), u"second-key"_s);
        QCOMPARE(sheet->state().savedApiKey, std::optional<QString>(u"second-key"_s));
    }

    // The sheet shows the saved key's row, the hits and the error under the
    // search row; the key field comes back after "change".
    void theSheetShowsItsStateInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void theSheetShowsItsStateInBothThemes()
    {
        QFETCH(bool, dark);
        SheetRig rig;
        rig.endpoint.search.body = R"({"data":[
            {"attributes":{"language":"en","download_count":1200,"files":[{"file_id":1,"file_name":"Movie.2019.1080p.BluRay.x264-GROUP.en.srt"}]}},
            {"attributes":{"language":"de","files":[{"file_id":2,"file_name":"Movie.de.srt"}]}}]})";
        auto sheet = rig.open();
        waitTask(sheet->search());
        const auto view = sheetView(dark, sheet.get());
        QVERIFY(view);
        const QString theme = dark ? u"dark"_s : u"light"_s;
        QVERIFY(shows(*view, u"subtitle_search_result_1"_s));
        QVERIFY(shows(*view, u"subtitle_search_api_key_change"_s));
        // The key field exists while a key is saved but is hidden, so it is found first and then
        // asked for its visibility.
        QVERIFY(!findItem(view->contentItem(), u"subtitle_search_api_key"_s)->isVisible());
        shoot(*view, u"subtitle-search-sheet-"_s + theme);
        QVERIFY(QMetaObject::invokeMethod(findItem(view->contentItem(), u"subtitle_search_api_key_change"_s), "clicked"));
        QVERIFY(shows(*view, u"subtitle_search_api_key"_s));
        sheet->setFields(QString(), u"Movie"_s, u"en"_s);
        rig.endpoint.search.status = 500;
        waitTask(sheet->search());
        QVERIFY(shows(*view, u"subtitle_search_error"_s));
        shoot(*view, u"subtitle-search-sheet-error-"_s + theme);
    }

    // The player's menu opens the sheet; its file becomes the video's subtitle.
    void theDownloadedFileIsLoadedIntoTheVideo()
    {
        SheetRig rig;
        rig.answerOneHit();
        // The controller opens the sheet itself, so the key has to be stored before choose() is
        // called.
        rig.secrets->values.insert(openSubtitlesApiKeyName, u"stored-key"_s);
        DownloadEntity movie;
        movie.id = 5;
        movie.savePath = rig.folder.path();
        movie.filename = u"Movie.mp4"_s;
        int commands = 0;
        VideoSubtitleController::Inputs inputs{movie, rig.media(), rig.timers, SharedPlaybackValues{},
                                               [&commands](auto) { ++commands; }};
        VideoSubtitleServices services;
        services.prefs = std::make_shared<PlayerPrefsService>(rig.preferences.store);
        services.preferences = rig.preferences.store;
        services.picker = std::make_shared<AnsweringPicker>();
        services.search = std::make_shared<RigSearchSheets>(rig);
        VideoSubtitleController controller(std::move(inputs), std::move(services));
        controller.choose(u"search_online"_s);
        // The controller owns the sheet and gives out a plain pointer. It must not be used after
        // close(), when searchSheet() returns null.
        SubtitleSearchSheetModel* sheet = controller.searchSheet();
        QVERIFY(sheet);
        // The test does not call load() here; it only waits until loading has ended, so that the
        // stored key is there for the search.
        QTRY_VERIFY(!sheet->state().loading);
        waitTask(sheet->search());
        waitTask(sheet->download(sheet->results()->results().at(0)));
        const QString saved = QDir(rig.folder.path()).filePath(u"Movie.en.srt"_s);
        // The saved path serves as the track's id. It and the one command to the player are there
        // as soon as the download task ends, while the count of external subtitles may follow
        // later and is polled.
        QCOMPARE(controller.subtitleTrack().id, saved);
        QCOMPARE(commands, 1);
        QTRY_COMPARE(controller.externalSubtitleCount(), 1);
        sheet->close();
        QCOMPARE(controller.searchSheet(), nullptr);
    }
};

// Registers the class with the test program. The .moc include below needs the full class
// definition and has to stay after it.
KORVEL_TEST_CLASS(TstSubtitleSearchSheet);
#include "tst_subtitle_search_sheet.moc"
