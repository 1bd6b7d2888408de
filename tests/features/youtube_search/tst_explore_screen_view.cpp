#include "explore_view_fixture.h"
#include "core/utils/async/detach.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/shot_rows.h"
#include "support/test_registry.h"

#include <QQuickItem>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

using namespace korvel::test::explore_view;

namespace {

// The texts the item and its visible descendants show.
QStringList shownTexts(QQuickItem* item) {
    // Collects depth first, a parent's text before its children's. A control and the label inside
    // it can both carry the same text, so entries may repeat; callers should look for a text with
    // contains rather than count entries.
    QStringList texts;
    // QQuickItem's isVisible is also false when an ancestor is hidden, so stopping here drops the
    // whole hidden subtree and a state that is built but not shown adds nothing.
    if (!item->isVisible())
        return texts;
    // An item without a text property gives an invalid QVariant and is skipped, so the walk needs
    // to know nothing about the item types it meets.
    if (const QVariant text = item->property("text"); text.isValid() && !text.toString().isEmpty())
        texts.append(text.toString());
    // These are the visual children, not the QObject children: items that are merely owned, such
    // as timers or models, are not walked.
    for (QQuickItem* child : item->childItems())
        texts += shownTexts(child);
    return texts;
}

// The screen at 1280 px with the first result of a search selected and its
// qualities shown; none when they never showed.
std::unique_ptr<QQuickView> showFirstResultsDetails(ViewFixture& f) {
    // The destination goes in as a plain QObject pointer that does not own it. The caller's
    // fixture must therefore live longer than the returned view.
    auto view = test::makeView(
        kExploreScene, {{u"dark"_s, false}, {u"destination"_s, QVariant::fromValue<QObject*>(f.destination.get())}},
        QSize(1280, 800));
    // Failures come back as null because QVERIFY's plain return does not fit a function that
    // returns a value. Callers must check the pointer before using it.
    if (!view)
        return nullptr;
    // A search has to have filled the list before a row can be selected, hence the wait for the
    // "list" state between the two calls.
    f.explore->switchToSearch(u"cats"_s, false);
    if (!QTest::qWaitFor([&] { return f.destination->resultsView() == u"list"_s; }))
        return nullptr;
    f.destination->select(u"results"_s, 0);
    // Waits for the second video quality (indices start at 0), which shows that the details were
    // read and their rows were created.
    if (!test::waitForItem(*view, u"explore-quality-video-1"_s))
        return nullptr;
    (void)test::waitForStillWindow(view.get(), 5, 3000);
    // The window has settled by now or the wait has run out; its result is not checked. Callers
    // compute press positions from item geometry, which would be off while the layout still moves.
    return view;
}

// Sends the click through the window at the item's centre, so it is hit-tested like a user's
// press. An item 200 x 40 at scene position (100, 300) is pressed at (200, 320). The item must not
// be null and should have its final place, since the position is worked out once.
void pressCentre(QQuickView& view, QQuickItem* item) {
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

// Holds the screen's tests. Qt Test runs the private slots; a slot named like another with "_data"
// added supplies its rows, and the test runs once for each row. The plain private members are
// helpers and are not run as tests.
class ExploreScreenViewTest : public QObject {
    Q_OBJECT

    void shoot(QQuickView& view, const QString& name) {
        (void)test::waitForStillWindow(&view, 5, 3000);
        // The name "discovery-light" is saved as "explore-discovery-light.png". On failure QVERIFY
        // returns from this helper only: the failure is recorded, but the calling test goes on to
        // its next line.
        QVERIFY(test::saveWindowShot(view, test::screenshotFolder() + u"/explore-"_s + name + u".png"_s));
    }

    // An optional, so that the translations can be destroyed and built anew in place. It starts
    // out filled, so tests that choose no locale run in English.
    std::optional<test::EnglishTranslations> m_english{std::in_place};

    // The texts of `locale` while it lives, then English again.
    struct Language {
        // Must stay valid for as long as the object lives, since the destructor writes through it.
        // The tests pass themselves and keep the object as a local.
        ExploreScreenViewTest& test;
        Language(ExploreScreenViewTest& test, const QString& locale)
            : test(test) {
            // The old translations are gone before the new ones are built, so two sets never exist
            // side by side.
            test.m_english.reset();
            test.m_english.emplace(locale);
        }
        // Runs on every way out of a test, including the early return of a failed QVERIFY, so a
        // failed Arabic row does not leave its language to the next test.
        ~Language() {
            test.m_english.reset();
            test.m_english.emplace();
        }
    };

private Q_SLOTS:
    // The same walk is made in both themes; the flag also ends up in the screenshot names, so the
    // two rows do not overwrite each other.
    void discoverSearchSelectAndDownload_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Follows one path through the screen: the discovery list, a category, typing with
    // suggestions, results, details and finally a download. Each stage starts from the state the
    // one before left, so the order of the blocks matters.
    void discoverSearchSelectAndDownload() {
        QFETCH(bool, dark);
        const QString tone = dark ? u"dark"_s : u"light"_s;
        ViewFixture f;
        auto view = test::makeView(
            kExploreScene,
            {{u"dark"_s, dark}, {u"destination"_s, QVariant::fromValue<QObject*>(f.destination.get())}},
            QSize(1280, 800));
        QVERIFY(view);
        QTRY_COMPARE(f.destination->discoveryView(), u"list"_s);
        // The "list" state alone does not mean that the rows exist as items. Waiting for the sixth
        // and last one keeps a half-filled list out of the screenshot.
        QTRY_VERIFY(test::findItem(view->rootObject(), u"explore-download-clip0000006"_s));
        shoot(*view, u"discovery-"_s + tone);
        // A category lists its own videos under its label; a second tap goes back.
        f.destination->chooseCategory(u"K-Pop"_s);
        QTRY_COMPARE(f.destination->discoveryTitle(), u"K-Pop"_s);
        // Compared without waiting: the title has already changed, so the model must hold the
        // category's 2 videos out of 6 by now.
        QCOMPARE(static_cast<YouTubeResultListModel*>(f.destination->trending())->rowCount(), 2);
        shoot(*view, u"category-"_s + tone);
        f.destination->chooseCategory(u"K-Pop"_s);
        // The count goes from 2 back to all 6 within the call, as the second choice of the same
        // category lifts it.
        QCOMPARE(static_cast<YouTubeResultListModel*>(f.destination->trending())->rowCount(), 6);

        QQuickItem* field = test::findItem(view->rootObject(), u"explore-scope-search-input"_s);
        QVERIFY(field);
        // Key events sent to the window go to the item with active focus, so without this the
        // typed letters would not reach the field.
        field->forceActiveFocus();
        for (const char letter : {'c', 'a', 't', 's'})
            QTest::keyClick(view.get(), letter);
        // Moves the fixture's timers by 300 ms instead of sleeping, so that the suggestions for
        // the typed text can come.
        f.timers->advance(std::chrono::milliseconds(300));
        QTRY_VERIFY(test::findAnywhere(*view, u"explore-suggestion-1"_s));
        QTest::keyClick(view.get(), Qt::Key_Down);
        shoot(*view, u"overlay-"_s + tone);
        // With the Down before the screenshot this makes Down, Down, Up: one step down in all.
        // Return then searches for the suggestion "cats compilation" and not for the typed "cats".
        QTest::keyClick(view.get(), Qt::Key_Down);
        QTest::keyClick(view.get(), Qt::Key_Up);
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_COMPARE(f.destination->resultsView(), u"list"_s);
        QCOMPARE(f.search->state().query, u"cats compilation"_s);
        QTRY_VERIFY(test::findItem(view->rootObject(), u"results"_s));

        // The second row's details fail in the fixture. Taking it before the first row also shows
        // that a failure does not stick: the next selection still reaches "shown".
        f.destination->select(u"results"_s, 1);
        QTRY_COMPARE(f.destination->detailView(), u"failed"_s);
        QTRY_VERIFY(test::findItem(view->rootObject(), u"explore-detail-error"_s));
        shoot(*view, u"detail-failed-"_s + tone);
        f.destination->select(u"results"_s, 0);
        QTRY_COMPARE(f.destination->detailView(), u"shown"_s);
        QTRY_VERIFY(test::waitForItem(*view, u"explore-quality-video-2"_s));
        shoot(*view, u"results-detail-"_s + tone);

        // Two presses within the guard's window start one download.
        f.destination->downloadSelected();
        f.destination->downloadSelected();
        // Compares the whole list, which proves both that the second press added nothing and that
        // the address is the selected first clip's.
        QCOMPARE(f.downloads->urls, QStringList{clip(1).url});
        // Two seconds later the guard lets a download through again, so the next call brings the
        // count from 1 to 2.
        f.timers->advance(std::chrono::seconds(2));
        f.destination->download(u"results"_s, 2);
        QCOMPARE(f.downloads->urls.size(), 2);
    }

    // The third row changes the language and with it the reading direction, which the test also
    // checks.
    void channelsAreFollowedFromTheirCardsAndTheirPanel_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << u"en_US"_s << false;
        QTest::newRow("dark") << u"en_US"_s << true;
        QTest::newRow("arabic") << u"ar"_s << false;
    }
    // Follows channels in three ways: from a card with success, as one already followed, and from
    // the panel with a refusal. The fixture keeps each follow pending until answer() is called,
    // which gives the test time to look at the busy state.
    void channelsAreFollowedFromTheirCardsAndTheirPanel() {
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        // Declared before the fixture and the view, so it is destroyed after them and English
        // returns only once they are gone. It needs a name: a temporary would end with this very
        // statement.
        const Language language(*this, locale);
        // The row's name goes into the screenshot names, which keeps the three runs apart.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Used to build the expected messages in the row's own language, so the Arabic row
        // compares against Arabic and not against fixed English.
        const auto text = l10n::namedTranslationLookup();
        ViewFixture f;
        const YouTubeSearchResult road = viewChannel(u"UCroad"_s, u"Road Channel"_s,
                                                       u"https://www.youtube.com/@RoadChannel"_s,
                                                       u"Clips of the road, every day"_s);
        // Has no description and no handle in its address. The panel test below relies on the
        // missing description to see the loading text.
        const YouTubeSearchResult plain =
            viewChannel(u"UCplain"_s, u"Plain Channel"_s, u"https://www.youtube.com/channel/UCplain"_s, {});
        const YouTubeSearchResult known = viewChannel(u"UCknown"_s, u"Known Channel"_s,
                                                        u"https://www.youtube.com/@Known"_s, u"Followed before"_s);
        // Followed through its handle, in another case.
        SubscribedChannel followedBefore;
        // The stored id differs from "UCknown", so only the handle can match: "@known" against the
        // "@Known" in the result's address, which holds only if case is ignored.
        followedBefore.channelId = u"UCother"_s;
        followedBefore.channelHandle = u"@known"_s;
        f.following->list = QList<SubscribedChannel>{followedBefore};
        // A video among the channels, so the list has to build both kinds of card. The order
        // matters too: row 1, selected below, is the plain channel.
        f.searches->found = {road, plain, known, clip(1)};
        auto view = test::makeView(
            kExploreScene,
            {{u"dark"_s, dark}, {u"destination"_s, QVariant::fromValue<QObject*>(f.destination.get())}},
            QSize(1280, 800));
        QVERIFY(view);
        f.explore->switchToSearch(u"road"_s, false);
        QTRY_COMPARE(f.destination->resultsView(), u"list"_s);
        // Looks the button up at each call instead of keeping a pointer, so a card that was built
        // again in the meantime is still found.
        const auto button = [&view](const YouTubeSearchResult& result) {
            return test::findItem(view->contentItem(), u"explore-channel-follow-"_s + cardKey(result));
        };
        QVERIFY(test::waitForItem(*view, u"explore-channel-follow-"_s + cardKey(known)));
        QVERIFY(button(road)->isEnabled());
        QVERIFY(button(known)->property("followed").toBool());
        // Already followed channels cannot be followed again, so the button is a mark here and not
        // an action.
        QVERIFY(!button(known)->isEnabled());
        shoot(*view, u"channel-cards-"_s + tag);

        // While one follow runs every other channel waits; a followed one keeps its check.
        test::click(button(road));
        // The request must have been recorded by the time the click returns; it then stays open
        // until the answer further down.
        QCOMPARE(f.following->follows.size(), 1);
        QCOMPARE(f.following->follows[0].title, road.title);
        QTRY_VERIFY(!button(plain)->isEnabled());
        // Busy shows on a card that was not pressed, so it stands for any follow in progress. The
        // known channel is spared and still reports "followed".
        QVERIFY(button(plain)->property("busy").toBool());
        QVERIFY(button(known)->property("followed").toBool());
        shoot(*view, u"channel-cards-busy-"_s + tag);
        // Ends the pending follow with success, after which the road card turns to followed and
        // the plain one is free again.
        f.following->answer(true);
        QTRY_VERIFY(button(road)->property("followed").toBool());
        QVERIFY(button(plain)->isEnabled());
        // Cast to int because QCOMPARE needs both sides to be of one type.
        QCOMPARE(f.snackBar.current().kind, int(AppSnackBar::Success));
        QCOMPARE(f.snackBar.current().message, text(u"subscriptions.subscribedTo"_s, {{u"channel"_s, road.title}}));

        // The screen reads from the right in Arabic: the search field's end
        // at the window's left, back pointing right.
        const bool rightToLeft = locale == u"ar"_s;
        QQuickItem* back = test::findItem(view->contentItem(), u"explore-back"_s);
        QQuickItem* field = test::findItem(view->contentItem(), u"explore-scope-search-input"_s);
        QVERIFY(back && field);
        QCOMPARE(back->property("iconName").toString(), rightToLeft ? u"arrow_forward"_s : u"arrow_back"_s);
        // Compares the left edges in scene coordinates. In English back stands left of the field,
        // so false meets false; in Arabic the row is mirrored and true meets true. One line covers
        // both directions.
        QCOMPARE(back->mapToScene(QPointF()).x() > field->mapToScene(QPointF()).x(), rightToLeft);

        // The panel tells what the result knows until the channel's page is read.
        f.destination->select(u"results"_s, 1);
        QQuickItem* about = test::waitForItem(*view, u"explore-channel-panel-about"_s);
        QVERIFY(about);
        // Selecting the channel asks for its page exactly once, by the result's own address.
        QCOMPARE(f.pages->asked, QStringList{plain.url});
        QCOMPARE(about->property("text").toString(), text(u"common.loading"_s, {}));
        QQuickItem* panelFollow = test::findItem(view->contentItem(), u"explore-channel-panel-follow"_s);
        // Following does not wait for the page: the button already works with what the search
        // result told.
        QVERIFY(panelFollow->isEnabled());
        shoot(*view, u"channel-panel-loading-"_s + tag);
        // The title differs from the result's and the description is padded with blanks, so the
        // checks below can tell which source is shown and that the text is trimmed.
        ChannelInfo page;
        page.id = u"UCplain"_s;
        page.title = u"Plain Channel (fetched)"_s;
        page.description = u"  What the channel's page says about it.  "_s;
        page.webpageUrl = plain.url;
        f.pages->answer(page);
        QTRY_COMPARE(about->property("text").toString(), u"What the channel's page says about it."_s);
        QCOMPARE(test::findItem(view->contentItem(), u"explore-channel-panel-title"_s)->property("text").toString(),
                 page.title);
        shoot(*view, u"channel-panel-"_s + tag);

        // A follow from the panel stores what the page told; a refused one says so and may be tried again.
        test::click(panelFollow);
        QCOMPARE(f.following->follows.size(), 2);
        // The fetched title, "Plain Channel (fetched)", is stored and not the search result's
        // "Plain Channel".
        QCOMPARE(f.following->follows[1].title, page.title);
        QTRY_VERIFY(!panelFollow->isEnabled());
        // Refuses the follow. The button must come back enabled and unfollowed, or the user could
        // not try again.
        f.following->answer(false);
        QTRY_VERIFY(panelFollow->isEnabled());
        QCOMPARE(f.snackBar.current().kind, int(AppSnackBar::Error));
        QCOMPARE(f.snackBar.current().message,
                 text(u"subscriptions.failedToSubscribe"_s, {{u"channel"_s, page.title}}));
        QVERIFY(!panelFollow->property("followed").toBool());

        // A card's narrow form starts below 520 px of its own width.
        QQuickItem* card = test::findItem(view->contentItem(), u"explore-channel-"_s + cardKey(road));
        // Below 1080 px the list has the whole width: the panel goes.
        QQuickItem* panel = test::findItem(view->contentItem(), u"explore-detail-panel"_s);
        // 960 is below the 1080 px limit, so the panel must hide although the channel is still
        // selected.
        view->resize(960, 800);
        QTRY_VERIFY(!panel->isVisible());
        // The screen's list is never that narrow any more (the screen keeps
        // about 870 px): the card alone is narrowed to show its two forms.
        for (const int width : {519, 520}) {
            card->setWidth(width);
            // Tests both sides of the limit: 519 gives false and 520 gives true, so an error of
            // one pixel in the comparison would show.
            QCOMPARE(card->property("wide").toBool(), width >= 520);
            shoot(*view, u"channel-cards-%1-"_s.arg(width) + tag);
        }
    }

    // Sets one filter through its dialog, checks that the others keep their defaults, then clears
    // it. The chips and the search state are both compared, so neither can change without the
    // other.
    void theFiltersBarChoosesOneFilterAndClearsThemAll() {
        ViewFixture f;
        auto view = test::makeView(
            kExploreScene,
            {{u"dark"_s, false}, {u"destination"_s, QVariant::fromValue<QObject*>(f.destination.get())}},
            QSize(1280, 800));
        QVERIFY(view);
        // The chips are made again with each change of the filters: look them up each time.
        const auto lit = [&view](const QString& name) {
            // A chip that is not found counts as unlit, which also spares the property read a null
            // pointer.
            QQuickItem* chip = test::findItem(view->contentItem(), name);
            return chip && chip->property("checked").toBool();
        };
        const auto clearShown = [&view] {
            QQuickItem* clear = test::findItem(view->contentItem(), u"youtube-filter-clear"_s);
            return clear && clear->isVisible();
        };
        f.explore->switchToSearch(u"cats"_s, false);
        QTRY_COMPARE(f.destination->resultsView(), u"list"_s);
        QQuickItem* duration = test::waitForItem(*view, u"youtube-filter-duration"_s);
        QVERIFY(duration);
        QVERIFY(!clearShown());
        QVERIFY(!lit(u"youtube-filter-duration"_s));

        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          duration->mapToScene(QPointF(duration->width() / 2, duration->height() / 2)).toPoint());
        QObject* dialog = test::openedDialog(*view, u"youtube-filter-dialog"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), u"Duration"_s);
        QQuickItem* shortChoice = test::waitForItem(*view, u"youtube-filter-choice-1"_s);
        QVERIFY(shortChoice);
        // With no filter set, choice 0 is the one marked; choice 1, pressed below, turns out to be
        // the short duration.
        QVERIFY(lit(u"youtube-filter-choice-0"_s));
        shoot(*view, u"filter-dialog-light"_s);
        test::click(shortChoice);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        const YouTubeSearchFilters shortOnly{SearchSortBy::relevance, SearchDuration::short_,
                                             SearchUploadDate::anytime};
        // Compares the whole set of filters, so a choice that also touched the sort order or the
        // upload date would fail here.
        QCOMPARE(f.search->state().filters, shortOnly);
        QTRY_VERIFY(lit(u"youtube-filter-duration"_s));
        QVERIFY(!lit(u"youtube-filter-sort"_s));
        QTRY_VERIFY(clearShown());
        shoot(*view, u"results-filtered-light"_s);

