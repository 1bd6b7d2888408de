/*
 * Opens the playlist sheet's and the preset picker's QML over their models and walks through the
 * loading, listed, quick and picker views, once in the light theme and once in the dark one. The
 * window comes first, then a model fed by the YouTube fake, then the dialog on top of it. Items
 * are looked up by name and used through mouse clicks or by raising their clicked signal, and the
 * effects are read from the notifier, the recorded submissions or the picker's result. At each
 * stage the dialog is deleted before the model it shows, since it is handed that model as a plain
 * pointer.
 */
#include "core/theme/theme.h"
#include "features/playlists/presentation/playlist_preset_selector_model.h"
#include "features/playlists/presentation/playlist_sheet_model.h"
#include "features/playlists/presentation/playlist_sheet_text.h"
#include "features/playlists/presentation/youtube_playlist_notifier.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "sheet_choices_fake.h"
#include "sheet_submission_fake.h"
#include "support/answered_site_login.h"
#include "support/test_registry.h"
#include "youtube_listing_fake.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// The sheet's QML over its model in a real window, offscreen: what shows in
// each mode, and the picker over it. Each view is saved as a screenshot.
class PlaylistSheetViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EnglishTranslations> m_english;
    std::unique_ptr<YouTubeListingFake> m_youtube;
    std::shared_ptr<YouTubePlaylistNotifier> m_notifier;
    QList<PlaylistExecutionSubmission> m_submissions;
    // Empty answers to the folder and preset questions, kept as members so that they last through
    // the test.
    const std::optional<QString> m_noFolder;
    const std::optional<FormatPresetExtended> m_noDefaults;

    // Returns null when the view cannot be made, so a caller has to check it before use.
    std::unique_ptr<QQuickView> window(bool dark)
    {
        auto view = makeView("import QtQuick\nimport Korvel.Theme\nRectangle { color: Theme.roles.background }", {},
                             QSize(1280, 900));
        if (!view)
            return nullptr;
        // The theme is a singleton of the QML engine, so it has to be taken from this view's
        // engine to affect what is drawn here.
        auto* theme = view->engine()->singletonInstance<Theme*>(qmlTypeId("Korvel.Theme", 1, 0, "Theme"));
        theme->setDark(dark);
        // Keeps the screenshots from catching a dialog halfway through opening.
        theme->setAnimationsDisabled(true);
        return view;
    }
    std::unique_ptr<PlaylistSheetModel, DeleteLater> model(const QString& url, bool defer)
    {
        PlaylistSheetModel::Deps deps;
        deps.notifier = m_notifier;
        deps.defaultPreset.maxResolution = 1080;
        deps.choices = std::make_shared<SheetChoicesFake>(QStringLiteral("/home/ada/Videos"), m_noFolder, m_noDefaults);
        deps.submission = std::make_shared<SheetSubmissionFake>(
            [this](PlaylistExecutionSubmission submission) -> QCoro::Task<bool> {
                m_submissions.append(submission);
                // Refusing keeps the sheet open after the download button is used, so the test
                // decides when the dialog goes.
                co_return false;
            });
        deps.signIn = std::make_shared<AnsweredSiteLogin>();
        // The real texts, so the screenshots show what a user would read; they rely on the
        // translations loaded in initTestCase().
        deps.tr = &playlistSheetText;
        return std::unique_ptr<PlaylistSheetModel, DeleteLater>(new PlaylistSheetModel(url, defer, std::move(deps)));
    }
    // Creates the dialog and opens it. The caller owns the result and must delete it before the
    // model, and gets null if the QML does not load.
    QObject* showSheet(QQuickView& view, PlaylistSheetModel& sheet)
    {
        QQmlComponent component(view.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Playlists/YouTubePlaylistSheet.qml")));
        if (!component.isReady()) {
            qWarning() << component.errorString();
            return nullptr;
        }
        // The model and the parent are set during creation, so the dialog's bindings find them the
        // first time they run.
        QObject* dialog = component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(&sheet)},
             {QStringLiteral("parent"), QVariant::fromValue<QObject*>(view.rootObject())}});
        QMetaObject::invokeMethod(dialog, "open");
        return dialog;
    }
    // A failing QVERIFY in a helper marks the test as failed but returns from the helper alone;
    // the calling test goes on. The name "loading" in the dark theme is saved as
    // sheet24-loading-dark.png.
    void shoot(QQuickView& view, const QString& name, bool dark)
    {
        QCoreApplication::processEvents();
        const QImage shot = view.grabWindow();
        QVERIFY(shot.save(QStringLiteral("/tmp/sheet24-%1-%2.png").arg(name, dark ? u"dark"_qs : u"light"_qs)));
    }

