/*
 * Checks the texts, counts and small decisions behind grouped cards, grid cards and the TikTok
 * post view. The helpers build groups from plain lists of files or statuses, and the value
 * functions are called directly with no widget involved. English translations are installed for
 * the whole class; the two language tests take them down, install another language for a short
 * scope and put English back before they compare. Tests that pass a date formatter use noDate(),
 * which keeps real dates out of the expected strings.
 */
#include "support/english_translations.h"
#include "features/download_list/domain/grid_card_values.h"
#include "features/download_list/domain/grouped_card_values.h"
#include "features/download_list/domain/tiktok_post_detail.h"
#include "list_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

using FormatCounts = QMap<QString, qint64>;

namespace {

// Ties every output to the group's own id through tiktokPart(), so the members and the group agree
// on which post they belong to.
GroupedItem post(const QList<DownloadEntity>& outputs) {
    GroupedItem group;
    group.kind = GroupedItemKind::tiktokPost;
    group.groupId = QStringLiteral("tiktok_post_7");
    for (const DownloadEntity& d : outputs)
        group.downloads << tiktokPart(d, group.groupId);
    return group;
}

// Returns a fixed word whatever the date, so expected texts do not depend on the clock, time zone
// or locale.
QString noDate(const QDateTime&) { return QStringLiteral("DATE"); }

// Ids count up from 1 in list order, so repeated statuses still give distinct downloads.
QList<DownloadEntity> statuses(const QList<DownloadStatus>& list) {
    QList<DownloadEntity> downloads;
    qint64 id = 1;
    for (const DownloadStatus status : list)
        downloads << download(id++, status);
    return downloads;
}

} // namespace

// The grouped card's TikTok line, count chip and status line, the grid
// card's counts and the TikTok post view's summaries.
class GroupedCardsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;