        test::click(test::findItem(view->contentItem(), u"youtube-filter-clear"_s));
        // Clearing restores the default set as a whole and at once; only the items on the screen
        // need a moment to follow.
        QCOMPARE(f.search->state().filters, kDefaultSearchFilters);
        QTRY_VERIFY(!clearShown());
        QVERIFY(!lit(u"youtube-filter-duration"_s));
    }

    // Twelve terms are stored and the newest comes first, so chip n shows term 12 - n: chip 0 is
    // "term 12" and chip 7, the last one shown, is "term 5".
    void recentSearchesShowEightAndSearchOrGoAway() {
        ViewFixture f;
        for (int n = 1; n <= 12; ++n)
            f.recent->addSearch(u"term %1"_s.arg(n));
        // The terms arrive in the state asynchronously. Building the view only after all 12 are
        // there gives it a complete list from the start.
        QTRY_COMPARE(f.recent->state().terms.size(), 12);
        auto view = test::makeView(
            kExploreScene,
            {{u"dark"_s, true}, {u"destination"_s, QVariant::fromValue<QObject*>(f.destination.get())}},
            QSize(1280, 800));
        QVERIFY(view);
        QVERIFY(test::waitForItem(*view, u"explore-recent-7"_s));
        // Index 8 would be a ninth chip. It is checked after chip 7 has appeared, so the list is
        // known to be filled.
        QVERIFY(!test::findItem(view->contentItem(), u"explore-recent-8"_s));
        QCOMPARE(test::findItem(view->contentItem(), u"explore-recent-0"_s)->property("text").toString(),
                 u"term 12"_s);
        shoot(*view, u"recent-dark"_s);

        // The chip's own delete button removes it without searching; the ninth comes into view.
        QQuickItem* remove = test::waitForItem(*view, u"explore-recent-remove-0"_s);
        QVERIFY(remove);
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          remove->mapToScene(QPointF(remove->width() / 2, remove->height() / 2)).toPoint());
        QTRY_COMPARE(f.recent->state().terms.size(), 11);
        QVERIFY(!f.recent->state().terms.contains(u"term 12"_s));
        // A press on the delete button must not reach the chip beneath, which would start a search
        // for "term 12".
        QVERIFY(f.search->state().query.isEmpty());
        // With "term 12" gone, chip n shows term 11 - n. Chip 7 moves from "term 5" to "term 4",
        // and chip 1 is now "term 10".
        QTRY_COMPARE(test::findItem(view->contentItem(), u"explore-recent-7"_s)->property("text").toString(),
                     u"term 4"_s);

        // The chips are laid out again once the list changed: click where the new one stands.
        (void)test::waitForStillWindow(view.get(), 5, 3000);
        QQuickItem* chip = test::findItem(view->contentItem(), u"explore-recent-1"_s);
        QCOMPARE(chip->property("text").toString(), u"term 10"_s);
        // Pressed 16 px from the chip's left edge, away from its centre: here the press searches
        // for the term, while one on the delete button only removed it.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, chip->mapToScene(QPointF(16, chip->height() / 2)).toPoint());
        QTRY_COMPARE(f.destination->resultsView(), u"list"_s);
        QCOMPARE(f.search->state().query, u"term 10"_s);

        // The recent searches belong to the discovery side, so the screen has to leave the results
        // before its clear button can be pressed.
        f.explore->backToDiscovery();
        test::click(test::waitForItem(*view, u"explore-recent-clear"_s));
        QTRY_VERIFY(f.recent->state().terms.isEmpty());
        // The section stays in the scene and is only hidden, so it can still be looked up after
        // the last term is gone.
        QTRY_VERIFY(!test::findItem(view->contentItem(), u"explore-recent"_s)->isVisible());
    }

    // Opens a row's preview by a press beside its download button, then leaves it twice: to the
    // browser, which keeps it open, and by downloading, which closes it.
    void aDiscoveryRowIsPreviewedAndDownloadedFromThere() {
        ViewFixture f;
        // Without a web view profile the preview offers the desktop's browser, for the row's own address.
        f.discovery->trendingVideos[0].url += u"&list=road"_s;
        auto view = test::makeView(
            kExploreScene,
            {{u"dark"_s, false}, {u"destination"_s, QVariant::fromValue<QObject*>(f.destination.get())}},
            QSize(1280, 800));
        QVERIFY(view);
        QQuickItem* row = test::waitForItem(*view, u"explore-download-clip0000001"_s);
        QVERIFY(row);
        // The download button serves as a landmark: x = -400 in its coordinates lies 400 px left
        // of its edge, on the row itself. A press on the button would download instead of opening
        // the preview.
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          row->mapToScene(QPointF(-400, row->height() / 2)).toPoint());
        QObject* dialog = test::openedDialog(*view, u"video-preview-dialog"_s);
        QVERIFY(dialog);
        // Previewing is not selecting: the explore state must not take the video as its selection.
        QVERIFY(f.explore->state().selectedVideo == std::nullopt);
        // The dialog hands out its preview as a plain QObject; the cast gives null for any other
        // type, which the next check catches.
        auto* preview = qobject_cast<ExploreVideoPreview*>(dialog->property("preview").value<QObject*>());
        QVERIFY(preview);
        // The preview's own address lacks the "&list=road" added to the row above, while the
        // browser and the download must get the row's address with it. The addition is what lets
        // the test tell the two apart.
        QCOMPARE(preview->address().toString(), u"https://www.youtube.com/watch?v=clip0000001"_s);
        QTRY_COMPARE(preview->view(), u"unavailable"_s);
        QVERIFY(test::waitForItem(*view, u"video-preview-browser-fallback"_s));
        QCOMPARE(test::findItem(view->contentItem(), u"video-preview-title"_s)->property("text").toString(),
                 clip(1).title);
        shoot(*view, u"preview-no-web-view-light"_s);
        test::click(test::findItem(view->contentItem(), u"video-preview-open-in-browser"_s));
        QTRY_COMPARE(f.browser->opened, QList<QUrl>{QUrl(f.discovery->trendingVideos[0].url)});

        // Download closes the preview, then starts.
        QStringList order;
        // Connected only now, so the list records what the download press emits and nothing from
        // opening the dialog or the browser.
        connect(preview, &ExploreVideoPreview::closeRequested, this, [&] { order << u"closed"_s; });
        connect(preview, &ExploreVideoPreview::downloadChosen, this, [&] { order << u"download"_s; });
        test::click(test::findItem(view->contentItem(), u"video-preview-download"_s));
        // Both signals must have come before the click returns, and in this order; a plain count
        // would not show a download that starts ahead of the closing.
        QCOMPARE(order, (QStringList{u"closed"_s, u"download"_s}));
        QCOMPARE(f.downloads->urls, QStringList{f.discovery->trendingVideos[0].url});
        QTRY_VERIFY(!test::findAnywhere(*view, u"video-preview-dialog"_s));
    }

    // Light, dark and Arabic: the screen's states at the widths where its
    // layout turns; the scaled run adds "_x1.5" to the names.

    void theDetailPanelShowsWhatTheDetailsHold_data() {
        // Row is the result to select, and held keeps its details from being answered. Heights and
        // sounds are the formats the fixture offers; the last three columns name the items that
        // must show, the items that must not, and the texts the panel must contain.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<QList<double>>("sounds");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("texts");
        // 1080 stands twice on purpose. The "formats" row expects indices up to 4, none at 5, and
        // a 480p entry: 2160, 1440, 1080, 720 and 480 fill the five places only if the double is
        // merged, and 360 is left out.
        const QList<int> heights{2160, 1440, 1080, 1080, 720, 480, 360};
        QTest::newRow("loading") << 0 << true << heights << QList<double>{130}
                                 << QStringList{u"explore-detail-loading"_s}
                                 << QStringList{u"explore-detail-qualities"_s, u"explore-detail-facts"_s}
                                 << QStringList{u"Loading qualities…"_s};
        // Result 1 fails whatever formats are set, so the same heights as elsewhere show that a
        // failure hides them.
        QTest::newRow("failed") << 1 << false << heights << QList<double>{130}
                                << QStringList{u"explore-detail-error"_s}
                                << QStringList{u"explore-detail-loading"_s, u"explore-detail-facts"_s}
                                << QStringList{u"Couldn't load the available qualities."_s};
        QTest::newRow("formats") << 0 << false << heights << QList<double>{130, 64}
                                 << QStringList{u"explore-detail-facts"_s, u"explore-quality-video-4"_s,
                                                u"explore-detail-audio-heading"_s, u"explore-quality-audio-1"_s}
                                 << QStringList{u"explore-quality-video-5"_s, u"explore-detail-no-formats"_s}
                                 << QStringList{u"Available quality"_s, u"5.4 Mbps  ·  AAC  ·  30 FPS"_s,
                                                u"2160p • MP4"_s, u"H.264 • 30 FPS • 82.4 MB"_s, u"480p • MP4"_s,
                                                u"Audio only"_s, u"130k • M4A"_s, u"3.0 MB"_s};
        // Four sounds in mixed order but no fourth entry: 256, 130 and 64 are kept and 32 is
        // dropped, so the choice goes by bitrate and not by the order given.
        QTest::newRow("sound alone") << 0 << false << QList<int>{} << QList<double>{130, 64, 256, 32}
                                     << QStringList{u"explore-quality-audio-2"_s, u"explore-detail-audio-heading"_s}
                                     << QStringList{u"explore-quality-video-0"_s, u"explore-quality-audio-3"_s,
                                                    u"explore-detail-no-formats"_s}
                                     << QStringList{u"Available quality"_s, u"AAC  ·  Mar 5, 2024"_s,
                                                    u"256k • M4A"_s, u"64k • M4A"_s};
        // With both lists empty the panel says so, yet still gives the date: a lack of formats
        // does not hide the other facts.
        QTest::newRow("no formats") << 0 << false << QList<int>{} << QList<double>{}
                                    << QStringList{u"explore-detail-no-formats"_s}
                                    << QStringList{u"explore-quality-video-0"_s, u"explore-detail-audio-heading"_s}
                                    << QStringList{u"Available quality"_s, u"No downloadable formats found."_s,
                                                   u"Mar 5, 2024"_s};
    }
    void theDetailPanelShowsWhatTheDetailsHold() {
        QFETCH(int, row);
        QFETCH(bool, held);
        QFETCH(QList<int>, heights);
        QFETCH(QList<double>, sounds);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, texts);
        ViewFixture f;
        f.details->heights = heights;
        f.details->soundBitrates = sounds;
        // Made for every row, held or not, so the release at the end needs no condition.
        auto reading = std::make_unique<QObject>();
        if (held)
            f.details->hold = reading.get();
        auto view = test::makeView(
            kExploreScene,
            {{u"dark"_s, false}, {u"destination"_s, QVariant::fromValue<QObject*>(f.destination.get())}},
            QSize(1280, 800));
        QVERIFY(view);
        f.explore->switchToSearch(u"cats"_s, false);
        QTRY_COMPARE(f.destination->resultsView(), u"list"_s);
        f.destination->select(u"results"_s, row);
        // The items that must show are awaited first. Only then does the absence of the others
        // mean something, since before the details arrive they would be missing in any case.
        for (const QString& name : present)
            QVERIFY2(test::waitForItem(*view, name), qPrintable(name));
        for (const QString& name : absent)
            QVERIFY2(!test::isShown(*view, name), qPrintable(name));
        QQuickItem* panel = test::findItem(view->contentItem(), u"explore-detail-panel"_s);
        const QStringList onPanel = shownTexts(panel);
        // On failure the message lists all texts found on the panel, which tells a wrong text from
        // a missing one.
        for (const QString& text : texts)
            QVERIFY2(onPanel.contains(text), qPrintable(text + u" among "_s + onPanel.join(u" | "_s)));
        // The header, the result's own facts and the download stay whatever the details.
        QVERIFY(onPanel.contains(u"Selected"_s));
        // Rows count from 0 and clips from 1, so row 0 must show the title of clip 1.
        QVERIFY(onPanel.contains(clip(row + 1).title));
        // Holds for the failed row too: it shows "Couldn't load the available qualities." in place
        // of this wording.
        QVERIFY(!onPanel.contains(u"Video unavailable"_s));
        // Loading, failed or empty details do not block the download; the selected result is
        // enough to start it.
        QVERIFY(test::findItem(panel, u"explore-detail-download"_s)->isEnabled());
        // A held reading answers before the fixture goes, so no task is left waiting on it.
        reading->setObjectName(u"read"_s);
        QTRY_VERIFY(f.destination->detailView() != u"loading"_s);
    }

    // Every download from the panel is the selected video's, one per guard's window.
    void aQualityRowDownloadsTheSelectedVideo() {
        // Presses a quality row, then checks that the whole panel is locked until the guard's two
        // seconds are over.
        ViewFixture f;
        auto view = showFirstResultsDetails(f);
        QVERIFY(view);
        QQuickItem* quality = test::findItem(view->contentItem(), u"explore-quality-video-1"_s);
        // The selected row stands out as a selected channel card does.
        QQuickItem* first = test::findItem(view->contentItem(), cardKey(clip(1)));
        QQuickItem* second = test::findItem(view->contentItem(), cardKey(clip(2)));
        QVERIFY(first && second);
        QVERIFY(first->property("selected").toBool());
        QVERIFY(!second->property("selected").toBool());
        const auto press = [&](QQuickItem* item) { pressCentre(*view, item); };
        press(quality);
        // The quality row downloads the selected clip by its address, just as the panel's button
        // would.
        QCOMPARE(f.downloads->urls, QStringList{clip(1).url});
        QQuickItem* button = test::findItem(view->contentItem(), u"explore-detail-download"_s);
        QTRY_VERIFY(!button->isEnabled());
        QCOMPARE(button->property("text").toString(), u"Preparing…"_s);
        // While preparing neither the rows nor the button start anything.
        press(test::findItem(view->contentItem(), u"explore-quality-audio-0"_s));
        press(button);
        // Still the one download from the first press: neither the audio row nor the button added
        // another.
        QCOMPARE(f.downloads->urls.size(), 1);
        f.timers->advance(std::chrono::seconds(2));
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(button->property("text").toString(), u"Download"_s);

        // The thumbnail previews the selected video.
        press(test::findItem(view->contentItem(), u"explore-detail-thumbnail"_s));
        QVERIFY(test::openedDialog(*view, u"video-preview-dialog"_s));
    }

    // The panel's download waits while the URL field extracts the selected
    // video, in whatever form its address came, and only that video.
    void anExtractionOfTheSelectedVideoKeepsItsDownloadPreparing_data() {
        QTest::addColumn<QString>("extracted");
        QTest::addColumn<bool>("preparing");
        // The short address shares only the video's id with the selected result, so comparing the
        // two addresses as strings would not be enough to make this row pass.
        QTest::newRow("the selected video") << clip(1).url << true;
        QTest::newRow("its short address") << u"https://youtu.be/clip0000001"_s << true;
        QTest::newRow("another video") << clip(2).url << false;
    }
    // Runs an extraction by hand through its phases (request begun, extracting, answered) and
    // watches the panel's button at each of them.
    void anExtractionOfTheSelectedVideoKeepsItsDownloadPreparing() {
        QFETCH(QString, extracted);
        QFETCH(bool, preparing);
        ViewFixture f;
        auto view = showFirstResultsDetails(f);
        QVERIFY(view);
        QQuickItem* quality = test::findItem(view->contentItem(), u"explore-quality-video-0"_s);
        QQuickItem* button = test::findItem(view->contentItem(), u"explore-detail-download"_s);

        auto extracting = std::make_unique<QObject>();
        // Keeps the extraction open until this object gets a name further down, so the extracting
        // state lasts as long as the checks need it.
        f.extractionHold = extracting.get();
        QVERIFY(f.extraction->tryBeginRequest(extracted, std::nullopt, std::nullopt));
        // Resolving the address is not yet its extraction.
        QVERIFY(button->isEnabled());
        // Started without being awaited: it cannot finish while held, and the test itself has to
        // go on and release it.
        detach(f.extraction->startExtraction(ExtractionRequest{extracted}), f.extraction.get());
        QTRY_VERIFY(f.extraction->state().isExtracting);
        QTRY_COMPARE(button->isEnabled(), !preparing);
        QCOMPARE(button->property("text").toString(), preparing ? u"Preparing…"_s : u"Download"_s);
        pressCentre(*view, quality);
        f.destination->downloadSelected();
        // Two attempts were made. For the selected video both are refused, giving 0; for another
        // video the quality press starts one and the guard swallows the second, giving 1.
        QCOMPARE(f.downloads->urls.size(), preparing ? 0 : 1);

        extracting->setObjectName(u"answered"_s);
        QTRY_VERIFY(!f.extraction->state().isExtracting);
        // For another video the press above started the guard, so time has to move on before the
        // button can be expected to work again.
        f.timers->advance(std::chrono::seconds(2));
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(button->property("text").toString(), u"Download"_s);
        pressCentre(*view, button);
        // This QStringList constructor repeats one value: 1 copy of the clip's address when the
        // earlier presses were refused, 2 when one of them had gone through.
        QCOMPARE(f.downloads->urls, QStringList(preparing ? 1 : 2, clip(1).url));
    }

    void shots_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << u"en_US"_s << false;
        QTest::newRow("dark") << u"en_US"_s << true;
        QTest::newRow("arabic") << u"ar"_s << false;
    }
    // Takes the screen through its states in one long run, with the layout limits checked on the
    // way. States follow from one another: holds are cleared once used, and the fixture's formats
    // are emptied step by step, so blocks cannot be reordered freely.
    void shots() {
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        const Language language(*this, locale);
        ViewFixture f;
        auto view = test::makeView(
            kExploreScene,
            {{u"dark"_s, dark}, {u"destination"_s, QVariant::fromValue<QObject*>(f.destination.get())}},
            QSize(1280, 800));
        QVERIFY(view);
        const QString suffix = test::shotSuffix(*view);
        const auto shot = [&](const QString& name) { shoot(*view, name + u"-"_s + suffix); };
        // A resize reaches the scene with a delay, so geometry is read only after the root has the
        // new width. A failed compare leaves this lambda alone, and the test goes on.
        const auto widen = [&](int width) {
            view->resize(width, 800);
            QTRY_COMPARE(int(view->rootObject()->width()), width);
        };
        QTRY_COMPARE(f.destination->discoveryView(), u"list"_s);
        QTRY_VERIFY(test::findItem(view->rootObject(), u"explore-download-clip0000006"_s));
        // The bar's inner width turns at 820 px: below it the search
        // button stands on a row of its own, across the field's width.
        QQuickItem* bar = test::findItem(view->rootObject(), u"explore-command-bar"_s);
        QQuickItem* submit = test::findItem(view->rootObject(), u"explore-search-submit"_s);
        QVERIFY(bar && submit);
        widen(852);
        // The bar is 32 px narrower than the window, so 852 gives exactly 820, the last width with
        // the button beside the field, and 851 gives 819.
        QCOMPARE(bar->width(), 820.0);
        QVERIFY(submit->y() < 12 && submit->width() < bar->width() / 2);
        shot(u"command-bar-820"_s);
        widen(851);
        // More than 40 px down and as wide as the bar: the button has moved to its own row beneath
        // the field.
        QVERIFY(submit->y() > 40);
        QCOMPARE(submit->width(), bar->width());
        shot(u"command-bar-819"_s);
        widen(1280);

        f.destination->preview(u"trending"_s, 0, view->rootObject());
        QVERIFY(test::openedDialog(*view, u"video-preview-dialog"_s));
        QVERIFY(test::waitForItem(*view, u"video-preview-browser-fallback"_s));
        shot(u"preview"_s);
        test::click(test::findItem(view->contentItem(), u"video-preview-close"_s));
        // The dialog must be gone before the typing below, which needs the search field to have
        // the keys.
        QTRY_VERIFY(!test::findAnywhere(*view, u"video-preview-dialog"_s));

        QQuickItem* field = test::findItem(view->rootObject(), u"explore-scope-search-input"_s);
        QVERIFY(field);
        field->forceActiveFocus();
        for (const char letter : {'c', 'a', 't', 's'})
            QTest::keyClick(view.get(), letter);
        f.timers->advance(std::chrono::milliseconds(300));
        QTRY_VERIFY(test::findAnywhere(*view, u"explore-suggestion-1"_s));
        shot(u"overlay"_s);

        // The skeleton while the search runs, then its results.
        auto searching = std::make_unique<QObject>();
        // Set before Return is pressed; otherwise the search could be answered before the skeleton
        // is seen.
        f.searches->hold = searching.get();
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_COMPARE(f.destination->resultsView(), u"loading"_s);
        QQuickItem* skeleton = test::waitForItem(*view, u"explore-skeleton-results"_s);
        QVERIFY(skeleton);
        // In the rows' place, below the count strip.
        QTRY_VERIFY(skeleton->height() > 500);
        // No count while the first page loads; its line stays.
        QQuickItem* count = test::findItem(test::findItem(view->rootObject(), u"results"_s), u"explore-list-title"_s);
        QTRY_COMPARE(count->opacity(), 0.0);
        // The count is made transparent rather than hidden, so it keeps its height and the rows do
        // not jump when it appears.
        QVERIFY(count->height() > 0);
        shot(u"skeleton"_s);
        searching->setObjectName(u"answered"_s);
        // Cleared after the release, so the failing search at the end is not held by this object.
        f.searches->hold = nullptr;
        QTRY_COMPARE(f.destination->resultsView(), u"list"_s);
        QTRY_COMPARE(count->opacity(), 1.0);

        // The detail panel loading, shown beside the results at both sides
        // of 1080 px, failed, and with no quality to offer.
        auto reading = std::make_unique<QObject>();
        f.details->hold = reading.get();
        f.destination->select(u"results"_s, 0);
        QVERIFY(test::waitForItem(*view, u"explore-detail-loading"_s));
        shot(u"detail-loading"_s);
        reading->setObjectName(u"answered"_s);
        // Later selections must be answered without a release of their own.
        f.details->hold = nullptr;
        QVERIFY(test::waitForItem(*view, u"explore-quality-video-0"_s));
        shot(u"detail-formats"_s);
        // The thumbnail decodes at 640 x 360 whatever the pane's width.
        QQuickItem* thumbnail = test::findItem(view->contentItem(), u"explore-detail-thumbnail"_s);
        QCOMPARE(test::findItem(thumbnail, u"cached-image-surface"_s)->property("decodeSize").toSize(),
                 QSize(640, 360));
        // From 1080 px the list keeps 65 parts and the pane 35, 12 px apart;
        // below it the pane goes.
        QQuickItem* panel = test::findItem(view->contentItem(), u"explore-detail-panel"_s);
        QQuickItem* results = test::findItem(view->rootObject(), u"results"_s);
        for (const int width : {1080, 1440}) {
            widen(width);
            // Whole-number division rounds the pane down and the list takes the rest. At 1080:
            // 1068 * 35 / 100 = 373 and 1080 - 12 - 373 = 695. At 1440: 499 and 929.
            const int pane = (width - 12) * 35 / 100;
            QTRY_COMPARE(int(panel->width()), pane);
            QVERIFY(panel->isVisible());
            QCOMPARE(int(results->width()), width - 12 - pane);
            shot(u"results-%1"_s.arg(width));
        }
        // One pixel below the limit the pane and its gap are both gone, so the list must have the
        // full 1079.
        widen(1079);
        QTRY_VERIFY(!panel->isVisible());
        QTRY_COMPARE(int(results->width()), 1079);
        shot(u"results-1079"_s);
        widen(1280);
        f.destination->select(u"results"_s, 1);
        QVERIFY(test::waitForItem(*view, u"explore-detail-error"_s));
        shot(u"detail-failed"_s);
        // From here the details offer sound only. Another row is selected so that they are read
        // again with the emptied heights.
        f.details->heights.clear();
        f.destination->select(u"results"_s, 2);
        QVERIFY(test::waitForItem(*view, u"explore-quality-audio-1"_s));
        shot(u"detail-audio-only"_s);
        f.details->soundBitrates.clear();
        // Row 0 showed qualities earlier and must now show none, so its details have to be read
        // anew with each selection.
        f.destination->select(u"results"_s, 0);
        QVERIFY(test::waitForItem(*view, u"explore-detail-no-formats"_s));
        shot(u"detail-empty"_s);
        f.destination->clearSelection();

        // A search that fails shows its error box.
        f.searches->failure = u"Search failed: yt-dlp binary not found"_s;
        field->forceActiveFocus();
        QTest::keyClick(view.get(), 'x');
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_COMPARE(f.destination->resultsView(), u"error"_s);
        QCOMPARE(f.destination->resultsError(), u"Search failed: yt-dlp binary not found"_s);
        shot(u"error-box"_s);
    }

    void aPreviewedPageStaysOnYouTube_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("followed");
        QTest::newRow("the watch page") << u"https://www.youtube.com/watch?v=clip0000001"_s << true << true;
        // Any host under youtube.com is followed, not just the "www" one.
        QTest::newRow("a sign-in page of the site") << u"https://accounts.youtube.com/x"_s << true << true;
        // Only the main frame is bound to the site; embedded frames may load from elsewhere.
        QTest::newRow("a frame elsewhere") << u"https://ads.example.org/frame"_s << false << true;
        QTest::newRow("another site") << u"https://example.org/"_s << true << false;
        // The name ends in "youtube.com" without being part of that domain, so a plain comparison
        // of endings would wrongly accept it.
        QTest::newRow("a look-alike host") << u"https://notyoutube.com/"_s << true << false;
    }
    void aPreviewedPageStaysOnYouTube() {
        QFETCH(QString, target);
        QFETCH(bool, mainFrame);
        QFETCH(bool, followed);
        // Shared with the preview, so the test can still read what was opened through its own
        // pointer.
        auto browser = std::make_shared<RecordingBrowser>();
        // Needs neither fixture nor scene: the decision is asked of the preview object directly.
        ExploreVideoPreview preview(clip(1), nullptr, browser);
        QCOMPARE(preview.navigationRequestDecision(QUrl(target), mainFrame), followed);
        // What the preview does not follow opens in the desktop's browser.
        QTRY_COMPARE(browser->opened.size(), followed ? 0 : 1);
    }

    void aBrandWithFollowingAloneShowsItsFieldOverTheWorkspace_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << u"en_US"_s << false;
        QTest::newRow("dark") << u"en_US"_s << true;
        QTest::newRow("arabic") << u"ar"_s << false;
    }
    // Checks a brand in which the Explore part is left out: the same search field then filters the
    // followed channels' workspace, and none of Explore's requests may start.
    void aBrandWithFollowingAloneShowsItsFieldOverTheWorkspace() {
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        const Language language(*this, locale);
        ViewFixture f;
        // Set before the scene is built, since the check that trending was never asked for covers
        // the first load as well.
        f.brand = {false, true};
        auto view = test::makeView(kExploreScene,
                                   {{u"dark"_s, dark},
                                    {u"destination"_s, QVariant::fromValue<QObject*>(f.destination.get())},
                                    {u"section"_s, 1}},
                                   QSize(1280, 800));
        QVERIFY(view);
        auto* state = qobject_cast<ExploreScreenState*>(
            test::findItem(view->rootObject(), u"explore-screen"_s)->property("state").value<QObject*>());
        QVERIFY(state);
        QVERIFY(test::waitForItem(*view, u"subscriptions"_s));
        QQuickItem* field = test::findItem(view->rootObject(), u"explore-scope-search-input"_s);
        QCOMPARE(field->property("label").toString(),
                 l10n::namedTranslationLookup()(u"followingWorkspace.searchVideos"_s, {}));
        // An item that was never created and one that is hidden both count as not shown, so the
        // checks do not depend on how the screen leaves it out.
        const auto shown = [&view](const QString& name) {
            QQuickItem* item = test::findItem(view->rootObject(), name);
            return item && item->isVisible();
        };
        QVERIFY(shown(u"explore-search-submit"_s));
        QVERIFY(!shown(u"explore-tab-subscriptions"_s));
        QVERIFY(!shown(u"explore-tab-explore"_s));
        QVERIFY(!shown(u"explore-back"_s));
        // Nothing of Explore is asked for: its trending list would run yt-dlp for no one.
        QCOMPARE(f.discovery->trendingAsked, 0);

        // The field filters the workspace: no suggestions, no YouTube search, no recent search.
        field->forceActiveFocus();
        for (const char letter : {'c', 'a', 't', 's'})
            QTest::keyClick(view.get(), letter);
        // The same 300 ms that bring up suggestions in Explore must here lead to the workspace's
        // filter and to no suggestion.
        f.timers->advance(std::chrono::milliseconds(300));
        QTRY_COMPARE(state->followingQuery(), u"cats"_s);
        QTest::keyClick(view.get(), Qt::Key_Return);
        // Return only gives up the field's focus; the checks below make sure that it did not
        // search as well.
        QVERIFY(!field->hasActiveFocus());
        QVERIFY(!state->overlayShown());
        QVERIFY(!test::findAnywhere(*view, u"explore-suggestion-0"_s));
        QVERIFY(f.search->state().query.isEmpty());
        QVERIFY(f.recent->state().terms.isEmpty());
        QCOMPARE(state->contentId(), u"subscriptions"_s);
        shoot(*view, u"following-alone-"_s + QString::fromLatin1(QTest::currentDataTag()));
    }

    void onlyWebPagesGoToTheDownloader_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("started");
        QTest::newRow("https") << clip(1).url << true;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        // An https scheme without a host is refused too, so looking at the scheme alone would not
        // be enough.
        QTest::newRow("no host") << u"https:"_s << false;
    }
    void onlyWebPagesGoToTheDownloader() {
        QFETCH(QString, url);
        QFETCH(bool, started);
        ViewFixture f;
        // A valid result with only its address changed, so nothing but the address can decide the
        // outcome.
        YouTubeSearchResult result = clip(1);
        result.url = url;
        f.discovery->trendingVideos = {result};
        // Loads the list by hand, because no view is built here; the result has to be in place
        // before this call.
        f.destination->loadDiscovery();
        QTRY_COMPARE(f.destination->discoveryView(), u"list"_s);
        f.destination->download(u"trending"_s, 0);
        QCOMPARE(f.downloads->urls.size(), started ? 1 : 0);
    }
};

// The class is declared in a source file, so its Q_OBJECT code comes from the .moc include that
// follows; without it the meta-object functions would be undefined when linking.
KORVEL_TEST_CLASS(ExploreScreenViewTest);
#include "tst_explore_screen_view.moc"
