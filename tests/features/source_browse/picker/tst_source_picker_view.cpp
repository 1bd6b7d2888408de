/*
 * Scripts a fake source adapter and drives the dialog's QML and a SourcePickerModel through four
 * scenarios in one window: a channel, a creator, a sign-in demand and a failed search. Each
 * scenario replaces the adapter's answer, opens a model, shows the dialog over the window, waits
 * for named items and takes a picture. It then deletes the dialog before the model goes, because
 * the dialog was handed a plain pointer to it. The English texts live for the whole class, while
 * the fixture with its adapter and recorded submissions is rebuilt for each data row.
 */
#include "core/theme/theme.h"
#include "features/source_browse/presentation/picker/source_picker_application_text.h"
#include "features/source_browse/domain/source_browse_exception.h"
#include "picker_fixture.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/test_registry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

// The picker's QML over its model in a real window, offscreen: each view
// it can show, light and dark, saved as screenshots; and that taps reach
// the model.
class SourcePickerViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EnglishTranslations> m_english;
    // Replaced by init() before each row, so the count of submissions starts afresh; the check for
    // exactly one submission relies on that.
    std::unique_ptr<PickerFixture> m_fixture;

    // Returns null when the base scene cannot be made, so the caller must check before using the
    // view.
    std::unique_ptr<QQuickView> window(bool dark)
    {
        auto view = makeView("import QtQuick\nimport Korvel.Theme\nRectangle { color: Theme.roles.background }", {},
                             QSize(1200, 900));
        if (!view)
            return nullptr;
        // A QML singleton belongs to its engine, so the theme has to be fetched from this view's
        // engine for the colour change to reach this window.
        auto* theme = view->engine()->singletonInstance<Theme*>(qmlTypeId("Korvel.Theme", 1, 0, "Theme"));
        theme->setDark(dark);
        // Without animations a picture or a click does not catch an item halfway through a
        // transition.
        theme->setAnimationsDisabled(true);
        return view;
    }
    // Takes the fixture's ports but swaps in the application's own text source, so the pictures
    // show the wording a user would see.
    DialogModelPtr<SourcePickerModel> picker(SourcePickerModel::Opening opening)
    {
        SourcePickerModel::Ports ports = m_fixture->ports();
        ports.text = std::make_shared<SourcePickerApplicationText>();
        return DialogModelPtr<SourcePickerModel>(
            new SourcePickerModel(std::move(opening), std::move(ports), m_fixture->submit()));
    }
    // The caller must delete the returned dialog while the model is still alive.
    QObject* show(QQuickView& view, SourcePickerModel& model)
    {
        return openDialogOver(view, QUrl(u"qrc:/qt/qml/Korvel/SourcePicker/SourcePickerDialog.qml"_s), &model);
    }
    // Pending events are handled first so that the picture includes the latest changes. For
    // "loading" in dark mode the file is picker25-loading-dark.png. A failed QVERIFY here records
    // the failure but returns only from this helper, so the calling test goes on.
    void shoot(QQuickView& view, const QString& name, bool dark)
    {
        QCoreApplication::processEvents();
        const QImage shot = view.grabWindow();
        QVERIFY(shot.save(u"/tmp/picker25-%1-%2.png"_s.arg(name, dark ? u"dark"_s : u"light"_s)));
    }
    static SourcePickerModel::Opening opening(const QString& input, SourcePickerSurface surface)
    {
        SourcePickerModel::Opening opening;
        opening.input = input;
        opening.surface = surface;
        return opening;
    }

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }
    void init() { m_fixture = std::make_unique<PickerFixture>(); }

    void eachViewShows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void eachViewShows()
    {
        QFETCH(bool, dark);
        auto view = window(dark);
        QVERIFY(view);

        // A channel: loading, then its videos with two rows picked.
        m_fixture->adapter->hold = true;
        // Gives entries 1, 2 and 3 a different state each (unavailable with a reason, upcoming,
        // dated) so that one picture covers them all. The listing must therefore hold at least
        // four entries.
        m_fixture->adapter->answer = [](const SourceBrowseRequest& request) {
            SourceBrowseResult result = BrowseAdapterFake::listingResult(request);
            result.canonicalUrl = u"https://www.youtube.com/@ada"_s;
            result.page.entries[1].availability = SourceEntryAvailability::unavailable;
            result.page.entries[1].unavailableReason = u"private"_s;
            result.page.entries[2].liveStatus = u"is_upcoming"_s;
            result.page.entries[3].uploadDate = QDateTime(QDate(2026, 11, 3), QTime(0, 0));
            return Result<SourceBrowseResult>::success(result);
        };
        auto channel = picker(opening(u"https://www.youtube.com/@ada"_s, SourcePickerSurface::channel));
        QObject* channelDialog = show(*view, *channel);
        QVERIFY(channelDialog);
        // The loading view has to be checked and pictured while the adapter still holds its
        // answer, before the gate is opened.
        QTRY_VERIFY(findItem(view->contentItem(), u"source-picker-loading"_s));
        // The request may reach the adapter a little later, and opening gate 0 needs it to be
        // there, so the count is polled.
        QTRY_COMPARE(m_fixture->adapter->gates.size(), 1);
        shoot(*view, u"loading"_s, dark);
        m_fixture->adapter->openGate(0);
        QTRY_VERIFY(waitForItem(*view, u"source-row-media-videos-1"_s));
        QQuickItem* row = findItem(view->contentItem(), u"source-row-media-videos-1"_s);
        // The click takes window coordinates, so the row's centre is mapped to the scene. A row
        // 1000 wide and 60 high at (100, 200) would be clicked at (600, 230).
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QTRY_COMPARE(channel->combinedSelection().entries().size(), 1);
        // The second pick goes through the model directly; the tap above has already shown that
        // the row's click reaches it.
        channel->setRowSelected(4, true);
        QVERIFY(waitForItem(*view, u"channel-tab-shorts"_s));
        QVERIFY(waitForItem(*view, u"channel-create-folder"_s));
        // This pointer is used again for the click after the resize and the review toggle, so the
        // button must not be recreated in between.
        QQuickItem* primary = findItem(view->contentItem(), u"source-download-selected"_s);
        QVERIFY(primary && primary->isEnabled());
        shoot(*view, u"channel"_s, dark);
        // Narrow: the tabs share the row, the options stack, the paging shows arrows.
        view->resize(QSize(660, 900));
        // Layout follows the resize through the event loop, hence the polling. The tab's width is
        // read only if the picker item is found.
        QTRY_VERIFY(findItem(view->contentItem(), u"source_picker"_s) == nullptr
                    || findItem(view->contentItem(), u"channel-tab-videos"_s)->width() < 200);
        shoot(*view, u"channel-narrow"_s, dark);
        // Back to full width, so the review picture and the click on the button use the wide
        // layout.
        view->resize(QSize(1200, 900));

        channel->toggleReview();
        QVERIFY(waitForItem(*view, u"source-review"_s));
        shoot(*view, u"review"_s, dark);
        click(primary);
        QTRY_COMPARE(m_fixture->submissions.size(), 1);
        // Waits for the model to finish submitting before the dialog and the model are destroyed.
        QTRY_VERIFY(!channel->submitting());
        delete channelDialog;
        channel.reset();

        // A TikTok creator with its outputs.
        m_fixture->adapter->hold = false;
        // Holding is now off, so answers arrive without a gate. The platform is set on the result
        // and on every entry, so the two agree.
        m_fixture->adapter->answer = [](const SourceBrowseRequest& request) {
            SourceBrowseResult result = BrowseAdapterFake::listingResult(request);
            result.platform = VideoPlatform::tiktok;
            result.kind = SourceKind::author;
            result.title = u"Ada Lovelace"_s;
            result.canonicalUrl = u"https://www.tiktok.com/@ada"_s;
            for (SourceBrowseEntry& entry : result.page.entries)
                entry.platform = VideoPlatform::tiktok;
            return Result<SourceBrowseResult>::success(result);
        };
        auto creator = picker(opening(u"https://www.tiktok.com/@ada"_s, SourcePickerSurface::author));
        QObject* creatorDialog = show(*view, *creator);
        QVERIFY(waitForItem(*view, u"tiktok-output-hd-video"_s));
        QVERIFY(waitForItem(*view, u"author-download-options"_s));
        shoot(*view, u"creator"_s, dark);
        QQuickItem* mp3 = findItem(view->contentItem(), u"tiktok-output-mp3-audio"_s);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, mp3->mapToScene(QPointF(mp3->width() / 2, mp3->height() / 2)).toPoint());
        // Polls the model and not the item, so it passes only once the tap has changed the option
        // itself.
        QTRY_VERIFY(creator->tiktokOptions().mp3Audio);
        delete creatorDialog;
        creator.reset();

        // A creator that needs a sign-in, and a search that failed.
        m_fixture->adapter->answer = [](const SourceBrowseRequest&) {
            // The failure carries a kind, authenticationRequired, and that leads to the recovery
            // view with its sign-in button instead of the general failure view.
            return Result<SourceBrowseResult>::failure(
                SourceBrowseException(SourceBrowseFailureKind::authenticationRequired, u"Sign in"_s));
        };
        auto locked = picker(opening(u"https://www.instagram.com/ada/"_s, SourcePickerSurface::author));
        QObject* lockedDialog = show(*view, *locked);
        QVERIFY(waitForItem(*view, u"author-authentication-recovery"_s));
        QVERIFY(waitForItem(*view, u"author-auth-sign-in"_s));
        shoot(*view, u"recovery"_s, dark);
        delete lockedDialog;
        locked.reset();

        m_fixture->adapter->answer = [](const SourceBrowseRequest&) {
            // A plain runtime_error carries no browse failure kind, so this one must end in the
            // general failure view.
            return Result<SourceBrowseResult>::failure(std::make_exception_ptr(std::runtime_error("offline")));
        };
        auto failed = picker(opening(u"https://www.youtube.com/results?search_query=coast"_s, SourcePickerSurface::search));
        QObject* failedDialog = show(*view, *failed);
        QVERIFY(waitForItem(*view, u"source-picker-failure"_s));
        shoot(*view, u"failure"_s, dark);
        // The model needs no reset here: it goes out of scope at the end of the test, after the
        // dialog and before the view, which was declared first.
        delete failedDialog;
    }
};

KORVEL_TEST_CLASS(SourcePickerViewTest);
#include "tst_source_picker_view.moc"