private Q_SLOTS:
    // Loaded once for both themes, and not again for each row.
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }
    void init()
    {
        m_youtube = std::make_unique<YouTubeListingFake>();
        m_youtube->listing = [](const YouTubeListingFake::Call& call) {
            PlaylistListing listing =
                YouTubeListingFake::range(QStringLiteral("PL1"), 45, call.start == 0 ? 1 : call.start, call.end);
            // Drops the letter from the id, so p7 is titled "Stop 7 — along the coast road".
            for (PlaylistVideo& video : listing.second)
                video.title = QStringLiteral("Stop %1 — along the coast road").arg(video.id.mid(1));
            // The indexes count within the range that was asked for: in one starting at 1 they
            // mark p3 as private and p4 as removed. The check on the size keeps a short last range
            // from being indexed past its end.
            if (listing.second.size() > 3) {
                listing.second[2].availability = QStringLiteral("private");
                listing.second[3].availability = QStringLiteral("removed");
            }
            return listing;
        };
        m_notifier = std::make_shared<YouTubePlaylistNotifier>(m_youtube->source());
        m_submissions.clear();
    }

    void eachModeShows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void eachModeShows()
    {
        QFETCH(bool, dark);
        auto view = window(dark);
        QVERIFY(view);

        // Loading: the first listing is held.
        m_youtube->held = true;
        auto loading = model(QStringLiteral("https://www.youtube.com/playlist?list=PL1"), false);
        QObject* loadingSheet = showSheet(*view, *loading);
        QVERIFY(loadingSheet);
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("playlist_initial_loading")));
        // The test never calls begin() itself; a waiting listing shows that opening the dialog has
        // started the model.
        QTRY_COMPARE(m_youtube->waiting, 1);
        shoot(*view, QStringLiteral("loading"), dark);

        // Listed, with a selection over two rows.
        m_youtube->held = false;
        m_youtube->release();
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("playlist_mode")));
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("playlist_row_p1")));
        QQuickItem* row = findItem(view->contentItem(), QStringLiteral("playlist_row_p2"));
        QVERIFY(row);
        // The mouse event needs window coordinates, so the middle of the row is mapped from the
        // row's own.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QTRY_VERIFY(m_notifier->state().isSelected(QStringLiteral("p2")));
        // A restricted row ignores the tap.
        QQuickItem* restricted = findItem(view->contentItem(), QStringLiteral("playlist_row_p3"));
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          restricted->mapToScene(QPointF(restricted->width() / 2, restricted->height() / 2)).toPoint());
        // Toggled on the model directly, so the selection of p2 and p5 comes half from a click and
        // half from code.
        loading->toggleVideo(QStringLiteral("p5"));
        QCoreApplication::processEvents();
        QVERIFY(!m_notifier->state().isSelected(QStringLiteral("p3")));
        QQuickItem* selected = findItem(view->contentItem(), QStringLiteral("playlist_download_selected"));
        QVERIFY(selected && selected->isEnabled());
        shoot(*view, QStringLiteral("listed"), dark);
        // Raises the button's signal without a mouse position; that the button is enabled was
        // checked just above, as this call would not test it.
        QMetaObject::invokeMethod(selected, "clicked");
        QTRY_COMPARE(m_submissions.size(), 1);
        // The click on p3 has left no trace: the submission holds the two selected videos and not
        // the private one.
        QCOMPARE(m_submissions.first().selectedVideoIds, (QStringList{QStringLiteral("p2"), QStringLiteral("p5")}));
        delete loadingSheet;
        loading.reset();

        // The quick mode of a video inside the playlist.
        VideoPreview preview;
        preview.title = QStringLiteral("Stop 7 — the lighthouse at dusk");
        preview.uploader = QStringLiteral("Ada on the road");
        // Entered before the quick sheet opens, because the title it shows comes from this preview
        // and not from the listing, whose p7 has another title.
        m_youtube->previews.insert(QStringLiteral("p7"), preview);
        auto quick = model(QStringLiteral("https://www.youtube.com/watch?v=p7&list=PL1"), true);
        QObject* quickSheet = showSheet(*view, *quick);
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("playlist_quick")));
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("playlist-quick-download")));
        // Waits, as the quick view can be there before the preview has arrived.
        QTRY_COMPARE(findItem(view->contentItem(), QStringLiteral("playlist_hero_title"))->property("text").toString(),
                     preview.title.value());
        shoot(*view, QStringLiteral("quick"), dark);
        delete quickSheet;
        quick.reset();

        // The preset picker, opened from an audio preset.
        FormatPresetExtended audio;
        audio.audioOnly = true;
        audio.containerFormat = QStringLiteral("m4a");
        audio.audioQualityIntent = AudioQualityIntent::explicitBitrate;
        audio.audioBitrate = 224;
        audio.saveLocation = QStringLiteral("/home/ada/Music");
        // Declared before the dialog and destroyed at the end of the test, after the dialog has
        // been deleted.
        DialogModelPtr<PlaylistPresetSelectorModel> picker(
            new PlaylistPresetSelectorModel(audio, QStringLiteral("/home/ada/Videos"), &playlistSheetText));
        QQmlComponent component(view->engine(),
                                QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Playlists/PlaylistPresetSelectorDialog.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QObject* dialog = component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(picker.get())},
             {QStringLiteral("parent"), QVariant::fromValue<QObject*>(view->rootObject())}});
        QMetaObject::invokeMethod(dialog, "open");
        // Found without switching tabs, so an audio preset opens the picker on its audio side.
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("playlist_preset_audio_format_m4a")));
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("playlist_preset_audio_quality_224")));
        shoot(*view, QStringLiteral("preset-selector"), dark);
        QQuickItem* save = findItem(view->contentItem(), QStringLiteral("playlist_preset_apply_button"));
        QVERIFY(save);
        QMetaObject::invokeMethod(save, "clicked");
        // Checked straight away: a signal raised on the same thread runs its handlers before the
        // call returns.
        QVERIFY(picker->result());
        QCOMPARE(picker->result()->containerFormat, QStringLiteral("m4a"));
        delete dialog;
    }
};

KORVEL_TEST_CLASS(PlaylistSheetViewTest);
#include "tst_playlist_sheet_view.moc"
