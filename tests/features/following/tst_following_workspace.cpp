/*
 * Drives the following workspace, from its state object down to the drawn QML, over a test
 * container with a real store. `init` makes the container and then the inputs, and each case that
 * needs a state gets it from `workspace()`. The cases change the data through the fixture and wait
 * with the QTRY macros, because the state takes up changes through the event loop. Faults are set
 * up by closing the database or through the inputs, which can refuse a download or a schedule.
 * Other cases draw the scene, look items up by object name and save screenshots.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_lookups.h"
#include "features/following/presentation/followed_source_status.h"
#include "features/following/presentation/following_destination.h"
#include "features/following/presentation/following_workspace_state.h"
#include "following_workspace_fixture.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/english_translations.h"
#include "support/shot_rows.h"
#include "support/source_folder.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace korvel;
using namespace Qt::StringLiterals;

namespace {

// Hosts the watch dialog alone, with `dark` and `watch` handed in from C++. Animations are off so
// that a shot doesn't catch a half-finished transition. The dialog is opened through
// `Qt.callLater`, after the theme has been set and the scene has been completed.
const QByteArray kWatchScene = R"(
import QtQuick
import Korvel.L10n
import Korvel.Theme
import Korvel.Following
Rectangle {
    id: root
    required property bool dark
    required property QtObject watch
    color: Theme.roles.background
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; Qt.callLater(dialog.open) }
    FollowingWatchSettingsDialog { id: dialog; model: root.watch }
}
)";

// Every item drawn under `item`, popups' items included when given the
// window's content item.
void collectItems(QQuickItem* item, QList<QQuickItem*>& out)
{
    // A parent goes into the list before its children, and the starting item is part of it.
    out << item;
    for (QQuickItem* child : item->childItems())
        collectItems(child, out);
}

QList<QQuickItem*> itemsOf(QQuickView& view)
{
    // The pointers are valid only as long as the scene keeps its items. Take a new list after
    // anything has opened or closed, as `menuShown` does on each call.
    QList<QQuickItem*> items;
    collectItems(view.contentItem(), items);
    return items;
}

} // namespace

class FollowingWorkspaceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::FollowingContainer> c;
    // Built from `*c`, so it is made after the container and has to be released before it.
    std::unique_ptr<test::WorkspaceInputs> w;

    std::unique_ptr<FollowingWorkspaceState> workspace() { return w->make(); }

private Q_SLOTS:
    void init()
    {
        c = std::make_unique<test::FollowingContainer>();
        w = std::make_unique<test::WorkspaceInputs>(*c);
    }
    void cleanup()
    {
        // The inputs refer to the container, so they go first. The state of a case is a local
        // variable and is already gone by now.
        w.reset();
        c.reset();
    }

    void noSourcesThenSourcesAndTheirFeed()
    {
        auto state = workspace();
        QTRY_COMPARE(state->body(), u"empty"_s);
        c->f.follow(u"UCa"_s);
        // The row id is kept to recognise the source in the list, where it has to move to the top
        // once it has two unread uploads.
        const qint64 b = c->f.follow(u"UCb"_s);
        QTRY_COMPARE(state->body(), u"workspace"_s);
        QTRY_COMPARE(state->sourceRows().count(), 2);
        c->discover(u"UCb"_s, u"m1"_s);
        c->discover(u"UCb"_s, u"m2"_s);
        QTRY_COMPARE(state->feedRows().count(), 2);
        QTRY_COMPARE(state->unreadCount(), 2);
        // More unread uploads come first.
        QCOMPARE(state->sourceRows().rowAt(0)->source.id, b);
        QCOMPARE(state->sourceRows().rowAt(0)->status.key, u"followingWorkspace.statusNewCount"_s);

        // The source filter narrows only the list of sources. No source matches "zzz", yet both
        // uploads stay in the feed.
        state->setSourceFilter(u"zzz"_s);
        QCOMPARE(state->sourceRows().count(), 0);
        QCOMPARE(state->feedRows().count(), 2);
        state->setSourceFilter({});
        // The search text is trimmed and compared without regard to case, so " M1 " finds the
        // upload m1 and leaves out m2.
        state->setSearchQuery(u" M1 "_s);
        QCOMPARE(state->feedRows().count(), 1);
    }

    void unfollowingTheSelectedSourceShowsAllAgain()
    {
        auto state = workspace();
        const qint64 a = c->f.follow(u"UCa"_s);
        c->f.follow(u"UCb"_s);
        QTRY_COMPARE(state->sourceRows().count(), 2);
        int cleared = 0;
        connect(state.get(), &FollowingWorkspaceState::clearSearchRequested, this, [&] { ++cleared; });
        // This raises the feed limit above its start, so that the 50 read after the selection
        // shows a reset and not just an untouched default.
        state->loadOlder();
        state->selectSource(a);
        QCOMPARE(cleared, 1);
        QCOMPARE(c->container->read(subscriptionFeedLimitProvider).state(), 50);
        // One step adds 50 to the limit. The limit has to be above 50 again before the unfollow,
        // or the last check on it would prove nothing.
        state->loadOlder();
        QCOMPARE(c->container->read(subscriptionFeedLimitProvider).state(), 100);
        state->unfollow(a);
        // -1 stands for no selected source. The selection has to go with its source, since the
        // feed would otherwise stay narrowed to a channel that is no longer followed.
        QTRY_COMPARE(state->selectedSourceId(), qint64(-1));
        QCOMPARE(c->container->read(subscriptionFeedLimitProvider).state(), 50);
        QVERIFY(w->desktop->errors.isEmpty());
    }

    // A narrower source filter removes the rows it leaves out and a wider
    // one puts them back, in place: the rows that stay keep their views.
    void aFilterRemovesAndInsertsRowsInPlace()
    {
        auto state = workspace();
        for (const QString& id : {u"UCa"_s, u"UCb1"_s, u"UCc"_s, u"UCd1"_s})
            c->f.follow(id);
        FollowedSourceListModel& rows = state->sourceRows();
        QTRY_COMPARE(rows.count(), 4);
        // The order is taken from the model and not assumed, so the later checks are about rows
        // keeping their places and not about how they are sorted.
        QStringList order;
        for (int row = 0; row < 4; ++row)
            order << rows.rowAt(row)->source.channelId;
        // Records each change as text, for example "-0..0" for removing the first row. The signals
        // are connected after the four rows have arrived, so the first load isn't in the list.
        QStringList changes;
        connect(&rows, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex&, int first, int last) { changes << u"-%1..%2"_s.arg(first).arg(last); });
        connect(&rows, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first, int last) { changes << u"+%1..%2"_s.arg(first).arg(last); });
        connect(&rows, &QAbstractItemModel::modelReset, this, [&] { changes << u"reset"_s; });
        state->setSourceFilter(u"1"_s);
        QStringList kept;
        for (int row = 0; row < rows.count(); ++row)
            kept << rows.rowAt(row)->source.channelId;
        // The expected rows are the original ones with those not ending in 1 taken out. UCb1 and
        // UCd1 remain, and they also have to keep their order relative to each other.
        QStringList expected = order;
        expected.removeIf([](const QString& id) { return !id.endsWith(u'1'); });
        QCOMPARE(kept, expected);
        state->setSourceFilter({});
        QCOMPARE(rows.count(), 4);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(rows.rowAt(row)->source.channelId, order[row]);
        QVERIFY2(!changes.contains(u"reset"_s), qPrintable(changes.join(u' ')));
        // Only the kind of the first and the last change is fixed, removal before insertion. How
        // many signals are sent depends on how neighbouring rows are grouped into ranges, so the
        // exact count is left open.
        QVERIFY2(changes.size() >= 2 && changes.first().startsWith(u'-') && changes.last().startsWith(u'+'),
                 qPrintable(changes.join(u' ')));
    }

    // A download's progress writes read the feed again and change nothing
    // it shows: no row is redrawn until the download's status moves.
    void progressWritesRedrawNoRow()
    {
        auto state = workspace();
        c->f.follow(u"UCa"_s);
        const qint64 item = c->discover(u"UCa"_s, u"m1"_s);
        c->discover(u"UCa"_s, u"m2"_s);
        const qint64 download = c->insertDownload(u"https://v/m1"_s);
        // Ties the upload m1 to the download. From here on its row shows the download's status,
        // while m2 has no download and has to stay untouched.
        c->f.exec(u"UPDATE subscription_discovered_items SET download_id = ?1, admission_state = 'admitted' WHERE id = ?2"_s,
                  {download, item});
        FollowingFeedModel& feed = state->feedRows();
        const auto labelOf = [&feed](int row) { return feed.data(feed.index(row), FollowingFeedModel::AdmissionKeyRole).toString(); };
        // The rows read the store afresh on the next change.
        const auto write = [this, download](const QString& sql) {
            // Besides the SQL, the write names the table and the kind of change. The feed has to
            // pick up the new status from this alone, as nothing else prompts it.
            test::runDatabaseJob(*c->f.db, [sql, download](DatabaseSession& s) {
                return s.connection().write(TableChange::update, u"downloads"_s, sql, {download});
            });
        };
        write(u"UPDATE downloads SET status = 'downloading' WHERE id = ?1"_s);
        // The two uploads may come in either order, so the row of m1 is found by its label.
        QTRY_VERIFY(feed.count() == 2 && (labelOf(0) == u"downloadStatus.active"_s || labelOf(1) == u"downloadStatus.active"_s));
        const int m1Row = labelOf(0) == u"downloadStatus.active"_s ? 0 : 1;
        QList<int> changed;
        int resets = 0;
        // Connected only after the row shows the active label, so the updates that led there
        // aren't counted.
        connect(&feed, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& from) { changed << from.row(); });
        connect(&feed, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        // Five writes bring the byte count from 4096 to 20480 without changing the status. None of
        // them may reach the rows.
        for (int bytes = 1; bytes <= 5; ++bytes)
            write(u"UPDATE downloads SET downloaded_bytes = "_s + QString::number(bytes * 4096) + u" WHERE id = ?1"_s);
        write(u"UPDATE downloads SET status = 'completed' WHERE id = ?1"_s);
        // The status change is written last, so the wait ends after all five progress writes have
        // been made. A redraw caused by one of them would then show up as an extra entry in
        // `changed`.
        QTRY_COMPARE(labelOf(m1Row), u"followingWorkspace.admissionDownloaded"_s);
        // Exactly one entry is allowed, for the row of m1. A second entry would mean a needless
        // redraw, and a reset would rebuild all the views.
        QCOMPARE(changed, QList<int>{m1Row});
        QCOMPARE(resets, 0);
    }

    void aFailedQueryOffersARetry()
    {
        auto state = workspace();
        c->f.follow(u"UCa"_s);
        QTRY_COMPARE(state->body(), u"workspace"_s);
        // The closed database makes the next read fail. Invalidating the provider forces that
        // read; without it the workspace would go on showing the sources it has already loaded.
        waitTask(c->f.db->close());
        c->container->invalidate(subscribedChannelsStreamProvider);
        QTRY_COMPARE(state->body(), u"sourcesFailed"_s);
        state->retryLoad();
        // Still closed: the retry fails again rather than spinning.
        QTRY_COMPARE(state->body(), u"sourcesFailed"_s);
    }

    void aBatchCountsWhatFailed()
    {
        auto state = workspace();
        c->f.follow(u"UCa"_s);
        for (const QString& media : {u"m1"_s, u"m2"_s, u"m3"_s})
            c->discover(u"UCa"_s, media);
        QTRY_COMPARE(state->feedRows().count(), 3);
        // The download of this address will be refused while the other two go through. m2 is the
        // middle one, so the batch also has to carry on after a failure.
        w->refused << u"https://v/m2"_s;
        state->setAllSelected(true);
        QCOMPARE(state->selectAllState(), 2);
        state->downloadSelection();
        // `admitting` is false before the batch begins as well as after it has ended. Waiting for
        // the message too keeps the checks from running too early.
        QTRY_VERIFY(!state->admitting() && !w->desktop->errors.isEmpty());
        QCOMPARE(w->desktop->errors.last(), u"Started 2 of 3 downloads; 1 couldn't start."_s);
        QCOMPARE(w->admitted.size(), 2);
        // The admitted ones left the selection; the failed one stays.
        QCOMPARE(state->visibleSelection(), 1);
        // The two started uploads now count as seen, which leaves 3 - 2 = 1 unread: the refused
        // m2.
        QTRY_COMPARE(state->unreadCount(), 1);
    }

    // Leaving the screen ends a batch after its current item, which still
    // counts as seen.
    void aBatchEndsWithItsView()
    {
        auto state = workspace();
        c->f.follow(u"UCa"_s);
        for (const QString& media : {u"m1"_s, u"m2"_s, u"m3"_s})
            c->discover(u"UCa"_s, media);
        QTRY_COMPARE(state->feedRows().count(), 3);
        // The state is destroyed from within its own batch, right after the first admission. The
        // rest of the batch therefore can't rely on the state object still being there.
        w->afterAdmission = [&] { state.reset(); };
        state->setAllSelected(true);
        state->downloadSelection();
        // The state is gone, so the result is looked up in the database. One of the three uploads
        // is marked as seen, the same one that was admitted, and the other two were not started.
        QTRY_COMPARE(c->f.integer(u"SELECT COUNT(*) FROM subscription_discovered_items WHERE read_state = 'seen'"_s), 1);
        QVERIFY(!state);
        QCOMPARE(w->admitted.size(), 1);
    }

    void aScheduleThatCannotBeStoredComesBack()
    {
        auto state = workspace();
        QTRY_COMPARE(state->body(), u"empty"_s);
        state->setSchedule(int(SubscriptionScanSchedule::daily));
        // The stored value is awaited before the fault is switched on. Otherwise this first write
        // might fail too, and there would be no daily schedule to come back to.
        QTRY_COMPARE(int(waitTask(c->f.store->getScanSchedule())), int(SubscriptionScanSchedule::daily));
        w->schedule->failing = true;
        state->setSchedule(int(SubscriptionScanSchedule::manual));
        QTRY_COMPARE(w->desktop->errors.size(), 1);
        // The refused choice isn't kept on screen: the state shows daily again, which is what the
        // store still holds.
        QCOMPARE(state->schedule(), int(SubscriptionScanSchedule::daily));
    }

    void watchSettingsSaveOnlyWhatPasses()
    {
        const qint64 a = c->f.follow(u"UCa"_s);
        // Sets up a source with two oddities: a look-back of 48 hours, which is not among the
        // usual choices, and configuration text that can't be parsed.
        c->f.exec(u"UPDATE subscribed_channels SET auto_download_lookback_hours = 48, "
                  "auto_download_options_json = '{broken' WHERE id = ?1"_s, {a});
        auto state = workspace();
        QTRY_COMPARE(state->sourceRows().count(), 1);
        WatchSettingsDialogModel* model = state->openWatchSettings(a);
        QVERIFY(model);
        // The usual choices are 24, 72 and 168 hours. The stored 48 is appended so that the dialog
        // can show the current value instead of silently picking another one.
        QCOMPARE(model->lookbacks(), (QVariantList{24, 72, 168, 48}));
        // The broken text holds no folder to read, so the default destination is shown.
        QCOMPARE(model->destination(), c->f.dir.path());
        model->setMode(1);
        QCOMPARE(model->errorKey(), QString());
        model->setLookbackHours(0);
        // Mode 1 is the automatic one, and 0 hours is below the allowed range, so the choice can't
        // be saved. The value still appears among the look-backs, because the dialog has to show
        // what is selected.
        QCOMPARE(model->errorKey(), u"followingWorkspace.errorIncomplete"_s);
        QVERIFY(model->lookbacks().contains(0));
        model->save();
        // Nothing is written until a save passes: the broken text stays.
        QCOMPARE(c->f.text(u"SELECT auto_download_options_json FROM subscribed_channels WHERE id = ?1"_s, {a}),
                 u"{broken"_s);
        QCOMPARE(c->f.text(u"SELECT watch_mode FROM subscribed_channels WHERE id = ?1"_s, {a}), u"notifyOnly"_s);
        QCOMPARE(c->f.integer(u"SELECT auto_download_lookback_hours FROM subscribed_channels WHERE id = ?1"_s, {a}), 48);
        model->setLookbackHours(72);
        model->setAudioOnly(true);
        // Switching to audio only also changes the container, so a video format doesn't stay
        // selected.
        QCOMPARE(model->container(), u"mp3"_s);
        model->save();
        QTRY_COMPARE(c->f.text(u"SELECT watch_mode FROM subscribed_channels WHERE id = ?1"_s, {a}),
                     u"notifyAndAutoDownload"_s);
        QCOMPARE(c->f.integer(u"SELECT auto_download_lookback_hours FROM subscribed_channels WHERE id = ?1"_s, {a}), 72);
        // The written text is read back through the strict parser, so this shows that the whole
        // configuration is valid and not only that some text was stored. The mp3 choice has to
        // have reached the preset inside it.
        const auto stored = SubscriptionAutoDownloadConfig::tryParse(
            c->f.text(u"SELECT auto_download_options_json FROM subscribed_channels WHERE id = ?1"_s, {a}));
        QVERIFY(stored);
        QCOMPARE(stored->destinationPath, c->f.dir.path());
        QCOMPARE(FormatPresetExtended::fromJson(stored->preset).containerFormat, u"mp3"_s);

        // Manual mode blocks the automatic mode only.
        w->manualMode = true;
        model = state->openWatchSettings(a);
        QCOMPARE(model->errorKey(), u"followingWorkspace.errorManualMode"_s);
        // Mode 0 only notifies and needs no configuration, so manual mode raises no error for it.
        // `choiceConfiguration` still comes back empty, as no automatic configuration can be made
        // from the choice.
        model->setMode(0);
        QCOMPARE(model->errorKey(), QString());
        QVERIFY(!model->choiceConfiguration());
    }

    void watchDialogShots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("fieldsWidth");
        QTest::addColumn<QString>("language");
        QTest::newRow("light-479") << false << 479 << u"en_US"_s;
        QTest::newRow("dark-480") << true << 480 << u"en_US"_s;
        QTest::newRow("ar-479") << false << 479 << u"ar"_s;
    }
    void watchDialogShots()
    {
        QFETCH(bool, dark);
        QFETCH(int, fieldsWidth);
        QFETCH(QString, language);
        // Holds the language for the whole case. It is declared before the state and the view, so
        // it is destroyed after them.
        test::EnglishTranslations translations(language);
        auto state = workspace();
        const qint64 a = c->f.follow(u"UCa"_s);
        QTRY_COMPARE(state->sourceRows().count(), 1);
        WatchSettingsDialogModel* model = state->openWatchSettings(a);
        model->setMode(1);
        // The automatic mode with 0 hours is refused, which brings up the error line and disables
        // the save button. The shots are meant to show that state.
        model->setLookbackHours(0);
        // The fields sit 16 inside the dialog, which keeps 16 from the window.
        auto view = test::makeView(kWatchScene, {{u"dark"_s, dark}, {u"watch"_s, QVariant::fromValue<QObject*>(model)}},
                                   QSize(fieldsWidth + 64, 760));
        QVERIFY(view);
        QVERIFY(test::waitForItem(*view, u"watch-settings-validation-error"_s));
        QQuickItem* save = test::waitForItem(*view, u"watch-settings-save"_s);
        QVERIFY(save);
        QVERIFY(!save->isEnabled());
        // The stored look-back no choice offers is shown as its own entry.
        QQuickItem* lookback = test::waitForItem(*view, u"watch-settings-lookback"_s);
        QVERIFY(lookback);
        // The expected text comes from the same translation key, with "0" put in for the hours, so
        // the check also holds in the Arabic run.
        QCOMPARE(lookback->property("displayText").toString(),
                 AppLocalizations::tr(u"followingWorkspace.withinHours"_s, {}, {{u"hours"_s, u"0"_s}}));
        QVERIFY(test::saveWindowShot(*view, test::screenshotFolder() + u"/following-watch-settings-"_s +
                                                test::shotSuffix(*view) + u".png"_s));
        // Scrolled to its end, where the error line sits.
        QQuickItem* body = test::waitForItem(*view, u"watch-settings-body"_s);
        QVERIFY(body);
        // The content height less the visible height is the furthest scroll position, with the
        // last line at the bottom edge.
        body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
        QVERIFY(test::saveWindowShot(*view, test::screenshotFolder() + u"/following-watch-settings-end-"_s +
                                                test::shotSuffix(*view) + u".png"_s));
    }

    // Only web pages open in the browser; anything else is left alone.
    void openingASourceTakesWebAddressesOnly()
    {
        FollowingDestination destination([](QObject*) { return nullptr; }, std::make_shared<test::NoFinder>(), w->desktop);
        for (const QString& url : {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"data:text/html,x"_s,
                                  u"https://"_s, u"  "_s})
            destination.openSource(url);
        QVERIFY(w->desktop->opened.isEmpty());
        // Blanks around a web address are trimmed, and the trimmed text is what gets opened.
        destination.openSource(u" https://www.youtube.com/channel/UC1 "_s);
        QCOMPARE(w->desktop->opened, QStringList{u"https://www.youtube.com/channel/UC1"_s});
    }

    // Names and titles are shown as typed, cut to their line; pictures that
    // are not web addresses fall back to the placeholder.
    void hostileTextsAndAddressesStayInert()
    {
        // The name combines markup, a character that reverses the writing direction and 10000
        // letters. This covers the text format, unusual characters and the cutting to one line in
        // a single value.
        const QString name = u"<b>Bold</b> \u202Eevil "_s + QString(10000, u'n');
        const qint64 a = c->f.follow(u"UCa"_s);
        // Written straight into the table, so the values reach the models just as they are stored.
        // The name has to come out unchanged, while the picture address, which is not a web
        // address, comes out empty.
        c->f.exec(u"UPDATE subscribed_channels SET channel_name = ?1, thumbnail = 'file:///etc/passwd' WHERE id = ?2"_s,
                  {name, a});
        const qint64 item = c->discover(u"UCa"_s, u"m1"_s);
        c->f.exec(u"UPDATE subscription_discovered_items SET title = ?1, thumbnail_url = 'javascript:alert(1)' "
                  "WHERE id = ?2"_s, {name, item});
        auto state = workspace();
        QTRY_COMPARE(state->feedRows().count(), 1);
        QTRY_COMPARE(state->sourceRows().data(state->sourceRows().index(0), FollowedSourceListModel::NameRole).toString(),
                     name);
        QCOMPARE(state->sourceRows().data(state->sourceRows().index(0), FollowedSourceListModel::ThumbnailRole).toString(),
                 QString());
        QCOMPARE(state->feedRows().data(state->feedRows().index(0), FollowingFeedModel::ThumbnailRole).toString(), QString());
        auto view = test::makeView(test::kWorkspaceScene,
                                   {{u"dark"_s, false}, {u"workspace"_s, QVariant::fromValue<QObject*>(state.get())}},
                                   QSize(1120, 700));
        QVERIFY(view);
        QVERIFY(test::waitForItem(*view, u"following_channel_"_s + QString::number(a)));
        int shown = 0;
        for (QQuickItem* text : itemsOf(*view)) {
            // Text items are found by class name, and only visible ones holding the full name
            // count. The `text` property keeps the whole string even when the drawn line is cut,
            // so the comparison still matches.
            if (!text->inherits("QQuickText") || text->property("text").toString() != name || !text->isVisible())
                continue;
            ++shown;
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
            QVERIFY(text->property("truncated").toBool());
            QVERIFY(text->width() < view->width());
        }
        // The source and the upload carry the same text, and two visible items are expected for
        // it. The count also guards the loop, which would check nothing if no item matched.
        QCOMPARE(shown, 2);
    }

    void everyKeyOfTheModuleIsEnglish()
    {
        const QString root = test::sourceFolder();
        QFile file(root + u"/assets/translations/en.json"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject english = QJsonDocument::fromJson(file.readAll()).object();
        // Follows a key part by part: "home.title" looks up "home" and then "title" inside it. A
        // missing part gives an undefined value, which turns into an empty object for the next
        // step, so a gap at any depth ends as undefined.
        const auto known = [&](const QString& key) {
            QJsonValue value = english;
            for (const QString& part : key.split(u'.'))
                value = value.toObject().value(part);
            return !value.isUndefined();
        };
        // Matches a quoted text that begins with one of these groups and a dot, and captures it
        // without the quotes. The raw string needs its own delimiter, `re`, because the pattern
        // itself contains a bracket followed by a quote. A key from a group that isn't listed here
        // is not checked.
        static const QRegularExpression keyText(
            uR"re("((?:followingWorkspace|home|common|downloads|downloadStatus|libraryExplorer|navigation|youtubeSearch|subscriptions|errors|browserMenu|xkwqUi|configDialog|tiktokDownload)\.[A-Za-z0-9.]+)")re"_s);
        QStringList missing;
        int seen = 0;
        for (const QString& folder : {u"/src/features/following/presentation"_s,
                                     u"/src/features/youtube_search/presentation"_s}) {
            // Only files directly in each folder are read; subfolders are not entered.
            QDirIterator files(root + folder, {u"*.qml"_s, u"*.cpp"_s}, QDir::Files);
            while (files.hasNext()) {
                QFile source(files.next());
                QVERIFY(source.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(source.readAll());
                for (auto match = keyText.globalMatch(text); match.hasNext();) {
                    const QString key = match.next().captured(1);
                    ++seen;
                    if (!known(key))
                        missing << key;
                }
            }
        }
        // Guards against a pass that checked nothing, for example after a folder was moved or the
        // pattern stopped matching. `seen` counts each use, so a key used twice counts twice.
        QVERIFY(seen > 60);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    }

    // Light and dark at both sides of the wide layout, Arabic mirrored, with
    // a failed source's menu open; the scaled run adds "_x1.5" to the names.
    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        // 1119 is the last width of the narrow layout and 1120 the first of the wide one, where
        // the source list grows from 300 to 340.
        QTest::newRow("light-1119") << false << 1119 << u"en_US"_s;
        QTest::newRow("dark-1120") << true << 1120 << u"en_US"_s;
        QTest::newRow("ar-1120") << false << 1120 << u"ar"_s;
    }
    void shots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(QString, language);
        test::EnglishTranslations translations(language);
        auto state = workspace();
        const qint64 a = c->f.follow(u"UCa"_s);
        const qint64 signIn = c->f.follow(u"instagram:someone"_s, std::nullopt, u"https://www.instagram.com/someone/"_s);
        const qint64 paused = c->f.follow(u"UCc"_s);
        const qint64 failed = c->f.follow(u"UCd"_s);
        // Gives three sources different states, paused, waiting for a sign-in and failed three
        // times, while UCa stays in order. The menus opened further down depend on these states.
        c->f.exec(u"UPDATE subscribed_channels SET is_paused = 1 WHERE channel_id = 'UCc'"_s);
        c->f.exec(u"UPDATE subscribed_channels SET consecutive_failure_count = 2, last_check_error_code = "
                  "'authentication_required' WHERE channel_id = 'instagram:someone'"_s);
        c->f.exec(u"UPDATE subscribed_channels SET consecutive_failure_count = 3, last_check_error_code = "
                  "'network_error' WHERE id = ?1"_s, {failed});
        c->discover(u"UCa"_s, u"m1"_s);
        c->discover(u"UCa"_s, u"m2"_s, false, std::chrono::hours(30));
        QTRY_COMPARE(state->feedRows().count(), 2);
        auto view = test::makeView(test::kWorkspaceScene, {{u"dark"_s, dark}, {u"workspace"_s, QVariant::fromValue<QObject*>(state.get())}},
                                   QSize(width, 700));
        QVERIFY(view);
        QQuickItem* pane = test::waitForItem(*view, u"following-source-list"_s);
        QVERIFY(pane);
        QCOMPARE(pane->width(), width >= 1120 ? 340.0 : 300.0);
        QVERIFY(test::waitForItem(*view, u"following_channel_"_s + QString::number(a)));
        const QString suffix = test::shotSuffix(*view);
        QVERIFY(test::saveWindowShot(*view, test::screenshotFolder() + u"/following-workspace-"_s + suffix + u".png"_s));

        // The menus of a failed, a paused and an Instagram row that asks
        // for a sign-in, each with the entry only its state offers.
        const auto menuShown = [&](const QString& entry) {
            // The items are collected anew on each call, since those of a menu come and go as it
            // opens and closes.
            const QList<QQuickItem*> items = itemsOf(*view);
            return std::any_of(items.cbegin(), items.cend(), [&](QQuickItem* item) {
                return item->objectName() == entry && item->isVisible();
            });
        };
        // Pairs each source with the one action its menu has to offer. The number of that action
        // is part of the entry's object name, and the text starts the name of the screenshot.
        const struct {
            qint64 source;
            FollowedSourceAction offered;
            QString shot;
        } menus[] = {
            {failed, FollowedSourceAction::retry, u"following-failed-menu-"_s},
            {paused, FollowedSourceAction::pause, u"following-paused-menu-"_s},
            {signIn, FollowedSourceAction::reconnect, u"following-sign-in-menu-"_s},
        };
        for (const auto& menu : menus) {
            QQuickItem* row = test::waitForItem(*view, u"following_channel_"_s + QString::number(menu.source));
            QVERIFY(row);
            auto* actions = row->findChild<QQuickItem*>(u"following-source-actions"_s);
            QVERIFY(actions);
            // The click is sent to the window, so the middle of the button has to be converted
            // from the button's own coordinates to those of the scene.
            const QPointF centre = actions->mapToScene(QPointF(actions->width() / 2, actions->height() / 2));
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
            const QString entry = u"following-action-"_s + QString::number(int(menu.offered));
            QTRY_VERIFY2(menuShown(entry), qPrintable(menu.shot + u"offers no "_s + entry));
            QVERIFY(test::saveWindowShot(*view, test::screenshotFolder() + u"/"_s + menu.shot + suffix + u".png"_s));
            QTest::keyClick(view.get(), Qt::Key_Escape);
            // The menu has to be gone before the next row is clicked. While it is still open, the
            // click could go to the menu instead of the next button.
            QTRY_VERIFY(!menuShown(entry));
        }
    }
};

KORVEL_TEST_CLASS(FollowingWorkspaceTest);
#include "tst_following_workspace.moc"