private Q_SLOTS:
    // The expected strings below are English, so this has to be in place before the first test
    // runs.
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    void formatCountsRankVideoAudioImage_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<FormatCounts>("summary");
        QTest::addColumn<QString>("expected");
        // The summary wins over the listed member: counting the single file would give "1 MP4".
        // The map is sorted by key as jpg, mp3, mp4, so the expected order of video, audio, image
        // has to come from the ranking.
        QTest::newRow("summary counts")
            << QStringList{QStringLiteral("a.mp4")}
            << FormatCounts{{QStringLiteral("jpg"), 3}, {QStringLiteral("mp3"), 1}, {QStringLiteral("mp4"), 2}}
            << "2 MP4 + 1 MP3 + 3 JPG";
        // Extensions are shown in upper case, and "readme" is left out because it has none. MKV
        // comes before MP4 although a.mp4 is listed first, so order within a kind does not follow
        // the list.
        QTest::newRow("members, one without a dot")
            << QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.MKV"), QStringLiteral("c.jpg"),
                           QStringLiteral("readme")}
            << FormatCounts{} << "1 MKV + 1 MP4 + 1 JPG";
        QTest::newRow("unknown extension last") << QStringList{QStringLiteral("x.zip"), QStringLiteral("y.m4a")}
                                                << FormatCounts{} << "1 M4A + 1 ZIP";
    }
    void formatCountsRankVideoAudioImage() {
        QFETCH(QStringList, files);
        QFETCH(FormatCounts, summary);
        QFETCH(QString, expected);
        QList<DownloadEntity> outputs;
        for (const QString& file : files)
            outputs << download(outputs.size() + 1, DownloadStatus::completed, file);
        GroupedItem group = post(outputs);
        // An empty map leaves historySummary unset, and the counts are then taken from the
        // members' file names.
        if (!summary.isEmpty()) {
            DownloadHistoryEntrySummary counts;
            counts.formatCounts = summary;
            group.historySummary = counts;
        }
        QCOMPARE(GroupedCards::formatCounts(group), expected);
    }

    // The flag set to true drops the "Added" part along with its separator and leaves platform and
    // counts as they were.
    void tiktokLineHasPlatformCountsAndDate() {
        GroupedItem group = post({download(1, DownloadStatus::completed, QStringLiteral("a.mp4")),
                                  download(2, DownloadStatus::completed, QStringLiteral("b.jpg"))});
        QCOMPARE(GroupedCards::tiktokMetadataText(group, false, &noDate),
                 QStringLiteral("TikTok  ·  1 MP4 + 1 JPG  ·  Added DATE"));
        QCOMPARE(GroupedCards::tiktokMetadataText(group, true, &noDate), QStringLiteral("TikTok  ·  1 MP4 + 1 JPG"));
    }

    void tiktokStatusShowsPercentWhileRunningOrPaused_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("downloading") << int(DownloadStatus::downloading) << "Downloading 42%" << "";
        QTest::newRow("paused") << int(DownloadStatus::paused) << "Paused 42%" << "pause_circle";
        QTest::newRow("failed") << int(DownloadStatus::failed) << "Failed" << "error";
        QTest::newRow("completed") << int(DownloadStatus::completed) << "" << "check_circle";
    }
    void tiktokStatusShowsPercentWhileRunningOrPaused() {
        QFETCH(int, status);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        DownloadEntity d = download(1, DownloadStatus(status));
        d.totalBytes = 1000;
        // 416 of 1000 bytes is 41.6 percent, shown as 42%, so the value is rounded and not cut
        // off. The failed and completed rows have the same bytes but show no percent.
        d.downloadedBytes = 416;
        const GroupedCards::TikTokPostStatus shown = GroupedCards::tiktokPostStatus(post({d}));
        QCOMPARE(shown.label, label);
        QCOMPARE(shown.icon, icon);
    }

    // The history group lists one download while its summary speaks of 30, so the expected count
    // must come from the summary. Without a summary it falls back to the single listed member, and
    // the neutral depth goes away with it.
    void countChipReadsTheExpectedCount() {
        GroupedItem history = post({download(1)});
        DownloadHistoryEntrySummary summary;
        summary.outputCount = 30;
        summary.memberCount = 30;
        summary.completedCount = 30;
        history.historySummary = summary;
        QCOMPARE(history.expectedCount(), 30);
        QVERIFY(GroupedCards::usesNeutralDepth(history));
        const GroupedItem single = post({download(1)});
        QCOMPARE(single.expectedCount(), 1);
        QVERIFY(!GroupedCards::usesNeutralDepth(single));
        // Light slate (dark theme's batch colour) takes a black count, dark slate a white one.
        QCOMPARE(GroupedCards::countChipTextColor(QColor(0xCB, 0xD5, 0xE1)), QColor(Qt::black));
        QCOMPARE(GroupedCards::countChipTextColor(QColor(0x47, 0x55, 0x69)), QColor(Qt::white));
    }

    // Covers the mixed line, the completedOnly flag, which holds only when every member is
    // completed, and the statuses that share a label.
    void statusLineCountsAndKey() {
        GroupedItem group;
        group.kind = GroupedItemKind::batch;
        // The two queued members are counted twice on purpose of the line: once under Downloading
        // and once under Queued. The numbers therefore add up to 5 for three members.
        group.downloads = statuses({DownloadStatus::completed, DownloadStatus::queued, DownloadStatus::queued});
        const auto line = GroupedCards::statusLine(group, false, &noDate);
        QVERIFY(line);
        QCOMPARE(line->text, QStringLiteral("Completed 1  ·  Downloading 2  ·  Queued 2"));
        QVERIFY(!line->completedOnly);
        group.downloads = statuses({DownloadStatus::completed, DownloadStatus::completed});
        QVERIFY(GroupedCards::statusLine(group, false, &noDate)->completedOnly);
        // A download waiting for network is counted as paused, so one of each gives "Paused 2".
        group.downloads = statuses({DownloadStatus::paused, DownloadStatus::waitingForNetwork});
        QCOMPARE(GroupedCards::statusLine(group, false, &noDate)->text, QStringLiteral("Paused 2"));
    }

    // Each language places a status's count itself.
    void statusLineCountsReadInTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("ja") << QStringLiteral("ja") << QStringLiteral("完了 1 件  ·  ダウンロード中 2 件  ·  待機中 2 件");
        QTest::newRow("ar") << QStringLiteral("ar")
                            << QStringLiteral("اكتمل: 1  ·  جارٍ التنزيل: 2  ·  في قائمة الانتظار: 2");
    }
    void statusLineCountsReadInTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        GroupedItem group;
        group.kind = GroupedItemKind::batch;
        group.downloads = statuses({DownloadStatus::completed, DownloadStatus::queued, DownloadStatus::queued});
        // English is taken down first so that two sets of translations are not installed at once.
        // The text is stored in a variable outside the block because the other language is gone by
        // the time it is compared.
        m_english.reset();
        QString shown;
        {
            const EnglishTranslations translations(language);
            shown = GroupedCards::statusLine(group, false, &noDate)->text;
        }
        // Has to come before QCOMPARE, which returns from the function on a mismatch. Restoring
        // afterwards would leave the remaining tests without English after one failure.
        m_english = std::make_unique<EnglishTranslations>();
        QCOMPARE(shown, text);
    }

    // The separator goes together with the digits, however long it is, so "Trip   12" becomes
    // "Trip". Where nothing would remain, as with "_12" or "-1", the text stays whole instead of
    // leaving an empty title.
    void titlesDropATrailingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("underscore and digits") << "holiday_03" << "holiday";
        QTest::newRow("nothing but the run") << "_12" << "_12";
        QTest::newRow("dash and digit only") << "-1" << "-1";
        QTest::newRow("spaces") << "Trip   12" << "Trip";
    }
    void titlesDropATrailingNumber() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(GroupedCards::withoutTrailingNumber(text), expected);
    }

    // The total is the larger of the listed and the resolved number: 15 listed against 12 resolved
    // gives 15, none listed against 12 gives 12. The label names a kind only if the files agree on
    // it, so mixed files become "items", and an empty execution is counted in videos.
    void groupGridTotalsAndCountLabel_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<qint64>("resolved");
        QTest::addColumn<qint64>("expectedTotal");
        QTest::addColumn<QString>("countLabel");
        QTest::newRow("audio") << QStringList(5, QStringLiteral("a.mp3")) << qint64(0) << qint64(5) << "5 audio files";
        QTest::newRow("mixed") << QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp4")} << qint64(0)
                               << qint64(2) << "2 items";
        QTest::newRow("more listed than resolved")
            << QStringList(15, QStringLiteral("v.mp4")) << qint64(12) << qint64(15) << "15 videos";
        QTest::newRow("empty execution") << QStringList{} << qint64(12) << qint64(12) << "12 videos";
    }
    void groupGridTotalsAndCountLabel() {
        QFETCH(QStringList, files);
        QFETCH(qint64, resolved);
        QFETCH(qint64, expectedTotal);
        QFETCH(QString, countLabel);
        PlaylistExecutionSession execution;
        execution.id = QStringLiteral("e1");
        execution.title = QStringLiteral("Mix");
        execution.sourcePlatform = QStringLiteral("youtube");
        execution.state = PlaylistExecutionState::active;
        // A value of 0 in the table means the total was never resolved, so the field stays unset
        // and the listed files alone decide.
        if (resolved > 0)
            execution.resolvedTotal = resolved;
        GridCards::GroupGridInput input;
        // The input only points to the execution, which must therefore stay alive until
        // groupGridCard() has returned.
        input.execution = &execution;
        for (const QString& file : files)
            input.downloads << download(input.downloads.size() + 1, DownloadStatus::completed, file);
        const GridCards::GroupGridValues values = GridCards::groupGridCard(input);
        QCOMPARE(values.totalCount, expectedTotal);
        QVERIFY2(values.metadata.contains(countLabel), qPrintable(values.metadata));
        // Every listed file is completed, so progress is listed files over total: 15 / 15 is 1.0,
        // and the empty execution gives 0 / 12, which is 0. The condition keeps a total of 0 from
        // being used as a divisor.
        QCOMPARE(values.progress, expectedTotal > 0 ? double(files.size()) / double(expectedTotal) : 0.0);
    }

    // Each status count is one translated text, so a language puts its own
    // colon or counter word between the label and the number.
    void groupGridStatusCountsFollowTheLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("metadata");
        QTest::newRow("en") << "en_US" << "YouTube  ·  4 videos  ·  Failed 1  ·  Downloading 1  ·  Completed 2";
        QTest::newRow("ru") << "ru_RU" << "YouTube  ·  Видео: 4  ·  Ошибка: 1  ·  Загружается: 1  ·  Завершено: 2";
        QTest::newRow("ja") << "ja_JP" << "YouTube  ·  動画 4 本  ·  失敗 1 件  ·  ダウンロード中 1 件  ·  完了 2 件";
    }
    // Follows the same take down, install, restore and compare sequence as the status line test
    // above.
    void groupGridStatusCountsFollowTheLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, metadata);
        m_english.reset();
        QString shown;
        {
            const EnglishTranslations translations(locale);
            PlaylistExecutionSession execution;
            execution.id = QStringLiteral("e1");
            execution.title = QStringLiteral("Mix");
            execution.sourcePlatform = QStringLiteral("youtube");
            execution.state = PlaylistExecutionState::active;
            GridCards::GroupGridInput input;
            input.execution = &execution;
            // Two completed, one failed and one downloading give the counts 2, 1 and 1. No
            // resolved total is set, so the 4 in the video count comes from the list itself.
            const DownloadStatus each[] = {DownloadStatus::completed, DownloadStatus::completed,
                                           DownloadStatus::failed, DownloadStatus::downloading};
            for (const DownloadStatus status : each)
                input.downloads << download(input.downloads.size() + 1, status, QStringLiteral("v.mp4"));
            shown = GridCards::groupGridCard(input).metadata;
        }
        m_english = std::make_unique<EnglishTranslations>();
        QCOMPARE(shown, metadata);
    }

    // The "4/4" form appears only when every output is completed. A mixed post lists each status
    // with its own count, and an empty one gives an empty text.
    void postStatusSummary_data() {
        QTest::addColumn<QList<int>>("list");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mixed") << QList<int>{int(DownloadStatus::downloading), int(DownloadStatus::completed),
                                             int(DownloadStatus::completed), int(DownloadStatus::completed)}
                               << "Downloading 1 / Completed 3";
        QTest::newRow("all completed") << QList<int>(4, int(DownloadStatus::completed)) << "Completed 4/4";
        QTest::newRow("none") << QList<int>{} << "";
    }
    void postStatusSummary() {
        QFETCH(QList<int>, list);
        QFETCH(QString, expected);
        QList<DownloadStatus> values;
        for (const int status : list)
            values << DownloadStatus(status);
        QCOMPARE(tikTokPostStatusSummary(statuses(values)), expected);
    }

    // A name without an extension counts as FILE here, unlike in GroupedCards::formatCounts(),
    // which leaves such a member out. The description puts formats first, then failed before
    // completed, and a known uploader goes in front of it all. The folder target is id 1, the
    // completed output.
    void postDescriptionAndLinks() {
        QList<DownloadEntity> outputs{download(1, DownloadStatus::completed, QStringLiteral("clip")),
                                      download(2, DownloadStatus::failed, QStringLiteral("photo.JPG"))};
        // With the first output's own link gone, the source has to come from the second one's
        // collection link. That link is padded with spaces, as is the uploader below, to check
        // that both are trimmed.
        outputs[0].url.clear();
        outputs[1].sourceCollectionUrl = QStringLiteral(" https://www.tiktok.com/@a/photo/7 ");
        QCOMPARE(TikTokPostDetail::formatSummary(outputs), QStringLiteral("1 FILE + 1 JPG"));
        QCOMPARE(TikTokPostDetail::description(outputs),
                 QStringLiteral("1 FILE + 1 JPG / Failed 1 / Completed 1"));
        outputs[1].uploader = QStringLiteral(" maker ");
        QVERIFY(TikTokPostDetail::description(outputs).startsWith(QStringLiteral("maker / ")));
        QCOMPARE(TikTokPostDetail::sourceUrl(outputs), QStringLiteral("https://www.tiktok.com/@a/photo/7"));
        QCOMPARE(TikTokPostDetail::folderTarget(outputs)->id, 1);
    }

    // Id 9 is selected but belongs to another post. Toggling a partial selection adds the missing
    // 1 and 3, and toggling a full one removes 1 to 3; 9 survives both, since only the post's own
    // ids may change.
    void selectAllActsOnThePostOnly() {
        const QSet<qint64> ids{1, 2, 3};
        const QSet<qint64> partly{2, 9};
        QCOMPARE(TikTokPostDetail::selectAllState(ids, partly), TikTokPostDetail::SelectAllState::some);
        const QSet<qint64> all = TikTokPostDetail::toggledSelection(ids, partly);
        QCOMPARE(all, (QSet<qint64>{1, 2, 3, 9}));
        QCOMPARE(TikTokPostDetail::selectAllState(ids, all), TikTokPostDetail::SelectAllState::all);
        QCOMPARE(TikTokPostDetail::toggledSelection(ids, all), QSet<qint64>{9});
        // A post without outputs reads as none, although "every id is selected" would hold
        // trivially for an empty set.
        QCOMPARE(TikTokPostDetail::selectAllState({}, all), TikTokPostDetail::SelectAllState::none);
    }
};

KORVEL_TEST_CLASS(GroupedCardsTest);
#include "tst_grouped_cards.moc"
