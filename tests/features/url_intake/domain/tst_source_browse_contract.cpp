#include "features/source_browse/domain/source_browse_entry.h"
#include "features/source_browse/domain/source_selection.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Entries made with the same platform and id share key and url, so the title is what tells them
// apart in a comparison.
SourceSelectedEntry selectedOf(VideoPlatform platform, const QString& id, const QString& title) {
    SourceSelectedEntry entry;
    entry.key = {platform, id};
    entry.url = u"https://example.com/"_s + id;
    entry.title = title;
    return entry;
}

// A marker is used because empty and blank text are inputs with a meaning of their own.
std::optional<QString> textOrNone(const QString& text) {
    return text == u"<none>"_s ? std::nullopt : std::optional<QString>(text);
}

} // namespace

class SourceBrowseContractTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectionKeepsTheFirstOfEachKey() {
        const SourceSelectedEntry a = selectedOf(VideoPlatform::youtube, u"a"_s, u"first A"_s);
        const SourceSelectedEntry b = selectedOf(VideoPlatform::youtube, u"b"_s, u"B"_s);
        // Repeats the key of the first entry under another title, so the title shows which of the
        // two survived.
        const SourceSelectedEntry again = selectedOf(VideoPlatform::youtube, u"a"_s, u"second A"_s);
        const SourceSelectedEntry c = selectedOf(VideoPlatform::youtube, u"c"_s, u"C"_s);
        // The same id on another platform is another entry.
        const SourceSelectedEntry tiktokA = selectedOf(VideoPlatform::tiktok, u"a"_s, u"TikTok A"_s);
        const SourceExplicitSelection selection({a, b, again, c, tiktokA});
        // Five entries go in and four come out, in order of first appearance: the second one with
        // id a is dropped, and the first is not overwritten by it.
        QCOMPARE(selection.entries(), (QList<SourceSelectedEntry>{a, b, c, tiktokA}));
    }

    void keysCompareAndHashByValue() {
        const SourceSelectionKey one{VideoPlatform::youtube, u"abc"_s};
        // Joined at run time so that its text lies in a buffer of its own; equality must come from
        // the characters, not from shared data.
        const SourceSelectionKey same{VideoPlatform::youtube, QString(u"ab"_s) + u"c"_s};
        const SourceSelectionKey otherSite{VideoPlatform::instagram, u"abc"_s};
        QCOMPARE(one, same);
        // Equal keys have to hash alike, or a hash-based lookup would miss repeats.
        QCOMPARE(qHash(one), qHash(same));
        QVERIFY(!(one == otherSite));
        // Different keys may share a hash in general. This pair differs in platform alone, which
        // shows that the platform takes part in the hash.
        QVERIFY(qHash(one) != qHash(otherSite));
    }

    void selectingAnEntryCarriesItsFacts() {
        SourceBrowseEntry entry;
        entry.platform = VideoPlatform::youtube;
        entry.canonicalId = u"vid"_s;
        entry.url = u"https://youtu.be/vid"_s;
        entry.canonicalUrl = u"https://www.youtube.com/watch?v=vid"_s;
        entry.title = u"Title"_s;
        entry.publisher = SourcePublisher{u"Channel"_s};
        entry.position = 7;
        entry.liveStatus = u"is_upcoming"_s;
        entry.rawAvailability = u"public"_s;
        entry.uploadDate = QDateTime(QDate(2024, 1, 2), QTime(0, 0));
        // The scope is passed in separately and ends up in the selected entry beside the copied
        // facts.
        const SourceSelectedEntry selected = SourceSelectedEntry::fromEntry(entry, SourceInputScope::streams);
        // The identity is the platform plus the canonical id; neither of the two URLs takes part
        // in it.
        QCOMPARE(selected.key, (SourceSelectionKey{VideoPlatform::youtube, u"vid"_s}));
        QCOMPARE(selected.canonicalUrl, std::optional<QString>(entry.canonicalUrl));
        QCOMPARE(selected.publisherName, std::optional<QString>(u"Channel"_s));
        QCOMPARE(selected.position, 7);
        QCOMPARE(selected.liveStatus, entry.liveStatus);
        QCOMPARE(selected.rawAvailability, entry.rawAvailability);
        QVERIFY(selected.stableIdentity);
        // Compared as text so that a mismatch is reported in words.
        QCOMPARE(toString(selected.scope), toString(SourceInputScope::streams));
    }

    void availabilityRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SourceEntryAvailability>("availability");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("raw");
        QTest::newRow("missing") << u"<none>"_s << SourceEntryAvailability::available << u"<none>"_s
                                 << u"<none>"_s;
        // Blank text counts as absent: the raw value stays empty too, instead of keeping the
        // spaces.
        QTest::newRow("blank") << u"   "_s << SourceEntryAvailability::available << u"<none>"_s
                               << u"<none>"_s;
        // Matching ignores letter case and outer spaces, while the stored reason and raw value are
        // trimmed but keep their case: "  Needs_Auth " becomes "Needs_Auth".
        QTest::newRow("needs_auth, other case, padded")
            << u"  Needs_Auth "_s << SourceEntryAvailability::unavailable << u"Needs_Auth"_s
            << u"Needs_Auth"_s;
        QTest::newRow("removed") << u"removed"_s << SourceEntryAvailability::unavailable << u"removed"_s
                                 << u"removed"_s;
        // A recognised available value is still kept as the raw text, but gives no reason; the
        // reason is filled for unavailable entries.
        QTest::newRow("unlisted") << u"unlisted"_s << SourceEntryAvailability::available << u"<none>"_s
                                  << u"unlisted"_s;
        QTest::newRow("public") << u"PUBLIC"_s << SourceEntryAvailability::available << u"<none>"_s
                                << u"PUBLIC"_s;
        // An unrecognised value is neither accepted nor refused. The entry becomes unknown, and
        // the trimmed raw text is kept without being offered as a reason.
        QTest::newRow("outside both lists")
            << u" geo_blocked"_s << SourceEntryAvailability::unknown << u"<none>"_s << u"geo_blocked"_s;
    }
    void availabilityRules() {
        QFETCH(QString, text);
        QFETCH(SourceEntryAvailability, availability);
        QFETCH(QString, reason);
        QFETCH(QString, raw);
        SourceBrowseEntry entry;
        SourceEntryValues::applyAvailability(entry, textOrNone(text), u" is_live "_s);
        QCOMPARE(toString(entry.availability), toString(availability));
        QCOMPARE(entry.unavailableReason, textOrNone(reason));
        QCOMPARE(entry.rawAvailability, textOrNone(raw));
        // The live status is trimmed and stored whatever the availability turned out to be, in the
        // rows without any availability text as well.
        QCOMPARE(entry.liveStatus, std::optional<QString>(u"is_live"_s));
    }

    void uploadDates_data() {
        QTest::addColumn<QString>("text");
        // An invalid QDate means that the text must be refused.
        QTest::addColumn<QDate>("date");
        QTest::newRow("leap day") << u"20240229"_s << QDate(2024, 2, 29);
        QTest::newRow("padded") << u" 20231231 "_s << QDate(2023, 12, 31);
        // Eight digits are not enough: 2023 has no 29 February, so the date has to exist in the
        // calendar.
        QTest::newRow("common year's 29 February") << u"20230229"_s << QDate();
        QTest::newRow("thirteenth month") << u"20231301"_s << QDate();
        // Exactly eight characters long, so a length check alone would let it through.
        QTest::newRow("separators") << u"2024-2-9"_s << QDate();
        // Also eight characters. Cut into 2024, +1 and +1, the parts would pass a number parser
        // that accepts signs and give 1 January, so the characters must be checked as digits.
        QTest::newRow("signs") << u"2024+1+1"_s << QDate();
        QTest::newRow("seven characters") << u"2024022"_s << QDate();
        QTest::newRow("letters") << u"2024o229"_s << QDate();
    }
    void uploadDates() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const std::optional<QDateTime> parsed = SourceEntryValues::parseUploadDate(text);
        if (!date.isValid()) {
            QCOMPARE(parsed, std::nullopt);
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(parsed->date(), date);
        QCOMPARE(parsed->time(), QTime(0, 0));
        // Midnight is meant in local time. Midnight in UTC would turn into the previous day when
        // shown in a zone west of Greenwich.
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
    }

    void liveWatchSupport_data() {
        QTest::addColumn<SourceEntryKind>("kind");
        QTest::addColumn<SourceEntryAvailability>("availability");
        QTest::addColumn<QString>("liveStatus");
        // Support takes a media entry that is not unavailable and whose status is is_upcoming or
        // post_live; the false rows each break one of these conditions.
        QTest::addColumn<bool>("supported");
        QTest::newRow("upcoming") << SourceEntryKind::media << SourceEntryAvailability::available
                                  << u"is_upcoming"_s << true;
        // Unknown availability does not rule an entry out. The status is assigned here untrimmed
        // and in capitals, so supportsLiveWatch has to normalise it by itself.
        QTest::newRow("post live in capitals")
            << SourceEntryKind::media << SourceEntryAvailability::unknown << u" POST_LIVE "_s << true;
        QTest::newRow("unavailable upcoming")
            << SourceEntryKind::media << SourceEntryAvailability::unavailable << u"is_upcoming"_s << false;
        QTest::newRow("collection") << SourceEntryKind::collection << SourceEntryAvailability::available
                                    << u"is_upcoming"_s << false;
        // A stream already running does not count as something to wait for.
        QTest::newRow("live now") << SourceEntryKind::media << SourceEntryAvailability::available
                                  << u"is_live"_s << false;
    }
    void liveWatchSupport() {
        QFETCH(SourceEntryKind, kind);
        QFETCH(SourceEntryAvailability, availability);
        QFETCH(QString, liveStatus);
        QFETCH(bool, supported);
        SourceBrowseEntry entry;
        entry.kind = kind;
        entry.availability = availability;
        entry.liveStatus = liveStatus;
        QCOMPARE(SourceEntryValues::supportsLiveWatch(entry), supported);
    }
};

KORVEL_TEST_CLASS(SourceBrowseContractTest);
#include "tst_source_browse_contract.moc"
