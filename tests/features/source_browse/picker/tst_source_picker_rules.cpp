/*
 * Feeds SourcePickerRules small hand-built entries, selections and pages and compares the returned
 * keys, labels and URLs with exact values. Labels are mostly expected as translation keys, because
 * PickerKeyText is passed as the text source and any arguments show up in parentheses after the
 * key. Table-driven tests pair a _data slot that fills rows with the slot of the same name, which
 * Qt Test runs once per row. Two builders supply the entries, and fields they leave unset keep
 * their defaults, which some expectations depend on. The tests share no state, but within
 * rowLabels and sourceFacts the steps build on one another.
 */
#include "picker_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The id doubles as the title and the platform is fixed, so two entries built from the same id
// have equal keys. A test that must tell them apart has to overwrite the title.
SourceSelectedEntry rulesEntry(const QString& id, const std::optional<QString>& liveStatus = std::nullopt)
{
    SourceSelectedEntry entry;
    entry.key = SourceSelectionKey{VideoPlatform::youtube, id};
    entry.title = id;
    entry.liveStatus = liveStatus;
    return entry;
}

// The platform and kind are left at their defaults, and the id is fixed to "v"; the childKey
// expectation in rowLabels contains both the default platform and this id.
SourceBrowseEntry rulesMedia(const std::optional<QString>& liveStatus, std::optional<QDateTime> release,
                             std::optional<QDateTime> upload)
{
    SourceBrowseEntry entry;
    entry.canonicalId = u"v"_s;
    entry.liveStatus = liveStatus;
    entry.releaseTimestamp = release;
    entry.uploadDate = upload;
    return entry;
}

} // namespace

// Qt Test stores column values through the meta-type system, so this type must be declared before
// streamStatuses_data uses it as a column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

class SourcePickerRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titles_data()
    {
        // The enums travel as plain int, which needs no meta-type declaration. In the kind column
        // -1 means that no result has arrived yet.
        QTest::addColumn<int>("surface");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("child");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        const int download = int(SourcePickerMode::download);
        const int draft = int(SourcePickerMode::batchDraft);
        const int search = int(SourcePickerSurface::search);
        QTest::newRow("child") << int(SourcePickerSurface::channel) << download << true << -1 << u"sourcePicker.titleSelectMedia"_s;
        QTest::newRow("channel draft") << int(SourcePickerSurface::channel) << draft << false << -1
                                       << u"sourcePicker.titleSelectFromChannel"_s;
        QTest::newRow("author") << int(SourcePickerSurface::author) << download << false << -1
                                << u"sourcePicker.titleDownloadFromAuthor"_s;
        // This row and the next differ only in the kind: a fixed collection gives the playlist
        // title, while no result gives the general search title.
        QTest::newRow("playlist") << search << download << false << int(SourceKind::fixedCollection)
                                  << u"sourcePicker.titleDownloadPlaylistVideos"_s;
        QTest::newRow("search, no result yet") << search << download << false << -1
                                               << u"sourcePicker.titleDownloadSearchResults"_s;
        // The three draft rows keep surface and mode the same and vary only the kind, so the title
        // has to come from the result.
        QTest::newRow("draft search") << search << draft << false << int(SourceKind::search)
                                      << u"sourcePicker.titleSelectSearchResults"_s;
        QTest::newRow("draft creator") << search << draft << false << int(SourceKind::author)
                                       << u"sourcePicker.titleSelectAuthorMedia"_s;
        QTest::newRow("draft media") << search << draft << false << int(SourceKind::singleMedia)
                                     << u"sourcePicker.titleSelectSourceMedia"_s;
    }
    void titles()
    {
        QFETCH(int, surface);
        QFETCH(int, mode);
        QFETCH(bool, child);
        QFETCH(int, kind);
        QFETCH(QString, key);
        // Any negative number becomes an empty optional. The explicit std::optional on the other
        // branch gives the conditional a common type; a bare SourceKind next to std::nullopt would
        // not compile.
        const std::optional<SourceKind> resultKind = kind < 0 ? std::nullopt : std::optional<SourceKind>(SourceKind(kind));
        QCOMPARE(SourcePickerRules::titleKey(SourcePickerSurface(surface), SourcePickerMode(mode), child, resultKind), key);
    }

    void primaryLabelFollowsTheSelection()
    {
        const PickerKeyText text;
        // The first status has blanks around it and upper-case letters, yet must count as
        // upcoming, so both entries qualify and the label is the "when live" one with count=2.
        const SourceExplicitSelection upcoming({rulesEntry(u"a"_s, u" IS_UPCOMING "_s), rulesEntry(u"b"_s, u"is_upcoming"_s)});
        QCOMPARE(SourcePickerRules::primaryLabel(upcoming, SourcePickerMode::download, text),
                 u"sourcePicker.downloadWhenLiveCount(count=2)"_s);
        // One entry without a live status is enough to lose the "when live" wording, and the count
        // still covers both entries.
        const SourceExplicitSelection mixed({rulesEntry(u"a"_s, u"is_upcoming"_s), rulesEntry(u"c"_s)});
        QCOMPARE(SourcePickerRules::primaryLabel(mixed, SourcePickerMode::download, text),
                 u"sourcePicker.downloadSelectedCount(count=2)"_s);
        // An empty selection has no entry that is not upcoming, so an "all upcoming" test alone
        // would accept it. The expected label is the ordinary download one with count=0.
        QCOMPARE(SourcePickerRules::primaryLabel(SourceExplicitSelection(), SourcePickerMode::download, text),
                 u"sourcePicker.downloadSelectedCount(count=0)"_s);
        // The same upcoming selection in batch draft mode gives the batch label, so the mode
        // outranks the live status.
        QCOMPARE(SourcePickerRules::primaryLabel(upcoming, SourcePickerMode::batchDraft, text),
                 u"sourcePicker.addToBatch(count=2)"_s);
    }

    void combinedSelectionKeepsFirstPlaces()
    {
        // Has the same key as the parent's "b" but another title, which shows which of the two
        // copies survives.
        SourceSelectedEntry again = rulesEntry(u"b"_s);
        again.title = u"from the child"_s;
        // The parent gives a, b; P1 then brings c and a second b, and P2 brings d. The repeated b
        // adds no new place, so the order is a, b, c, d and not a, c, b, d.
        const SourceExplicitSelection combined = SourcePickerRules::combinedSelection(
            SourceExplicitSelection({rulesEntry(u"a"_s), rulesEntry(u"b"_s)}),
            {{u"youtube:collection:P1"_s, SourceExplicitSelection({rulesEntry(u"c"_s), again})},
             {u"youtube:collection:P2"_s, SourceExplicitSelection({rulesEntry(u"d"_s)})}});
        // The extra parentheses around the list are needed because the preprocessor would
        // otherwise split the macro arguments at the commas inside the braces.
        QCOMPARE(selectionIdsOf(combined), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
        // The place comes from the first occurrence but the content from the later one: index 1 is
        // still b, now with the child's title.
        QCOMPARE(combined.entries().at(1).title, u"from the child"_s);
    }

    void presetSummaries_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("container");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("summary");
        // The two blanks on each side of the dot are part of the expected text, so a change of
        // spacing in the rule fails all rows.
        const QString dot = u"  \u00b7  "_s;
        // "AUTO" is matched in upper case and replaced by a text key, and a height of 0 means no
        // limit and reads as best quality.
        QTest::newRow("auto video") << false << u"AUTO"_s << 0
                                    << u"navigation.video"_s + dot + u"home.preset.formatAuto"_s + dot + u"sourcePicker.presetBestQuality"_s;
        // A named container is shown in upper case, so "mp3" becomes "MP3"; a positive height, as
        // in the next row, becomes the number followed by "p".
        QTest::newRow("mp3") << true << u"mp3"_s << 0 << u"navigation.audio"_s + dot + u"MP3"_s + dot + u"sourcePicker.presetBestQuality"_s;
        QTest::newRow("1080p") << false << u"mkv"_s << 1080 << u"navigation.video"_s + dot + u"MKV"_s + dot + u"1080p"_s;
    }
    void presetSummaries()
    {
        QFETCH(bool, audio);
        QFETCH(QString, container);
        QFETCH(int, height);
        QFETCH(QString, summary);
        FormatPresetExtended preset;
        preset.audioOnly = audio;
        preset.containerFormat = container;
        preset.maxResolution = height;
        QCOMPARE(SourcePickerRules::presetSummary(preset, PickerKeyText()), summary);
    }

    void streamStatuses_data()
    {
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<bool>("release");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("text");
        // The release time set in streamStatuses, 24 December 2026 at 18:30, appears in the text;
        // the next row has the same status without a release and falls back to the key without a
        // time.
        QTest::newRow("upcoming at") << std::optional<QString>(u"is_upcoming"_s) << true << false << u"schedule"_s
                                     << u"sourcePicker.upcomingAt(time=2026-12-24, 18:30)"_s;
        QTest::newRow("upcoming") << std::optional<QString>(u"is_upcoming"_s) << false << false << u"schedule"_s
                                  << u"sourcePicker.upcoming"_s;
        // The leading blank and mixed case check that the status is normalised before it is
        // compared.
        QTest::newRow("live") << std::optional<QString>(u" Is_Live"_s) << false << false << u"fiber_manual_record"_s << u"sourcePicker.liveNow"_s;
        // A release time is present here but must not appear, since this text takes no time.
        QTest::newRow("post live") << std::optional<QString>(u"post_live"_s) << true << false << u"sync"_s
                                   << u"sourcePicker.archiveProcessing"_s;
        // With no release time the upload date is used instead, and its midnight is printed as
        // 00:00.
        QTest::newRow("archive by upload") << std::optional<QString>(u"was_live"_s) << false << true << u"inventory_2"_s
                                           << u"sourcePicker.streamArchiveAt(time=2026-12-01, 00:00)"_s;
        // A missing status ends in the archive branch too, so that branch also serves entries that
        // are neither upcoming, live nor just ended.
        QTest::newRow("archive") << std::optional<QString>() << false << false << u"inventory_2"_s << u"sourcePicker.streamArchive"_s;
    }
    void streamStatuses()
    {
        QFETCH(std::optional<QString>, status);
        QFETCH(bool, release);
        QFETCH(bool, upload);
        QFETCH(QString, icon);
        QFETCH(QString, text);
        // Built without a time zone, these are local times, and the expected strings repeat the
        // same clock values.
        const QDateTime releaseAt(QDate(2026, 12, 24), QTime(18, 30));
        const QDateTime uploaded(QDate(2026, 12, 1), QTime(0, 0));
        const SourceBrowseEntry entry = rulesMedia(status, release ? std::optional<QDateTime>(releaseAt) : std::nullopt,
                                                   upload ? std::optional<QDateTime>(uploaded) : std::nullopt);
        // The parentheses around the pair keep the comma in its template arguments from splitting
        // the macro.
        QCOMPARE(SourcePickerRules::streamStatus(entry, PickerKeyText()), (QPair<QString, QString>{icon, text}));
    }

    void rowLabels()
    {
        const PickerKeyText text;
        // This entry is changed step by step and later copied, so moving a step alters what the
        // checks after it see.
        SourceBrowseEntry media = rulesMedia(std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(SourcePickerRules::publishedLabel(media, text), u"\u2014"_s);
        media.uploadDate = QDateTime(QDate(2024, 2, 29), QTime(0, 0));
        QCOMPARE(SourcePickerRules::publishedLabel(media, text), u"2024-02-29"_s);
        // The upload date is still set, so the "scheduled" label shows that an upcoming status
        // wins over a date.
        media.liveStatus = u"is_upcoming"_s;
        QCOMPARE(SourcePickerRules::publishedLabel(media, text), u"sourcePicker.scheduled"_s);
        QCOMPARE(SourcePickerRules::secondLine(media, text), u"sourcePicker.upcoming"_s);
        QCOMPARE(SourcePickerRules::entryTypeLabel(media, text), u"navigation.video"_s);
        media.publisher = SourcePublisher{u"Ada"_s};
        QCOMPARE(SourcePickerRules::entryTypeLabel(media, text), u"Ada"_s);

        SourceBrowseEntry gone = media;
        // The copy inherits the upcoming status; clearing it leaves availability to decide the
        // second line.
        gone.liveStatus.reset();
        gone.availability = SourceEntryAvailability::unavailable;
        QCOMPARE(SourcePickerRules::secondLine(gone, text), u"sourcePicker.unavailable"_s);
        // A given reason replaces the general "unavailable" text and is shown as it is.
        gone.unavailableReason = u"private"_s;
        QCOMPARE(SourcePickerRules::secondLine(gone, text), u"private"_s);

        SourceBrowseEntry playlist = media;
        playlist.kind = SourceEntryKind::collection;
        playlist.liveStatus.reset();
        // The copied upload date is still there, so the empty label shows that a collection gets
        // no date, not even the dash.
        QCOMPARE(SourcePickerRules::publishedLabel(playlist, text), QString());
        QCOMPARE(SourcePickerRules::secondLine(playlist, text), u"playlist.coverLabel"_s);
        // The key joins platform, kind and id with colons, the same form as the child keys in
        // combinedSelectionKeepsFirstPlaces.
        QCOMPARE(SourcePickerRules::childKey(playlist), u"unknown:collection:v"_s);
    }

    void sourceFacts()
    {
        QCOMPARE(SourcePickerRules::handleOf(u"https://www.tiktok.com/@ada/video/1"_s), u"@ada"_s);
        // A lone "@" is no handle: the result is empty, not "@" and not a later path segment.
        QCOMPARE(SourcePickerRules::handleOf(u"https://www.youtube.com/@/channel/UC1"_s), QString());
        SourceBrowseResult result;
        result.sourceUrl = u"https://news.example:8443/story?id=3"_s;
        // Scheme, host and port 8443 are kept, while path and query are replaced. The source URL
        // is used because no canonical URL is set yet.
        QCOMPARE(SourcePickerRules::faviconUrl(result), u"https://news.example:8443/favicon.ico"_s);
        result.canonicalUrl = u"ftp://files.example/x"_s;
        // The canonical URL now takes precedence, and its ftp scheme gives an empty result instead
        // of a return to the https source URL.
        QCOMPARE(SourcePickerRules::faviconUrl(result), QString());

        const PickerKeyText text;
        // An unknown platform has no name to insert, so the message carries a second text key as
        // its argument.
        QCOMPARE(SourcePickerRules::browseFailureMessage(SourceBrowseFailureKind::authenticationRequired,
                                                         VideoPlatform::unknown, false, text),
                 u"sourcePicker.signInToLoad(platform=sourcePicker.thisPlatform)"_s);
        QCOMPARE(SourcePickerRules::browseFailureMessage(SourceBrowseFailureKind::sourceUnavailable,
                                                         VideoPlatform::instagram, false, text),
                 u"sourcePicker.sourceUnavailable(platform=Instagram)"_s);
        SourcePage page;
        // A page nobody has touched reads as having more, so code that builds one must clear
        // hasMore to end the list.
        QCOMPARE(SourcePickerRules::moreLine(page, text), u"sourcePicker.moreAvailable"_s);
        page.hasMore = false;
        QCOMPARE(SourcePickerRules::moreLine(page, text), u"sourcePicker.endOfResults"_s);
    }
};

KORVEL_TEST_CLASS(SourcePickerRulesTest);
#include "tst_source_picker_rules.moc"
