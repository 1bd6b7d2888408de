/*
 * Checks how a browsed source and the entries selected from it become one acceptance: which input
 * is refused and with what code, and what the accepted items keep. The helpers make valid data,
 * which a test then spoils or varies in a few places before it calls build. Refusals arrive as
 * exceptions and are turned into codes, so that one table can compare them. One overload of build
 * takes a ready input with its organization and default preset; the other takes a submission and
 * works those out itself. Functions ending in _data fill the rows that Qt Test feeds to the test
 * of the same name.
 */
#include "features/executions/domain/source_execution_acceptance_factory.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// Valid as it stands, so a refusal in a test comes from what that test changed. The id is also
// built into the URL and the title, which keeps entries with different ids apart in those fields
// too.
SourceSelectedEntry youtubeEntry(const QString& id, int browsePosition = 1)
{
    SourceSelectedEntry entry;
    entry.key = {VideoPlatform::youtube, id};
    entry.url = QStringLiteral("https://www.youtube.com/watch?v=") + id;
    entry.canonicalUrl = entry.url;
    entry.position = browsePosition;
    entry.title = QStringLiteral("Title ") + id;
    entry.stableIdentity = true;
    return entry;
}

// The total of 140 is far above the size of the selections used here, so a reported total of 140
// can only come from this field and not from counting entries. The title and the publisher name
// differ for the same reason: a test can tell which of them was used.
SourceBrowseResult channel()
{
    SourceBrowseResult result;
    result.platform = VideoPlatform::youtube;
    result.kind = SourceKind::channel;
    result.sourceUrl = QStringLiteral("https://www.youtube.com/@maker/videos");
    result.canonicalId = QStringLiteral("UC123");
    result.canonicalUrl = QStringLiteral("https://www.youtube.com/channel/UC123");
    result.title = QStringLiteral("Maker");
    result.thumbnail = QStringLiteral("https://example.com/avatar.jpg");
    result.publisher = SourcePublisher{QStringLiteral("Maker Inc")};
    result.totalCount = 140;
    return result;
}

// Both arguments are taken by value and moved in, so a caller can go on comparing against its own
// entries after the call.
SourceExecutionAcceptanceFactory::Input input(QList<SourceSelectedEntry> selection,
                                              SourceBrowseResult source = channel())
{
    SourceExecutionAcceptanceFactory::Input in;
    in.defaultPresetJson = QStringLiteral("{\"id\":\"p1\"}");
    in.executionId = QStringLiteral("exec-1");
    in.organization.destinationPath = QStringLiteral("/media/videos");
    in.selection = std::move(selection);
    in.source = std::move(source);
    in.submissionId = QStringLiteral("sub-1");
    return in;
}

// Returns the code of the refusal, or a null string when build accepts the input. No row expects
// an empty code, so an input that is accepted by mistake fails the comparison. Exceptions of other
// types are not caught here and fail the test by themselves.
QString refusalOf(const SourceExecutionAcceptanceFactory::Input& in)
{
    try {
        SourceExecutionAcceptanceFactory::build(in);
    } catch (const SourceExecutionAcceptanceDraftException& refusal) {
        // The message has to be the prefix followed by the code, as in
        // source_execution_acceptance_draft:empty_selection. On a mismatch the returned text
        // equals no expected code, so each refusal row checks the message along with the code.
        if (QString::fromUtf8(refusal.what()) != QStringLiteral("source_execution_acceptance_draft:") + refusal.code())
            return QStringLiteral("unprefixed message");
        return refusal.code();
    }
    return QString();
}

} // namespace

class SourceExecutionAcceptanceFactoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The kind column replaces the kind of the channel() source, so a row can spoil either the
    // source or the selection.
    void refusals_data()
    {
        QTest::addColumn<QList<SourceSelectedEntry>>("selection");
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QString>("code");

        QTest::newRow("nothing selected") << QList<SourceSelectedEntry>{} << SourceKind::channel
                                          << QStringLiteral("empty_selection");
        // The entry is valid, which leaves the unknown kind as the only cause of the refusal.
        QTest::newRow("unknown source") << QList{youtubeEntry(QStringLiteral("a"))} << SourceKind::unknown
                                        << QStringLiteral("unknown_source_kind");
        // Three spaces rather than an empty id: the id counts as missing when nothing but white
        // space is in it. The valid entry in front shows that one bad entry refuses the whole
        // selection.
        SourceSelectedEntry blankId = youtubeEntry(QStringLiteral("   "));
        QTest::newRow("blank media id") << QList{youtubeEntry(QStringLiteral("a")), blankId} << SourceKind::channel
                                        << QStringLiteral("invalid_selected_media_identity");
        SourceSelectedEntry blankUrl = youtubeEntry(QStringLiteral("b"));
        // The canonical URL was copied from the URL earlier and is still good, so this also shows
        // that it does not stand in for a blank URL.
        blankUrl.url = QStringLiteral(" ");
        QTest::newRow("blank url") << QList{blankUrl} << SourceKind::channel
                                   << QStringLiteral("invalid_selected_media_identity");
        SourceSelectedEntry restricted = youtubeEntry(QStringLiteral("c"));
        // The padding and the capitals must not hide the value: it is recognised as needs_auth
        // although the raw text differs from that.
        restricted.rawAvailability = QStringLiteral("  Needs_Auth ");
        QTest::newRow("restricted in mixed case") << QList{restricted} << SourceKind::channel
                                                  << QStringLiteral("selected_media_unavailable");
        // Either entry would be refused alone, each with its own code. The code reported is that
        // of the entry that comes first in the selection.
        QTest::newRow("first failing entry decides")
            << QList{restricted, blankId} << SourceKind::channel << QStringLiteral("selected_media_unavailable");
        // The id is not blank, so this entry passes the identity check. It is refused because an
        // upcoming stream has to be watched, and a watch needs a stable media id; an entry that is
        // not live is accepted without one.
        SourceSelectedEntry upcomingByUrl = youtubeEntry(QStringLiteral("url:https://example.com/live"));
        upcomingByUrl.liveStatus = QStringLiteral("is_upcoming");
        upcomingByUrl.stableIdentity = false;
        QTest::newRow("upcoming without media id") << QList{upcomingByUrl} << SourceKind::singleMedia
                                                   << QStringLiteral("live_watch_requires_stable_media_identity");
        // Every entry is checked before any item is made.
        QTest::newRow("identity checks come before live checks")
            << QList{upcomingByUrl, blankId} << SourceKind::singleMedia
            << QStringLiteral("invalid_selected_media_identity");
    }
    void refusals()
    {
        QFETCH(QList<SourceSelectedEntry>, selection);
        QFETCH(SourceKind, kind);
        QFETCH(QString, code);
        SourceBrowseResult source = channel();
        // Only the kind changes; the platform, the ids and the URLs stay those of channel().
        source.kind = kind;
        QCOMPARE(refusalOf(input(selection, source)), code);
    }

    // The status column is what the entry carries and storedStatus is what the item must hold, so
    // a row covers the clean-up of the text as well as the trigger chosen from it.
    void liveStatusDecidesTrigger_data()
    {
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<bool>("stableIdentity");
        QTest::addColumn<std::optional<QString>>("storedStatus");
        QTest::addColumn<SourceExecutionTriggerKind>("trigger");

        using Trigger = SourceExecutionTriggerKind;
        // POST_LIVE is stored as post_live, and the capitals do not keep it from choosing the live
        // watch.
        QTest::newRow("post live in capitals") << std::optional<QString>(QStringLiteral("POST_LIVE")) << true
                                               << std::optional<QString>(QStringLiteral("post_live")) << Trigger::liveWatch;
        QTest::newRow("upcoming") << std::optional<QString>(QStringLiteral("is_upcoming")) << true
                                  << std::optional<QString>(QStringLiteral("is_upcoming")) << Trigger::liveWatch;
        QTest::newRow("live now downloads at once") << std::optional<QString>(QStringLiteral("is_live")) << true
                                                    << std::optional<QString>(QStringLiteral("is_live"))
                                                    << Trigger::immediate;
        // The missing stable identity would refuse an upcoming entry. Here the trigger is
        // immediate, so the entry goes through.
        QTest::newRow("not live needs no media id") << std::optional<QString>(QStringLiteral("not_live")) << false
                                                    << std::optional<QString>(QStringLiteral("not_live"))
                                                    << Trigger::immediate;
        // An optional that holds an empty string goes in and an optional without a value comes
        // out, so readers of an item have a single form of "no status" to handle.
        QTest::newRow("empty status is none") << std::optional<QString>(QString()) << true
                                              << std::optional<QString>() << Trigger::immediate;
        QTest::newRow("no status") << std::optional<QString>() << true << std::optional<QString>()
                                   << Trigger::immediate;
    }
    void liveStatusDecidesTrigger()
    {
        QFETCH(std::optional<QString>, status);
        QFETCH(bool, stableIdentity);
        QFETCH(std::optional<QString>, storedStatus);
        QFETCH(SourceExecutionTriggerKind, trigger);
        SourceSelectedEntry live = youtubeEntry(QStringLiteral("live"));
        live.liveStatus = status;
        live.stableIdentity = stableIdentity;
        // The varied entry sits behind a plain one, so the checks below can tell what is decided
        // for each item from what is decided for the whole acceptance.
        const SourceExecutionAcceptance acceptance =
            SourceExecutionAcceptanceFactory::build(input({youtubeEntry(QStringLiteral("a")), live}));
        const SourceExecutionAcceptedItem& item = acceptance.items.at(1);
        QCOMPARE(item.liveStatus, storedStatus);
        QVERIFY(item.triggerKind == trigger);
        // The live watch of the second item must not spread to the first.
        QVERIFY(acceptance.items.at(0).triggerKind == SourceExecutionTriggerKind::immediate);
        // The action covers the whole acceptance: one item to watch among two is enough for
        // watch_live, and run is left for a selection with none.
        QCOMPARE(wireValue(acceptance.requestedAction),
                 trigger == SourceExecutionTriggerKind::liveWatch ? QStringLiteral("watch_live") : QStringLiteral("run"));
    }

    // The browse positions are 9, 5, 40 and 12 in selection order. Sorting by them would put b
    // before a, so the expected order a, b, c with positions 0, 1, 2 can only come from the order
    // of the selection, with the repeated a left out and no gap in the numbering.
    void freezesSourceAndSelectionInSelectionOrder()
    {
        SourceSelectedEntry first = youtubeEntry(QStringLiteral("a"), 9);
        first.publisherName = QStringLiteral("Maker");
        // The null texts here and in the second entry mean "not known" and must come out as
        // optionals without a value, not as empty strings.
        first.thumbnail = QString();
        // This entry has no live status, yet its release time is still carried over as the
        // scheduled start.
        first.releaseTimestamp = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        SourceSelectedEntry second = youtubeEntry(QStringLiteral("b"), 5);
        second.title = QString();
        second.canonicalUrl = QString();
        second.publisherName = QString();
        SourceSelectedEntry third = youtubeEntry(QStringLiteral("c"), 12);
        // A repeat is told by platform and id alone; the other position does not make it a new
        // entry.
        SourceSelectedEntry repeated = youtubeEntry(QStringLiteral("a"), 40);
        SourceExecutionAcceptanceFactory::Input in = input({first, second, repeated, third});
        in.batchSubmissionId = QStringLiteral("batch-1");
        // Presets are found by the whole key. The tiktok preset must not reach the youtube entry
        // with the same id a, and the one for zz belongs to nothing selected; both are passed over
        // without a refusal.
        in.requestedPresetByItem = {{SourceSelectionKey{VideoPlatform::youtube, QStringLiteral("c")}, QStringLiteral("{}")},
                                    {SourceSelectionKey{VideoPlatform::tiktok, QStringLiteral("a")},
                                     QStringLiteral("{\"other\":1}")},
                                    {SourceSelectionKey{VideoPlatform::youtube, QStringLiteral("zz")},
                                     QStringLiteral("{\"unused\":1}")}};
        const SourceExecutionAcceptance acceptance = SourceExecutionAcceptanceFactory::build(in);

        QCOMPARE(acceptance.executionId, QStringLiteral("exec-1"));
        QCOMPARE(acceptance.submissionId, QStringLiteral("sub-1"));
        QCOMPARE(acceptance.batchSubmissionId, std::optional<QString>(QStringLiteral("batch-1")));
        QVERIFY(acceptance.sourceKind == SourceKind::channel);
        QVERIFY(acceptance.sourcePlatform == VideoPlatform::youtube);
        QCOMPARE(acceptance.canonicalSourceId, std::optional<QString>(QStringLiteral("UC123")));
        QCOMPARE(acceptance.sourceUrl, QStringLiteral("https://www.youtube.com/@maker/videos"));
        QCOMPARE(acceptance.canonicalSourceUrl, std::optional<QString>(QStringLiteral("https://www.youtube.com/channel/UC123")));
        QCOMPARE(acceptance.title, QStringLiteral("Maker"));
        QCOMPARE(acceptance.thumbnail, std::optional<QString>(QStringLiteral("https://example.com/avatar.jpg")));
        // The uploader is the publisher's name, Maker Inc, and not the title, Maker.
        QCOMPARE(acceptance.uploader, std::optional<QString>(QStringLiteral("Maker Inc")));
        QCOMPARE(acceptance.reportedTotal, std::optional<int>(140));
        QCOMPARE(acceptance.defaultPresetJson, in.defaultPresetJson);
        QCOMPARE(acceptance.organization, in.organization);
        QVERIFY(acceptance.historyProjection() == SourceExecutionHistoryProjection::group);

        // Four entries went in and one was a repeat.
        QCOMPARE(acceptance.items.size(), 3);
        QStringList ids;
        QList<int> positions;
        for (const SourceExecutionAcceptedItem& item : acceptance.items) {
            ids << item.canonicalMediaId;
            positions << item.position;
        }
        QCOMPARE(ids, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(positions, (QList<int>{0, 1, 2}));
        const SourceExecutionAcceptedItem& a = acceptance.items.at(0);
        // The repeated entry sets no publisher name, so finding Maker here shows that the first of
        // the two was kept.
        QCOMPARE(a.author, std::optional<QString>(QStringLiteral("Maker")));
        QCOMPARE(a.thumbnail, std::optional<QString>());
        QCOMPARE(a.scheduledStartAt, first.releaseTimestamp);
        // An item without a preset of its own stays without one; the default is held once, on the
        // acceptance, and not copied into the items.
        QCOMPARE(a.requestedPresetJson, std::optional<QString>());
        const SourceExecutionAcceptedItem& b = acceptance.items.at(1);
        QCOMPARE(b.title, std::optional<QString>());
        QCOMPARE(b.author, std::optional<QString>());
        // A missing canonical URL stays missing and is not filled in from the plain URL, which the
        // next check finds unchanged.
        QCOMPARE(b.canonicalUrl, std::optional<QString>());
        QCOMPARE(b.url, second.url);
        QCOMPARE(acceptance.items.at(2).requestedPresetJson, std::optional<QString>(QStringLiteral("{}")));
    }

    // The last two columns are the names expected in the organization. The names asked for are the
    // same in each row, a blank folder name and a padded " Mix ", so the differences come from the
    // two switches, the platform and the kind.
    void aSubmissionAsksOnlyForTheOrganizationItWants_data()
    {
        QTest::addColumn<bool>("createFolder");
        QTest::addColumn<bool>("createPlayerPlaylist");
        QTest::addColumn<VideoPlatform>("platform");
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<std::optional<QString>>("collection");
        QTest::addColumn<std::optional<QString>>("playerPlaylist");
        const std::optional<QString> none;
        QTest::newRow("neither") << false << false << VideoPlatform::youtube << SourceKind::channel << none << none;
        // A blank folder name falls back to the title of the source, Maker.
        QTest::newRow("folder only, blank name") << true << false << VideoPlatform::youtube << SourceKind::channel
                                                 << std::optional<QString>(QStringLiteral("Maker")) << none;
        // The name is trimmed from " Mix " to Mix. With the folder switch off there is no
        // collection name, not even the fallback.
        QTest::newRow("player playlist only") << false << true << VideoPlatform::youtube << SourceKind::fixedCollection
                                              << none << std::optional<QString>(QStringLiteral("Mix"));
        // The request is dropped rather than refused: the acceptance is still built, only without
        // a playlist name.
        QTest::newRow("an Instagram creator gets no player playlist")
            << false << true << VideoPlatform::instagram << SourceKind::author << none << none;
    }
    // The submission's own options and the names it asks for; the
    // destination is taken as given.
    void aSubmissionAsksOnlyForTheOrganizationItWants()
    {
        QFETCH(bool, createFolder);
        QFETCH(bool, createPlayerPlaylist);
        QFETCH(VideoPlatform, platform);
        QFETCH(SourceKind, kind);
        QFETCH(std::optional<QString>, collection);
        QFETCH(std::optional<QString>, playerPlaylist);
        SourceExecutionAcceptanceFactory::SubmissionInput in;
        in.submission.result = channel();
        in.submission.result.platform = platform;
        in.submission.result.kind = kind;
        // The same media twice, at different positions. This overload drops repeats too, hence the
        // single item at the end.
        in.submission.selection = {youtubeEntry(QStringLiteral("a")), youtubeEntry(QStringLiteral("a"), 3)};
        in.submission.createFolder = createFolder;
        in.submission.folderName = QStringLiteral("  ");
        in.submission.createPlayerPlaylist = createPlayerPlaylist;
        in.submission.playerPlaylistName = QStringLiteral(" Mix ");
        in.destinationPath = QStringLiteral("/media/videos");
        in.executionId = QStringLiteral("exec-1");
        in.submissionId = QStringLiteral("sub-1");

        const SourceExecutionAcceptance acceptance = SourceExecutionAcceptanceFactory::build(in);
        QCOMPARE(acceptance.organization.destinationPath, in.destinationPath);
        QCOMPARE(acceptance.organization.requestedCollectionName, collection);
        QCOMPARE(acceptance.organization.requestedPlayerPlaylistName, playerPlaylist);
        // This overload is given no default preset; it takes the submission's download options in
        // their JSON form.
        QCOMPARE(acceptance.defaultPresetJson, in.submission.downloadOptionsJson());
        QCOMPARE(acceptance.executionId, in.executionId);
        QCOMPARE(acceptance.submissionId, in.submissionId);
        QCOMPARE(acceptance.batchSubmissionId, std::optional<QString>());
        QCOMPARE(acceptance.items.size(), 1);
    }

    // The projection follows the number of items: one shows as an item, while three, in the test
    // above, show as a group.
    void oneItemShowsAsAnItem()
    {
        const SourceExecutionAcceptance single =
            SourceExecutionAcceptanceFactory::build(input({youtubeEntry(QStringLiteral("a"))}));
        QVERIFY(single.historyProjection() == SourceExecutionHistoryProjection::item);
        QCOMPARE(toString(single.historyProjection()), QStringLiteral("item"));
        QVERIFY(sourceExecutionHistoryProjectionFromString(QStringLiteral("item"))
                == SourceExecutionHistoryProjection::item);
        // Reading is exact about case, and a text it does not know becomes a group instead of an
        // error.
        QVERIFY(sourceExecutionHistoryProjectionFromString(QStringLiteral("Item"))
                == SourceExecutionHistoryProjection::group);
        // An acceptance without items counts as a group as well, so "item" means exactly one.
        QVERIFY(SourceExecutionAcceptance{}.historyProjection() == SourceExecutionHistoryProjection::group);
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included below it;
// without that include the meta-object is missing at link time.
KORVEL_TEST_CLASS(SourceExecutionAcceptanceFactoryTest);
#include "tst_source_execution_acceptance_factory.moc"
