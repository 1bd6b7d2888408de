/*
 * Checks the rules a DownloadEntity derives from its stored fields: progress, duration and file
 * name texts, allowed actions, live recording, gallery retries and chapters. Most tests start from
 * the record helper, change a few fields and read the derived value, so its defaults are part of
 * what they check. Fields holding JSON are also tried with broken or wrongly typed content, which
 * must give a plain fallback value. The last tests cover equality, hashing and the compact
 * optional types the entity stores.
 */
#include "features/download_model/domain/entities/download_entity.h"
#include "features/downloads/domain/enum_compare.h"
#include "support/test_registry.h"

#include <QTest>
#include <limits>

using namespace korvel;

namespace {
// The defaults matter to the tests: the YouTube address lets liveRecording start from a qualifying
// host, and the optional fields not set here start absent.
DownloadEntity record(DownloadStatus status = DownloadStatus::pending, const QString& method = DownloadMethod::ytdlp)
{
    DownloadEntity e;
    e.id = 1;
    e.url = QStringLiteral("https://www.youtube.com/watch?v=x");
    e.filename = QStringLiteral("clip.MP4");
    e.savePath = QStringLiteral("/tmp");
    e.status = status;
    e.platform = QStringLiteral("youtube");
    e.downloadMethod = method;
    return e;
}

// Each arg call fills the lowest placeholder left, so the calls must stay in the order version,
// count, range.
QString galleryPlan(const QString& range, int expected, int version = 1)
{
    return QStringLiteral(R"({"kind":"gallerydl","version":%1,"expectedItemCount":%2,"range":"%3"})")
        .arg(version)
        .arg(expected)
        .arg(range);
}
} // namespace

class DownloadEntityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progress_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<double>("expected");
        // An unknown size gives 0 instead of a division by zero.
        QTest::newRow("no size") << qint64(0) << qint64(500) << 0.0;
        // 150 of 100 bytes would be 1.5 and is capped at 1.0; the next row caps a negative count
        // at 0.0.
        QTest::newRow("over total") << qint64(100) << qint64(150) << 1.0;
        QTest::newRow("negative") << qint64(100) << qint64(-5) << 0.0;
        QTest::newRow("half") << qint64(200) << qint64(100) << 0.5;
    }
    void progress()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, done);
        QFETCH(double, expected);
        auto e = record();
        e.totalBytes = total;
        e.downloadedBytes = done;
        QCOMPARE(e.progress(), expected);
        QCOMPARE(e.progressPercentage(), expected * 100);
    }

    void formattedDuration_data()
    {
        QTest::addColumn<std::optional<qint64>>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << std::optional<qint64>() << QString();
        // Zero seconds gives the same empty text as an absent duration, not 0:00.
        QTest::newRow("zero") << std::optional<qint64>(0) << QString();
        QTest::newRow("59") << std::optional<qint64>(59) << "0:59";
        QTest::newRow("65") << std::optional<qint64>(65) << "1:05";
        QTest::newRow("3600") << std::optional<qint64>(3600) << "1:00:00";
        // 3725 is 1 hour (3600), 2 minutes (120) and 5 seconds. Minutes are padded to two digits
        // only after an hour part, as 1:05 for 65 shows.
        QTest::newRow("3725") << std::optional<qint64>(3725) << "1:02:05";
        QTest::newRow("36000") << std::optional<qint64>(36000) << "10:00:00";
    }
    void formattedDuration()
    {
        QFETCH(std::optional<qint64>, seconds);
        QFETCH(QString, text);
        auto e = record();
        e.duration = seconds;
        QCOMPARE(e.formattedDuration(), text);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("stem");
        // The extension keeps its dot and is put in lower case.
        QTest::newRow("upper") << "clip.MP4" << ".mp4" << "clip";
        QTest::newRow("no dot") << "clip" << "" << "clip";
        // The last dot decides even at the start of the name, so the whole name is the extension
        // and the stem is empty.
        QTest::newRow("hidden") << ".hidden" << ".hidden" << "";
        QTest::newRow("several dots") << "a.b.mp4" << ".mp4" << "a.b";
        // The extension is the dot alone, which is not the same as the empty one of a name without
        // a dot.
        QTest::newRow("trailing dot") << "name." << "." << "name";
    }
    void fileNames()
    {
        QFETCH(QString, filename);
        QFETCH(QString, extension);
        QFETCH(QString, stem);
        auto e = record();
        e.filename = filename;
        QCOMPARE(e.fileExtension(), extension);
        QCOMPARE(e.filenameWithoutExtension(), stem);
        // The helper sets no title, so the stem is shown.
        QCOMPARE(e.displayTitle(), stem);
        e.title = QString();
        QCOMPARE(e.displayTitle(), QString()); // an empty title still wins
    }

    void actions()
    {
        // ytdlpPostOnce refuses to resume from paused and from pending. directPostOnce refuses
        // from paused but may resume from pending.
        QVERIFY(!record(DownloadStatus::paused, DownloadMethod::ytdlpPostOnce).canResume());
        QVERIFY(!record(DownloadStatus::pending, DownloadMethod::ytdlpPostOnce).canResume());
        QVERIFY(!record(DownloadStatus::paused, DownloadMethod::directPostOnce).canResume());
        QVERIFY(record(DownloadStatus::pending, DownloadMethod::directPostOnce).canResume());
        QVERIFY(record(DownloadStatus::failed).canResume());
        QVERIFY(!record(DownloadStatus::downloading, DownloadMethod::directPostOnce).canPause());
        QVERIFY(record(DownloadStatus::downloading).canPause());
        QVERIFY(!record(DownloadStatus::failed, DownloadMethod::ytdlpPostOnce).canRetry());
        QVERIFY(record(DownloadStatus::cancelled).canRetry());
        QVERIFY(record(DownloadStatus::waitingForNetwork).canCancel());
        QVERIFY(!record(DownloadStatus::completed).canCancel());
        // A paused download cannot be deleted directly, while a queued one can.
        QVERIFY(!record(DownloadStatus::paused).canDelete());
        QVERIFY(record(DownloadStatus::queued).canDelete());
        // The two isActive checks differ on queued: the entity's says no and DownloadStatusX says
        // yes, so they cannot replace each other.
        QVERIFY(!record(DownloadStatus::queued).isActive());
        QVERIFY(DownloadStatusX::isActive(DownloadStatus::queued));
        QVERIFY(record(DownloadStatus::converting).isActive());
    }

    void liveRecording()
    {
        auto e = record(DownloadStatus::failed);
        // This record has no plan and no known size, so the YouTube host alone qualifies it, even
        // in the failed state.
        QVERIFY(e.canStopAndSaveLiveRecording());
        // A known total size rules a live recording out.
        e.totalBytes = 10;
        QVERIFY(!e.canStopAndSaveLiveRecording());
        e.totalBytes = 0;
        // An explicit false in the plan wins over the YouTube host.
        e.executionPlanJson = QStringLiteral(R"({"isLiveStream":false})");
        QVERIFY(!e.canStopAndSaveLiveRecording());
        // An explicit true also wins over a host that would not qualify by itself.
        e.url = QStringLiteral("https://example.com/live");
        e.executionPlanJson = QStringLiteral(R"({"isLiveStream":true})");
        QVERIFY(e.canStopAndSaveLiveRecording());
        // The text "true" does not count as the boolean. The host is still example.com, so the
        // host gives no yes either.
        e.executionPlanJson = QStringLiteral(R"({"isLiveStream":"true"})");
        QVERIFY(!e.canStopAndSaveLiveRecording());
        e.executionPlanJson = QStringLiteral("not json");
        QVERIFY(!e.canStopAndSaveLiveRecording()); // falls back to the host
        // The plan is still unreadable, so the address decides from here on.
        e.url = QStringLiteral("https://youtu.be/x");
        QVERIFY(e.canStopAndSaveLiveRecording());
        // The host must match at a dot boundary: notyoutube.com merely ends in the same letters,
        // while m.youtube.com is a real subdomain.
        e.url = QStringLiteral("https://notyoutube.com/x");
        QVERIFY(!e.canStopAndSaveLiveRecording());
        e.url = QStringLiteral("https://m.youtube.com/x");
        QVERIFY(e.canStopAndSaveLiveRecording());
        e.status = DownloadStatus::completed;
        QVERIFY(!e.canStopAndSaveLiveRecording());
        e.status = DownloadStatus::paused;
        e.downloadMethod = DownloadMethod::galleryDl;
        QVERIFY(!e.canStopAndSaveLiveRecording());
    }

    void partialGalleryRetry_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("expected");
        // Accepted because 2 and 4 rise and both lie within 1 to 4. Most rows below break one of
        // these conditions.
        QTest::newRow("ascending") << galleryPlan(QStringLiteral("browser-items:2,4"), 4) << true;
        QTest::newRow("descending") << galleryPlan(QStringLiteral("browser-items:3,2"), 4) << false;
        // 5 lies beyond the expected 4 items.
        QTest::newRow("above count") << galleryPlan(QStringLiteral("browser-items:1,5"), 4) << false;
        QTest::newRow("version 2") << galleryPlan(QStringLiteral("browser-items:2,4"), 4, 2) << false;
        // Item numbers start at 1.
        QTest::newRow("zero") << galleryPlan(QStringLiteral("browser-items:0,1"), 4) << false;
        // The number 1 is within range, but a gallery of one item has no part to retry.
        QTest::newRow("one item gallery") << galleryPlan(QStringLiteral("browser-items:1"), 1) << false;
        QTest::newRow("bad pattern") << galleryPlan(QStringLiteral("browser-items:1,,2"), 4) << false;
        // The number does not fit in 64 bits, so it must be refused and not wrap into a valid
        // position.
        QTest::newRow("huge number") << galleryPlan(QStringLiteral("browser-items:99999999999999999999999"), 4)
                                     << false;
        // The count has to be a JSON number; the text "4" is not converted.
        QTest::newRow("count as text")
            << QStringLiteral(R"({"kind":"gallerydl","version":1,"expectedItemCount":"4","range":"browser-items:1"})")
            << false;
        QTest::newRow("not json") << QStringLiteral("{") << false;
    }
    void partialGalleryRetry()
    {
        QFETCH(QString, plan);
        QFETCH(bool, expected);
        // Status and method stay fixed, so the plan alone decides each row.
        auto e = record(DownloadStatus::failed, DownloadMethod::galleryDl);
        e.executionPlanJson = plan;
        QCOMPARE(e.isPartialBrowserGalleryRetry(), expected);
    }

    void chapters()
    {
        auto e = record();
        QVERIFY(!e.hasChapters());
        e.chaptersJson = QStringLiteral(R"([{"title":"Intro","startTime":0,"endTime":12.5}])");
        QVERIFY(e.hasChapters());
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas.
        QCOMPARE(e.chapters(), (QList<ChapterInfo>{{QStringLiteral("Intro"), 0.0, 12.5}}));
        // A missing title becomes empty and a missing start becomes 0.
        e.chaptersJson = QStringLiteral(R"([{"endTime":3}])");
        QCOMPARE(e.chapters(), (QList<ChapterInfo>{{QString(), 0.0, 3.0}}));
        // In turn: an entry that is no object, a top level that is no array, text that is no JSON,
        // and two fields of the wrong type. Each gives an empty list.
        for (const char* bad : {"[1]", "{}", "not json", R"([{"title":1}])", R"([{"startTime":"1"}])"}) {
            e.chaptersJson = QString::fromLatin1(bad);
            QVERIFY2(e.chapters().isEmpty(), bad);
        }
    }

    void derivedTexts()
    {
        auto e = record();
        QCOMPARE(e.preferredThumbnail(), std::nullopt);
        e.thumbnail = QStringLiteral(" https://t/x.jpg ");
        e.localThumbnailPath = QStringLiteral("   ");
        // The local path is only spaces and is passed over; the remote address is returned
        // trimmed.
        QCOMPARE(e.preferredThumbnail(), QStringLiteral("https://t/x.jpg"));
        e.sourceUrl = QStringLiteral("  https://page  ");
        QCOMPARE(e.browserUrl(), QStringLiteral("https://page"));
        e.errorMessage = QStringLiteral("diskFull:no space");
        // The part up to the colon is dropped and the text after it is the detail.
        QCOMPARE(e.errorDetail(), QStringLiteral("no space"));
        QCOMPARE(e.recurrenceRule(), std::nullopt);
        e.recurrenceRuleJson = QStringLiteral("garbage");
        // Unreadable JSON gives a default rule, while an absent field gives none, so callers can
        // tell the two apart.
        QCOMPARE(e.recurrenceRule(), RecurrenceRule{});
        QVERIFY(e.toString().startsWith(QStringLiteral("DownloadEntity(id: 1, url: ")));
    }

    void statusAndPriority()
    {
        KORVEL_COMPARE_ENUM(DownloadStatusX::fromDbString(QStringLiteral("waitingForNetwork")), DownloadStatus::waitingForNetwork);
        // The match is case-sensitive, and unknown or empty text falls back to pending.
        KORVEL_COMPARE_ENUM(DownloadStatusX::fromDbString(QStringLiteral("Completed")), DownloadStatus::pending);
        KORVEL_COMPARE_ENUM(DownloadStatusX::fromDbString(QString()), DownloadStatus::pending);
        QCOMPARE(DownloadStatusX::displayLabelKey(DownloadStatus::downloading), QStringLiteral("downloadStatus.active"));
        // An unknown value such as 7 becomes normal, but -1 is the value of low.
        KORVEL_COMPARE_ENUM(DownloadPriorityX::fromValue(7), DownloadPriority::normal);
        KORVEL_COMPARE_ENUM(DownloadPriorityX::fromValue(-1), DownloadPriority::low);
        QCOMPARE(DownloadPriorityX::displayLabelKey(DownloadPriority::high), QStringLiteral("downloadPriority.high"));
    }

    void equalityAndCopies()
    {
        auto a = record();
        auto b = a;
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        b.userNote = QStringLiteral("note");
        QVERIFY(!(a == b));
        // Setting and then clearing the position must leave no trace: the cleared copy equals a
        // fresh record again.
        a.queuePosition = 3;
        auto cleared = a;
        cleared.queuePosition = std::nullopt;
        QVERIFY(!(a == cleared));
        QVERIFY(cleared == record());
    }

    // The record's optional texts hold a pointer each; they keep value
    // semantics: a copy shares the text until either is assigned, absent and
    // empty stay apart, and equal texts made apart compare and hash equal.
    void optionalTextsKeepValueSemantics()
    {
        auto a = record();
        a.thumbnail = QStringLiteral("https://i.example/a.jpg");
        auto b = a;
        // Comparing addresses, not texts, shows that the copy shares the stored string.
        QCOMPARE(&*b.thumbnail, &*a.thumbnail);
        b.thumbnail = QStringLiteral("https://i.example/b.jpg");
        QCOMPARE(*a.thumbnail, QStringLiteral("https://i.example/a.jpg"));
        // The same text assigned through a std::optional gets storage of its own, so the addresses
        // differ while equality and hash still agree.
        b.thumbnail = std::optional<QString>(QStringLiteral("https://i.example/a.jpg"));
        QVERIFY(&*b.thumbnail != &*a.thumbnail);
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));

        // A null QString is still a value: the field becomes present and empty, which makes the
        // records unequal.
        b.uploader = QString();
        QVERIFY(b.uploader.has_value());
        QVERIFY(!(a == b));
        QVERIFY(b.uploader != std::nullopt);
        QVERIFY(b.uploader == QString());
        QCOMPARE(std::optional<QString>(b.uploader), std::optional<QString>(QString()));
        QCOMPARE(std::optional<QString>(a.uploader), std::optional<QString>());
        QVERIFY(a.uploader == std::optional<QString>());
        QVERIFY(b.uploader != std::optional<QString>());
        QCOMPARE(a.uploader.value_or(QStringLiteral("none")), QStringLiteral("none"));
        QVERIFY_THROWS_EXCEPTION(std::bad_optional_access, a.uploader.value());

        // A choice between a record's text and a std::optional is a std::optional.
        const std::optional<QString> chosen = a.thumbnail ? a.thumbnail : std::optional<QString>();
        QCOMPARE(chosen, std::optional<QString>(QStringLiteral("https://i.example/a.jpg")));
        // Clearing one record's text must not touch the other's.
        a.thumbnail.reset();
        QVERIFY(!a.thumbnail);
        QCOMPARE(*b.thumbnail, QStringLiteral("https://i.example/a.jpg"));
    }

    // The record's optional numbers are 8 bytes each and read as
    // std::optional<qint64> reads: absent and 0 stay apart, absent orders
    // first, and comparing with a std::optional (absent with absent too)
    // gives what comparing two std::optionals gives.
    void optionalNumbersKeepOptionalSemantics()
    {
        auto a = record();
        QVERIFY(!a.duration);
        QVERIFY(a.duration == std::nullopt);
        QVERIFY(a.duration == std::optional<qint64>());
        QCOMPARE(std::optional<qint64>(a.duration), std::optional<qint64>());
        QCOMPARE(a.duration.value_or(-1), qint64(-1));
        QVERIFY_THROWS_EXCEPTION(std::bad_optional_access, a.duration.value());

        auto b = a;
        // Zero must count as present, or a zero duration would be lost as absent.
        b.duration = 0;
        QVERIFY(b.duration.has_value());
        QCOMPARE(*b.duration, qint64(0));
        QVERIFY(!(a == b));
        QVERIFY(b.duration != std::optional<qint64>());
        QVERIFY(b.duration == std::optional<qint64>(0));
        QVERIFY(a.duration < b.duration);
        // An absent number sorts below even this one. With no room for a separate flag in 8 bytes,
        // one bit pattern has to mean absent, and the test stays one above the minimum.
        QVERIFY(a.duration < std::optional<qint64>(std::numeric_limits<qint64>::min() + 1));
        // The largest value is an ordinary number and survives the conversion back.
        b.duration = std::numeric_limits<qint64>::max();
        QCOMPARE(std::optional<qint64>(b.duration), std::optional<qint64>(std::numeric_limits<qint64>::max()));

        b.queuePosition = std::optional<qint64>(-5);
        QCOMPARE(*b.queuePosition, qint64(-5));
        QVERIFY(b.queuePosition < OptionalInteger(0));
        // Comparisons with plain integers follow the same order: absent is not equal to 0 and is
        // less than -5.
        QVERIFY(b.queuePosition == -5 && b.queuePosition < 0 && !(a.queuePosition == 0) && a.queuePosition < -5);
        b.queuePosition.reset();
        QVERIFY(b.queuePosition == a.queuePosition);
        // Reset must restore the same state as never set, in the hash as well as in equality.
        QCOMPARE(qHash(b.queuePosition), qHash(a.queuePosition));
        // Fails if a separate presence flag is ever added, since that would make the type larger
        // than the number.
        QVERIFY(sizeof(OptionalInteger) == sizeof(qint64));
    }

    // The scheduled time is 8 bytes and reads as std::optional<Instant>
    // reads: absent and the epoch stay apart, and a record keeps it through
    // a copy, equality and its hash.
    void optionalTimeKeepsOptionalSemantics()
    {
        auto a = record();
        QVERIFY(!a.scheduledAt && a.scheduledAt == std::nullopt);
        QCOMPARE(std::optional<Instant>(a.scheduledAt), std::optional<Instant>());
        QVERIFY_THROWS_EXCEPTION(std::bad_optional_access, a.scheduledAt.value());

        auto b = a;
        // Instant{} is the epoch, a real time that must not read as unscheduled.
        b.scheduledAt = Instant{};
        QVERIFY(b.scheduledAt.has_value());
        QVERIFY(b.scheduledAt == std::optional<Instant>(Instant{}));
        QVERIFY(!(a == b));
        // Unequal records may share a hash in general; this checks that the scheduled time takes
        // part in it.
        QVERIFY(qHash(a) != qHash(b));
        const Instant later = fromMillisecondsSinceEpoch(1'700'000'000'000);
        b.scheduledAt = std::optional<Instant>(later);
        QCOMPARE(*b.scheduledAt, later);
        QCOMPARE(b.scheduledAt.value_or(Instant{}), later);
        // The text form holds the time as its raw count since the epoch.
        QVERIFY(b.toString().contains(QString::number(later.time_since_epoch().count())));
        b.scheduledAt = std::nullopt;
        // Clearing the time brings back equality with the record that never had one.
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(sizeof(OptionalInstant) == sizeof(Instant));
    }
};

KORVEL_TEST_CLASS(DownloadEntityTest);
#include "tst_download_entity.moc"
