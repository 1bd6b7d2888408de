/*
 * Drives the support screen from stored incidents up to the drawn window. Small builders make
 * downloads, incident JSON and record lists; fakes fill the ports, and ScreenFixture joins them to
 * the real dismissed failures and diagnostics. Some tests call the domain functions directly,
 * others change a fake's list and read the model's cards again, and the last ones load the screen
 * in a window, click and measure its items. Ages are counted back from one fixed instant that the
 * manual clock also starts at, so they don't depend on the day of the run.
 */
#include "ticket_desk_fixture.h"
#include "core/network/state_cell.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/support/data/dismissed_failures_store.h"
#include "features/support/domain/error_diagnostics.h"
#include "features/support/domain/failed_download_rows.h"
#include "features/support/domain/failure_groups.h"
#include "features/support/domain/support_screen_ports.h"
#include "features/support/presentation/support_action_strip.h"
#include "features/support/presentation/support_faq_model.h"
#include "features/support/presentation/support_screen_host.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/shot_rows.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

// How a downloads list moves on from four rows: 1 downloading, 2 failed, 3 completed, 4 failed.
enum class ListChange { progressOfAnother, aRowFails, aFailedRowIsRetried, aFailedRowChanges, aFailedRowGoesAsAnotherComes,
                        aRowIsAdded, failedRowsSwap, aRevisionIsSkipped, theSameRevisionAgain };
// Both types travel through test data columns. The macro belongs at global scope, so they are
// declared before the unnamed namespace opens.
Q_DECLARE_METATYPE(korvel::Brand)
Q_DECLARE_METATYPE(ListChange)

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// The ages below are counted back from here and the manual clocks start here too; moving one
// without the other would change how recent an incident looks.
const Instant kScreenNow = Instant(std::chrono::seconds(1'765'000'000));
using Code = DownloadErrorCode;

// A failed download whose last update lies `minutesAgo` before kScreenNow, so a larger number
// means an older failure. Calls that leave out the url share the same one, which lets the grouping
// test show that the link does not decide the group.
DownloadEntity failed(qint64 id, Code code, const QString& title, int minutesAgo, const QString& platform = u"youtube"_s,
                      const QString& url = u"https://www.youtube.com/watch?v=abcdefghijk"_s)
{
    DownloadEntity download;
    download.id = id;
    download.url = url;
    download.platform = platform;
    download.title = title;
    download.filename = title + u".mp4"_s;
    download.status = DownloadStatus::failed;
    download.errorMessage = DownloadErrorCodeX::toStoredMessage(code, u"detail"_s);
    download.updatedAt = kScreenNow - std::chrono::minutes(minutesAgo);
    return download;
}

// One incident as an element of the stored JSON array. The code comes first in the parameters but
// second in the text. The two-argument arg fills %1 and %2 in one pass; the later calls each take
// the lowest marker left, %3 for the milliseconds and then %4 for the bare true or false, so their
// order matters.
QString incident(const char* code, const char* platform, int minutesAgo, bool healed = false)
{
    return u"{\"p\":\"%1\",\"c\":\"%2\",\"t\":%3,\"h\":%4}"_s.arg(QLatin1String(platform), QLatin1String(code))
        .arg(toMillisecondsSinceEpoch(kScreenNow - std::chrono::minutes(minutesAgo)))
        .arg(healed ? u"true"_s : u"false"_s);
}

DownloadEntity row(qint64 id, DownloadStatus status)
{
    DownloadEntity download;
    download.id = id;
    download.status = status;
    return download;
}

// The ids of the records `next` does not share with `previous`, as the downloads state names them.
QSet<qint64> changedSince(const DownloadRecords& previous, const DownloadRecords& next)
{
    // Only the records of `next` are walked, so a removed row is not named, and rows that merely
    // swap places give an empty set. FailedDownloadRows has to notice both without help from these
    // ids.
    QSet<qint64> changed;
    for (const DownloadRecord& record : next.records())
        if (!previous.records().contains(record))
            changed.insert(record->id);
    return changed;
}

// Copies the row, changes the copy and puts it back in the same place. The list comes in by value,
// so the caller's stays as the earlier state, and changedSince on the pair then names just the
// altered row.
DownloadRecords withRow(DownloadRecords list, qsizetype at, const std::function<void(DownloadEntity&)>& change)
{
    DownloadEntity download = list[at];
    change(download);
    list.replace(at, std::move(download));
    return list;
}

QList<qint64> rowIdsOf(const DownloadRecords& list)
{
    QList<qint64> ids;
    for (const DownloadEntity& download : list)
        ids << download.id;
    return ids;
}

// Joins ready-made elements without checking them, so a test can slip a malformed one in among
// good ones.
QString incidents(const QStringList& list) { return u"["_s + list.join(u',') + u"]"_s; }

QStringList actionKeys(const ErrorDiagnosis& diagnosis)
{
    QStringList keys;
    for (const RecommendedAction& action : diagnosis.actions)
        keys << action.key;
    return keys;
}

// Hands out whatever list a test gave it, without filtering by status. Once a model exists, use
// replace: it emits changed after the new list is in place, so a listener that reads at once gets
// the new rows, while writing to `list` directly tells nobody.
class ListedFailures final : public SupportDownloadsSource {
public:
    QList<DownloadEntity> list;
    QList<DownloadEntity> failedDownloads() const override { return list; }
    void replace(QList<DownloadEntity> next)
    {
        list = std::move(next);
        Q_EMIT changed();
    }
};

// Records what the screen asks for instead of doing it. The coroutines never suspend, so a test
// needs no event source of its own to finish them. retryAnswer decides whether a retry counts as
// started. newTicket answers false every time and keeps subject, message and category in that
// order, which the ticket checks address as 0, 1 and 2.
class RecordingActions final : public SupportScreenActions {
public:
    bool retryAnswer = true;
    QList<qint64> retried;
    QList<std::optional<QString>> settings;
    QStringList infos;
    int mails = 0;
    int assistantOpened = 0;

    QCoro::Task<bool> retry(View, qint64 id) override
    {
        retried << id;
        co_return retryAnswer;
    }
    QCoro::Task<> openInBrowser(View, DownloadEntity) override { co_return; }
    void openSettings(std::optional<QString> section) override { settings << section; }
    void openAssistant() override { ++assistantOpened; }
    QCoro::Task<> writeToUs(View) override
    {
        ++mails;
        co_return;
    }
    void showInfo(const QString& message) override { infos << message; }
    void showError(const QString& message) override { errors << message; }
    QCoro::Task<bool> newTicket(View, QString subject, QString message, QString category) override
    {
        tickets << QStringList{subject, message, category};
        co_return false;
    }
    QStringList errors;
    QList<QStringList> tickets;
};

// The sites the test says have stored cookies.
class KnownCookies final : public SupportCookiesSource {
public:
    QStringList platforms;
    // Case is ignored, so `YouTube` set by a test matches the stored platform `youtube`.
    bool hasCookiesFor(const QString& platform) const override { return platforms.contains(platform, Qt::CaseInsensitive); }
    void set(QStringList known)
    {
        platforms = std::move(known);
        Q_EMIT changed();
    }
};

// The screen over real dismissed failures in a preference store.
struct ScreenFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kScreenNow);
    // Members are initialised in the order they are declared, and `dismissed` is built from
    // `preferences`, so this one must stay above it. waitTask turns the asynchronous open into a
    // finished value.
    std::shared_ptr<PreferenceStore> preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::shared_ptr<ListedFailures> downloads = std::make_shared<ListedFailures>();
    std::shared_ptr<DismissedFailuresStore> dismissed = std::make_shared<DismissedFailuresStore>(preferences);
    std::shared_ptr<RecordingActions> actions = std::make_shared<RecordingActions>();
    std::shared_ptr<StateCell<QString>> focus = std::make_shared<StateCell<QString>>();
    std::shared_ptr<KnownCookies> cookies = std::make_shared<KnownCookies>();

    // Each call builds new diagnostics from the incident text but hands out the same shared fakes
    // and clock, so several models made from one fixture see the same downloads, dismissals and
    // focus cell.
    SupportScreenModel::Parts parts(std::optional<QString> incidentsText = std::nullopt, Brand brand = Brand::korvel)
    {
        return {downloads, dismissed, std::make_shared<ErrorDiagnostics>(incidentsText, clock), actions, focus, cookies, brand};
    }
};

} // namespace

class SupportScreenTest : public QObject {
    Q_OBJECT

    EnglishTranslations m_english;

private Q_SLOTS:
    void actionsFollowTheCode_data()
    {
        // An empty `section` stands for no section at all, because the check turns a missing value
        // into an empty string. The membership and browser context rows expect no actions: their
        // diagnosis recommends nothing.
        QTest::addColumn<int>("codeValue");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("section");
        QTest::newRow("offline") << int(Code::networkOffline) << QStringList{u"checkConnection"_s, u"autoRetryNetwork"_s} << u"advanced"_s;
        QTest::newRow("timeout, cold") << int(Code::networkTimeout) << QStringList{u"waitAndRetry"_s} << QString();
        QTest::newRow("ssl") << int(Code::sslError) << QStringList{u"checkVpnAntivirus"_s, u"retryManualGeneric"_s} << u"advanced"_s;
        QTest::newRow("membership") << int(Code::membershipRequired) << QStringList() << QString();
        QTest::newRow("browser context") << int(Code::browserContextRequired) << QStringList() << QString();
        QTest::newRow("format") << int(Code::formatUnavailable) << QStringList{u"tryAltQuality"_s} << QString();
        QTest::newRow("disk full") << int(Code::diskFull) << QStringList{u"freeDisk"_s, u"changeSavePathDisk"_s} << u"files"_s;
        QTest::newRow("ffmpeg") << int(Code::ffmpegError) << QStringList{u"updateYtdlpFfmpeg"_s, u"tryAltQualityFfmpeg"_s} << QString();
        QTest::newRow("pot") << int(Code::potUnavailable) << QStringList{u"repairTools"_s} << QString();
        QTest::newRow("unknown") << int(Code::unknown) << QStringList{u"retryManualGeneric"_s, u"updateYtdlpUnknown"_s} << QString();
    }
    void actionsFollowTheCode()
    {
        QFETCH(int, codeValue);
        const auto code = Code(codeValue);
        QFETCH(QStringList, keys);
        QFETCH(QString, section);
        // Without incidents there are no patterns, so the actions seen here depend on the code
        // alone.
        const ErrorDiagnostics diagnostics(std::nullopt, std::make_shared<ManualClock>(kScreenNow));
        const ErrorDiagnosis diagnosis = diagnostics.diagnose(failed(1, code, u"Clip"_s, 1));
        QVERIFY(diagnosis.code == code);
        QCOMPARE(actionKeys(diagnosis), keys);
        // A description that still begins with `diagnostics.` would be a translation key that
        // found no text.
        for (const RecommendedAction& action : diagnosis.actions)
            QVERIFY2(!action.description.startsWith(u"diagnostics."_s), qPrintable(action.description));
        QCOMPARE(settingsSectionForRecommendedActions(diagnosis.actions).value_or(QString()), section);
        QCOMPARE(diagnosis.title, DownloadErrorCodeX::hint(code, [](const QString& k) { return AppLocalizations::tr(k); }));
    }

    // Two incidents, 300 and 120 minutes old, already form a pattern of count 2 but leave the
    // title and actions plain. A third, 60 minutes old, makes it hot: the title gets its prefix
    // and `tryVpnHot` joins the actions. The span told in the explanation is 300 − 60 = 240
    // minutes, shown as 4 h.
    void aThirdRecentIncidentMakesThePatternHot()
    {
        const auto clock = std::make_shared<ManualClock>(kScreenNow);
        const QStringList two{incident("networkTimeout", "youtube", 300), incident("networkTimeout", "youtube", 120)};
        const DownloadEntity download = failed(1, Code::networkTimeout, u"Clip"_s, 1);
        const ErrorDiagnostics cold(incidents(two), clock);
        QCOMPARE(cold.patterns().size(), 1);
        QCOMPARE(cold.patterns().first().count, 2);
        const ErrorDiagnosis plain = cold.diagnose(download);
        QCOMPARE(actionKeys(plain), QStringList{u"waitAndRetry"_s});
        QVERIFY(!plain.title.startsWith(AppLocalizations::tr(u"diagnostics.titlePatternPrefix"_s)));

        const ErrorDiagnostics hot(incidents(two + QStringList{incident("networkTimeout", "youtube", 60)}), clock);
        const ErrorDiagnosis strong = hot.diagnose(download);
        QVERIFY(strong.title.startsWith(AppLocalizations::tr(u"diagnostics.titlePatternPrefix"_s)));
        QCOMPARE(actionKeys(strong), (QStringList{u"waitAndRetry"_s, u"tryVpnHot"_s}));
        // Four hours from the first to the last, none healed.
        QVERIFY2(strong.explanation.contains(u"3"_s) && strong.explanation.contains(u"4 h"_s), qPrintable(strong.explanation));
        QVERIFY(strong.explanation.contains(AppLocalizations::tr(u"diagnostics.patternHealedNone"_s)));
        // A day later the same pattern has cooled down.
        clock->advance(std::chrono::hours(25));
        // The newest incident is 26 hours old by now. The same object is asked again, so the age
        // must be taken from the clock at each diagnose and not be fixed when the incidents are
        // read.
        QCOMPARE(actionKeys(hot.diagnose(download)), QStringList{u"waitAndRetry"_s});
    }

    void aCrossSitePatternOutweighsASmallerSiteOne()
    {
        QStringList list;
        // Vimeo's four incidents make a site pattern, YouTube's single one makes none, and all
        // five together make the cross-site pattern, hence the two patterns expected below.
        for (int i = 0; i < 4; ++i)
            list << incident("rateLimited", "vimeo", 10 + i);
        list << incident("rateLimited", "youtube", 5);
        const ErrorDiagnostics diagnostics(incidents(list), std::make_shared<ManualClock>(kScreenNow));
        QCOMPARE(diagnostics.patterns().size(), 2);
        const ErrorDiagnosis diagnosis = diagnostics.diagnose(failed(1, Code::rateLimited, u"Clip"_s, 1, u"vimeo"_s, u"https://vimeo.com/1"_s));
        // The cross-site pattern of 5 is chosen over vimeo's 4.
        QVERIFY2(diagnosis.explanation.contains(u"5"_s), qPrintable(diagnosis.explanation));
        // Three incidents on one site make no cross-site pattern.
        const ErrorDiagnostics oneSite(incidents({incident("sslError", "x", 3), incident("sslError", "x", 2), incident("sslError", "x", 1)}),
                                       std::make_shared<ManualClock>(kScreenNow));
        QCOMPARE(oneSite.patterns().size(), 1);
        // A platform that is set marks the pattern as belonging to one site.
        QVERIFY(oneSite.patterns().first().platform);
    }

    void unreadableIncidentsGiveNoPatterns_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("an object") << u"{}"_s;
        QTest::newRow("not JSON") << u"[{"_s;
        // 1e400 does not fit a double, so no time can be made of it.
        QTest::newRow("a time beyond range") << u"[{\"p\":\"a\",\"c\":\"diskFull\",\"t\":1e400}]"_s;
        QTest::newRow("a code as a number") << u"[{\"p\":\"a\",\"c\":3,\"t\":1}]"_s;
        // Two disk errors on one site would be a pattern by themselves, just as two timeouts are
        // in the hot pattern test. The stray array beside them is no incident, and it makes the
        // whole text count as unreadable instead of being skipped.
        QTest::newRow("one bad among good") << incidents({incident("diskFull", "a", 1), incident("diskFull", "a", 2), u"[]"_s});
    }
    void unreadableIncidentsGiveNoPatterns()
    {
        QFETCH(QString, stored);
        const ErrorDiagnostics diagnostics(stored, std::make_shared<ManualClock>(kScreenNow));
        QVERIFY(diagnostics.patterns().isEmpty());
    }

    void incidentsKeepTheirStoredForm()
    {
        // A code that is not known is read as `unknown` and a null `h` as false, and both are
        // written back that way, so the stored name is not kept. A null `u`, the time to the last
        // millisecond and the order of the keys survive the round trip.
        const QString stored = u"[{\"p\":\"youtube\",\"c\":\"noSuchCode\",\"d\":\"x\",\"u\":null,\"t\":1700000000123,\"h\":null}]"_s;
        const QList<ErrorIncident> read = parseErrorIncidents(stored);
        QVERIFY(read.first().code == Code::unknown);
        QCOMPARE(errorIncidentsToJson(read),
                 u"[{\"p\":\"youtube\",\"c\":\"unknown\",\"d\":\"x\",\"u\":null,\"t\":1700000000123,\"h\":false}]"_s);
    }

    void failuresGroupByDownload()
    {
        // Groups go by error code and title, with case and outer spaces ignored: ids 1, 2 and 3
        // belong together although id 2 is titled `song `, while id 5 has the same title but
        // another code. Groups are ordered by their newest failure, here 1, 5 and 10 minutes ago,
        // and inside a group the newest comes first, hence 2, 3, 1.
        QList<DownloadEntity> list{failed(1, Code::networkTimeout, u"Song"_s, 30), failed(2, Code::networkTimeout, u"song "_s, 10),
                                   failed(3, Code::networkTimeout, u"Song"_s, 20), failed(4, Code::networkTimeout, u"Other"_s, 5),
                                   failed(5, Code::diskFull, u"Song"_s, 1)};
        const QList<FailureGroup> groups = recentFailureGroups(list, {});
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).latest().id, 5);
        QCOMPARE(groups.at(1).latest().id, 4);
        QCOMPARE(groups.at(2).ids(), (QList<qint64>{2, 3, 1}));
        // A dismissed id hides only itself: another with the same key still shows.
        const QList<FailureGroup> rest = recentFailureGroups(list, {2, 3, 5});
        // With 2, 3 and 5 hidden, the timeout group shrinks to id 1 and ranks by that failure's 30
        // minutes, behind id 4.
        QCOMPARE(rest.size(), 2);
        QCOMPARE(rest.at(1).ids(), QList<qint64>{1});
        // The groups keep the records they were read from when the list moves on.
        list[1].title = u"Renamed"_s;
        list.remove(0, 4);
        QCOMPARE(groups.at(2).latest().id, 2);
        QCOMPARE(groups.at(2).latest().title, u"song "_s);
        QCOMPARE(groups.at(1).latest().title, u"Other"_s);
        // The site's name goes before the title unless the title already has it, so `YouTube mix`
        // does not name the site twice.
        QCOMPARE(supportTicketSubject(u"YouTube"_s, u"YouTube mix"_s), u"YouTube mix"_s);
        QCOMPARE(supportTicketSubject(u"YouTube"_s, u"Song"_s), u"YouTube — Song"_s);
    }

    void theFailedRowsFollowTheirList_data()
    {
        // `changed` is the answer expected from read: true when the failed rows, their content or
        // their order differ from the last read. A failed row with a new retry count is therefore
        // a change though the ids stay 2 and 4, while a new pending row is not.
        QTest::addColumn<ListChange>("change");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QList<qint64>>("failedIds");
        QTest::newRow("progress of another row") << ListChange::progressOfAnother << false << QList<qint64>{2, 4};
        QTest::newRow("a row fails") << ListChange::aRowFails << true << QList<qint64>{1, 2, 4};
        QTest::newRow("a failed row is retried") << ListChange::aFailedRowIsRetried << true << QList<qint64>{4};
        QTest::newRow("a failed row changes") << ListChange::aFailedRowChanges << true << QList<qint64>{2, 4};
        QTest::newRow("a failed row goes as another comes") << ListChange::aFailedRowGoesAsAnotherComes << true << QList<qint64>{4};
        QTest::newRow("a row is added") << ListChange::aRowIsAdded << false << QList<qint64>{2, 4};
        QTest::newRow("failed rows swap places") << ListChange::failedRowsSwap << true << QList<qint64>{4, 2};
        QTest::newRow("a revision is skipped") << ListChange::aRevisionIsSkipped << true << QList<qint64>{2, 3, 4};
        QTest::newRow("the same revision again") << ListChange::theSameRevisionAgain << false << QList<qint64>{2, 4};
    }

    // Each change is followed by a progress tick and by row 3 failing, so a
    // shortcut that kept stale places would show in the next reads; each
    // read plain, then with its list's failed count.
    void theFailedRowsFollowTheirList()
    {
        QFETCH(ListChange, change);
        QFETCH(bool, changed);
        QFETCH(QList<qint64>, failedIds);
        for (const bool counted : {false, true}) {
            const DownloadRecords first{row(1, DownloadStatus::downloading), row(2, DownloadStatus::failed),
                                        row(3, DownloadStatus::completed), row(4, DownloadStatus::failed)};
            FailedDownloadRows rows;
            // The two passes differ in the last argument: the first gives nullopt, so the reader
            // must find the failed rows without a count, the second gives the true number. Both
            // have to lead to the same answers.
            const auto read = [&](const DownloadRecords& list, quint64 revision, const QSet<qint64>& changedIds) {
                const auto failed = std::count_if(list.begin(), list.end(), [](const DownloadEntity& download) {
                    return download.status == DownloadStatus::failed;
                });
                return rows.read(list, revision, changedIds, counted ? std::optional<qsizetype>(failed) : std::nullopt);
            };
            // Against an empty list all four records are new, so the first read is told about each
            // of them.
            QVERIFY(read(first, 1, changedSince({}, first)));
            QCOMPARE(rowIdsOf(rows.failed()), (QList<qint64>{2, 4}));
            const auto progress = [](DownloadEntity& download) { download.downloadedBytes += 1024; };
            DownloadRecords next = first;
            quint64 revision = 2;
            switch (change) {
            // Places count from 0: place 0 is row 1 and place 3 is row 4.
            case ListChange::progressOfAnother: next = withRow(first, 0, progress); break;
            case ListChange::aRowFails: next = withRow(first, 0, [](DownloadEntity& d) { d.status = DownloadStatus::failed; }); break;
            case ListChange::aFailedRowIsRetried: next = withRow(first, 1, [](DownloadEntity& d) { d.status = DownloadStatus::queued; }); break;
            case ListChange::aFailedRowChanges: next = withRow(first, 3, [](DownloadEntity& d) { ++d.retryCount; }); break;
            case ListChange::aFailedRowGoesAsAnotherComes:
                // Row 2 leaves and row 5 arrives, so the length stays four and the changed ids
                // name only 5. A reader that trusted those two signs alone would go on showing a
                // failed row that is gone.
                next.remove(1);
                next.append(std::make_shared<const DownloadEntity>(row(5, DownloadStatus::downloading)));
                break;
            case ListChange::aRowIsAdded: next.append(std::make_shared<const DownloadEntity>(row(5, DownloadStatus::pending))); break;
            case ListChange::failedRowsSwap:
                // Records already in the list trade places, so none is new and the changed set is
                // empty; only the order gives the change away.
                next.replace(1, first.record(3));
                next.replace(3, first.record(1));
                break;
            case ListChange::aRevisionIsSkipped:
                next = withRow(first, 2, [](DownloadEntity& d) { d.status = DownloadStatus::failed; });
                // Revision 2 is never read. The step from 1 to 3 is the reader's only sign that
                // the empty set of changed ids doesn't mean an unchanged list.
                revision = 3;
                break;
            // `next` is still `first` here, so nothing may be reported.
            case ListChange::theSameRevisionAgain: revision = 1; break;
            }
            // A skipped revision's changed ids describe a list this reader never saw.
            const QSet<qint64> changedIds = change == ListChange::aRevisionIsSkipped ? QSet<qint64>{} : changedSince(first, next);
            QCOMPARE(read(next, revision, changedIds), changed);
            QCOMPARE(rowIdsOf(rows.failed()), failedIds);

            // The row that ticks must not be a failed one, since a tick has to leave the result
            // alone. Row 5 does it when it has replaced row 2, otherwise row 1. If row 1 itself
            // has failed, the tick is left out and the same list is read under the next revision.
            const qsizetype downloading = rowIdsOf(next).indexOf(change == ListChange::aFailedRowGoesAsAnotherComes ? 5 : 1);
            const DownloadRecords ticked = failedIds.contains(1) ? next : withRow(next, downloading, progress);
            QVERIFY(!read(ticked, revision + 1, changedSince(next, ticked)));
            QCOMPARE(rowIdsOf(rows.failed()), failedIds);
            // In the skipped revision case row 3 has already failed, so the last step would have
            // nothing to add.
            if (failedIds.contains(3))
                continue;
            // Row 3 is looked up by id because its place can move: it is normally 2, but 1 once
            // row 2 has been removed. A remembered place would pick the wrong row.
            const DownloadRecords third = withRow(ticked, rowIdsOf(ticked).indexOf(3), [](DownloadEntity& d) { d.status = DownloadStatus::failed; });
            QVERIFY(read(third, revision + 2, changedSince(ticked, third)));
            QVERIFY(rowIdsOf(rows.failed()).contains(3));
            QCOMPARE(rows.failed().size(), failedIds.size() + 1);
        }
    }

    // A list counted without failed rows leaves none, whichever revision it is.
    void aListCountedWithoutFailedRowsHasNone()
    {
        // Revision 2 settles the only failed row, which is a change. Revision 5 skips two and
        // names no ids, yet a count of 0 against a result that is already empty is no change.
        // Revision 6 brings the first list back and shows that the empty result does not stick.
        const DownloadRecords first{row(1, DownloadStatus::failed), row(2, DownloadStatus::completed)};
        const DownloadRecords settled = withRow(first, 0, [](DownloadEntity& d) { d.status = DownloadStatus::completed; });
        FailedDownloadRows rows;
        QVERIFY(rows.read(first, 1, changedSince({}, first), 1));
        QVERIFY(rows.read(settled, 2, changedSince(first, settled), 0));
        QVERIFY(rows.failed().isEmpty());
        QVERIFY(!rows.read(settled, 5, {}, 0));
        QVERIFY(rows.read(first, 6, changedSince(settled, first), 1));
        QCOMPARE(rowIdsOf(rows.failed()), (QList<qint64>{1}));
    }

    void dismissedFailuresAreStoredAsDecimalTexts()
    {
        ScreenFixture fixture;
        QVERIFY(waitTask(fixture.preferences->setStringList(DismissedFailuresStore::kPreferenceKey, {u"12"_s, u"x"_s, u"7"_s})));
        // A second store over the same preferences, made after the raw texts are written, so that
        // it starts from them.
        DismissedFailuresStore store(fixture.preferences);
        QCOMPARE(store.ids(), (QSet<qint64>{12, 7}));
        waitTask(store.dismiss({3, 12}));
        // `x` is no number: it is left out of the ids and is gone from the stored list once
        // dismiss writes it. 12 was dismissed already and is not stored twice, and the new 3 goes
        // to the end.
        QCOMPARE(fixture.preferences->getStringList(DismissedFailuresStore::kPreferenceKey), (QStringList{u"12"_s, u"7"_s, u"3"_s}));
        waitTask(store.restoreAll());
        QVERIFY(store.ids().isEmpty());
        // Having nothing dismissed is stored as no value at all, not as an empty list.
        QVERIFY(!fixture.preferences->getStringList(DismissedFailuresStore::kPreferenceKey));
    }

    void theScreenOpensOnProblemsOnlyWithAFailure()
    {
        ScreenFixture fixture;
        SupportScreenModel empty(fixture.parts());
        QVERIFY(!empty.problemsTab());
        fixture.downloads->replace({failed(1, Code::diskFull, u"Clip"_s, 1)});
        // Decided once: a failure coming later does not switch it.
        QVERIFY(!empty.problemsTab());
        SupportScreenModel model(fixture.parts());
        QVERIFY(model.problemsTab());
        QCOMPARE(model.failures().size(), 1);
        model.dismissAll();
        // Read right after the call with no wait, so a dismissal has to show in the model at once.
        // The tab stays on problems although the list is empty now, and the dismissed count tells
        // that there is something to restore.
        QVERIFY(model.failures().isEmpty());
        QVERIFY(model.problemsTab());
        QCOMPARE(model.dismissedCount(), 1);
        model.restoreDismissed();
        QCOMPARE(model.failures().size(), 1);
    }

    void problemRowsOpenTheFirstAndRememberTheRest()
    {
        ScreenFixture fixture;
        // parts() takes Brand::korvel unless told otherwise, and that brand has no row pages. The
        // expanded states are tried with the brand that has them.
        QVERIFY(!SupportScreenModel(fixture.parts()).rowPages());
        fixture.downloads->replace({failed(1, Code::diskFull, u"Older"_s, 30), failed(2, Code::diskFull, u"Newer"_s, 20)});
        SupportScreenModel model(fixture.parts(std::nullopt, Brand::dunvale));
        QVERIFY(model.rowPages());
        // Keyed by the newest id of each group, which is why a group appears under another key as
        // soon as a newer failure joins it.
        const auto openRows = [&] {
            QMap<qint64, bool> open;
            for (const SupportFailureCard& card : model.failures())
                open.insert(card.latestId, card.expanded);
            return open;
        };
        QCOMPARE(openRows(), (QMap<qint64, bool>{{2, true}, {1, false}}));
        // Both rows are switched against their opening state, so the next check can tell a
        // remembered state from a default one.
        model.setExpanded(2, false);
        model.setExpanded(1, true);
        // A newer group leads and opens; the others keep what they were.
        fixture.downloads->replace({failed(1, Code::diskFull, u"Older"_s, 30), failed(2, Code::diskFull, u"Newer"_s, 20),
                                    failed(3, Code::networkTimeout, u"Newest"_s, 10)});
        QCOMPARE(openRows(), (QMap<qint64, bool>{{3, true}, {2, false}, {1, true}}));
        // A new failure of a group is a fresh row, closed unless it leads.
        fixture.downloads->replace({failed(1, Code::diskFull, u"Older"_s, 30), failed(4, Code::diskFull, u"Older"_s, 15),
                                    failed(3, Code::networkTimeout, u"Newest"_s, 10)});
        // Id 4 joins the `Older` group, 15 minutes old against 30, and becomes its newest. The row
        // was open as 1 but now appears as 4, so it starts closed. Row 2 went with its download,
        // and 3 still leads.
        QCOMPARE(openRows(), (QMap<qint64, bool>{{3, true}, {4, false}}));
    }

    void theActionStripStandsBesideTheNameWhileItFits_data()
    {
        QTest::addColumn<QList<double>>("labels");
        QTest::addColumn<double>("rowWidth");
        QTest::addColumn<double>("stripWidth");
        QTest::addColumn<bool>("beside");
        // The labels add up to 190 and the strip is 286 wide, so three buttons add 96; a single
        // button adds 24 to its label of 100. The strip stands beside the name when at least 530
        // of the row is left: 1000 − 286 leaves 714, 800 − 286 only 514, 654 − 124 exactly 530 and
        // 653 − 124 one less.
        QTest::newRow("three buttons, wide row") << QList<double>{60, 40, 90} << 1000.0 << 286.0 << true;
        QTest::newRow("three buttons, narrow row") << QList<double>{60, 40, 90} << 800.0 << 286.0 << false;
        QTest::newRow("exactly enough room") << QList<double>{100} << 654.0 << 124.0 << true;
        QTest::newRow("one short") << QList<double>{100} << 653.0 << 124.0 << false;
    }
    void theActionStripStandsBesideTheNameWhileItFits()
    {
        QFETCH(QList<double>, labels);
        QFETCH(double, rowWidth);
        QFETCH(double, stripWidth);
        QFETCH(bool, beside);
        QCOMPARE(supportActionStripWidth(labels), stripWidth);
        QCOMPARE(supportActionsFitInline(rowWidth, supportActionStripWidth(labels)), beside);
    }

    void aCardTellsTheDiagnosisOrTheSignIn()
    {
        ScreenFixture fixture;
        // The two disk errors have the same title once trimmed, so they form one card with two
        // attempts under id 2. The sign-in failure is the newest and comes first.
        fixture.downloads->replace({failed(1, Code::diskFull, u"  Holiday  "_s, 3), failed(2, Code::diskFull, u"Holiday"_s, 2),
                                    failed(3, Code::loginRequired, u"Private"_s, 1)});
        SupportScreenModel model(fixture.parts());
        QCOMPARE(model.failures().size(), 2);
        // This is a copy, so later cookie changes don't reach it; the checks after each
        // cookies->set read the card from the model again.
        const SupportFailureCard signIn = model.failures().at(0);
        QCOMPARE(signIn.subline, u"YouTube · "_s + AppLocalizations::tr(u"downloads.needsSignInTitle"_s, {u"YouTube"_s}));
        QCOMPARE(signIn.body, AppLocalizations::tr(u"downloads.needsSignIn"_s, {u"YouTube"_s}));
        QVERIFY(signIn.hints.isEmpty());
        // Cookies stored for the site (by its stored name, any case): the sign-in has expired.
        fixture.cookies->set({u"YouTube"_s});
        QCOMPARE(model.failures().at(0).body, AppLocalizations::tr(u"downloads.signInExpired"_s, {u"YouTube"_s}));
        fixture.cookies->set({u"vimeo"_s});
        QCOMPARE(model.failures().at(0).body, AppLocalizations::tr(u"downloads.needsSignIn"_s, {u"YouTube"_s}));
        QVERIFY(signIn.offersBrowser);
        const SupportFailureCard disk = model.failures().at(1);
        QCOMPARE(disk.name, u"Holiday"_s);
        QVERIFY(disk.subline.endsWith(AppLocalizations::tr(u"support.attempts"_s, {u"2"_s})));
        QCOMPARE(disk.hints, (QStringList{AppLocalizations::diagnosticsActionDesc(u"freeDisk"_s),
                                          AppLocalizations::diagnosticsActionDesc(u"changeSavePathDisk"_s)}));
        QVERIFY(disk.offersSettings && disk.offersRetry && !disk.offersBrowser);
        // The card is named by its newest id, and the section opened is the one its actions lead
        // to, the same `files` as for a full disk in the table of codes.
        model.openRecommendedSettings(disk.latestId);
        QCOMPARE(fixture.actions->settings, (QList<std::optional<QString>>{u"files"_s}));

        // A ticket about a failure carries the diagnosis, not the sign-in texts, and the link.
        model.newTicketAbout(signIn.latestId);
        model.newTicketAbout(disk.latestId);
        // Tickets are made through an asynchronous action, so they are waited for before they are
        // read. The sign-in ticket was asked for first and is expected first.
        QTRY_COMPARE(fixture.actions->tickets.size(), 2);
        const QStringList aboutSignIn = fixture.actions->tickets.at(0);
        QCOMPARE(aboutSignIn.at(0), AppLocalizations::tr(u"downloads.needsSignInTitle"_s, {u"YouTube"_s}));
        QVERIFY(aboutSignIn.at(1).startsWith(DownloadErrorCodeX::hint(Code::loginRequired, [](const QString& k) { return AppLocalizations::tr(k); })));
        QVERIFY(aboutSignIn.at(1).endsWith(u"\n\nhttps://www.youtube.com/watch?v=abcdefghijk"_s));
        QCOMPARE(aboutSignIn.at(2), u"technical"_s);
        // `Holiday` does not name the site, so the subject gets it in front, as
        // supportTicketSubject does.
        QVERIFY(fixture.actions->tickets.at(1).at(0).startsWith(u"YouTube — "_s));
    }

    void aRetryThatStartedSaysSo_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("started") << true;
        QTest::newRow("refused") << false;
    }
    void aRetryThatStartedSaysSo()
    {
        QFETCH(bool, started);
        ScreenFixture fixture;
        fixture.actions->retryAnswer = started;
        fixture.downloads->replace({failed(9, Code::networkTimeout, u"Clip"_s, 1)});
        SupportScreenModel model(fixture.parts());
        model.retry(9);
        // A refused retry reaches the actions too; it differs only in that no start is announced.
        QTRY_COMPARE(fixture.actions->retried, QList<qint64>{9});
        QCOMPARE(fixture.actions->infos, started ? QStringList{AppLocalizations::tr(u"support.retryStarted"_s)} : QStringList());
    }

    void theFaqOpensOnDownloadProblems()
    {
        auto focus = std::make_shared<StateCell<QString>>();
        SupportFaqModel faq(focus);
        // The model starts in a single category, whose 14 entries are the second number in the
        // sizes below, while the header counts the whole list of 61.
        QCOMPARE(faq.rows().size(), 14);
        QCOMPARE(faq.headerText(), AppLocalizations::tr(u"support.faqCount"_s, {u"61"_s}));
        QVERIFY(!faq.rows().first().question.startsWith(u"faq."_s));
        faq.selectCategory(-1);
        QList<int> sizes;
        // A row with a heading starts a new category, so the loop counts the rows of each. The
        // very first row has to carry a heading, or there would be no counter to raise. The ten
        // sizes add up to 61.
        for (const SupportFaqRow& row : faq.rows()) {
            if (!row.heading.isEmpty())
                sizes << 0;
            ++sizes.last();
            QVERIFY2(!row.answer.contains(u"{app}"_s), qPrintable(row.key));
        }
        QCOMPARE(sizes, (QList<int>{5, 14, 7, 4, 5, 5, 5, 5, 3, 8}));
        faq.setQuery(u"   "_s);
        // Blanks alone are not a search, so the full list stays and the first chip is not dimmed.
        QCOMPARE(faq.rows().size(), 61);
        QVERIFY(!faq.chips().at(0).dimmed);
        faq.setQuery(u"zzzq"_s);
        QVERIFY(faq.rows().isEmpty());
        QCOMPARE(faq.noMatchText(), AppLocalizations::tr(u"support.faqNoMatch"_s, {u"zzzq"_s}));
        QVERIFY(faq.chips().at(3).dimmed && !faq.chips().at(0).selected);
        // The search matches answers too, in any case, after the brand is put in.
        faq.setQuery(u"KORVEL KEEPS YT-DLP"_s);
        // A search through the raw text, with `{app}` still in place of the brand, would miss this
        // entry.
        QCOMPARE(faq.rows().size(), 1);
        QCOMPARE(faq.rows().first().key, u"updateEngine"_s);
    }

    void anEntryAskedForOpensOnce()
    {
        // The key is in the cell before the model exists, so the constructor has to look at the
        // present value and not just wait for a change. Emptying the cell marks the request as
        // taken.
        auto focus = std::make_shared<StateCell<QString>>(u"stuckAtZero"_s);
        SupportFaqModel faq(focus);
        QVERIFY(focus->state().isEmpty());
        QCOMPARE(faq.highlightedKey(), u"stuckAtZero"_s);
        // The studio category would hide the entry asked for next, and the search might. The
        // request has to clear the one and switch the other, or the opened row would not be seen.
        faq.selectCategory(int(FaqCategory::studio));
        faq.setQuery(u"proxy"_s);
        focus->set(u"cookieDbLocked"_s);
        QVERIFY(focus->state().isEmpty());
        QCOMPARE(faq.query(), QString());
        QVERIFY(faq.category() == FaqCategory::downloadProblems);
        int open = 0;
        for (const SupportFaqRow& row : faq.rows())
            open += row.expanded ? 1 : 0;
        // Just one row is open, so the entry opened by the constructor does not stay open beside
        // the new one.
        QCOMPARE(open, 1);
        // An unknown key changes nothing and is taken back.
        focus->set(u"noSuchEntry"_s);
        QVERIFY(focus->state().isEmpty());
        QCOMPARE(faq.highlightedKey(), u"cookieDbLocked"_s);
    }

    void theQuickHelpCountsTheFailuresInTheLanguagesForms_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("body");
        // English has one form for 1 and another for 2, while Russian changes both verb and noun
        // between 3 and 5, so a single plural text could not pass all rows.
        QTest::newRow("en_1") << u"en_US"_s << 1 << u"1 download failed recently."_s;
        QTest::newRow("en_2") << u"en_US"_s << 2 << u"2 downloads failed recently."_s;
        QTest::newRow("ru_3") << u"ru"_s << 3 << u"Недавно не удались 3 загрузки."_s;
        QTest::newRow("ru_5") << u"ru"_s << 5 << u"Недавно не удалось 5 загрузок."_s;
    }
    void theQuickHelpCountsTheFailuresInTheLanguagesForms()
    {
        QFETCH(QString, language);
        QFETCH(int, failures);
        QFETCH(QString, body);
        // Declared before the host and the view, so it is destroyed after them. The view comes
        // last and goes first, while the host it points to still exists.
        EnglishTranslations texts(language);
        ScreenFixture fixture;
        QList<DownloadEntity> list;
        // Different titles keep each failure in a group of its own, so the number is the same
        // whether groups or downloads are counted.
        for (int at = 1; at <= failures; ++at)
            list << failed(at, Code::diskFull, u"Video %1"_s.arg(at), at);
        fixture.downloads->replace(list);
        TicketDeskFixture desk;
        SupportScreenHost host(fixture.parts(std::nullopt), desk.pages());
        QByteArray scene = kThemedHostScene;
        // The screen is put into the shared scene by text replacement. If the scene no longer
        // holds the exact texts searched for, replace changes nothing and the wait for
        // `support-screen` fails. `host` is a required property, so it must be among the initial
        // ones given to makeView.
        scene.replace("import Korvel.L10n\n", "import Korvel.L10n\nimport Korvel.Support\n");
        scene.replace("    color: Theme.roles.background\n",
                      "    color: Theme.roles.background\n    required property SupportScreenHost host\n"
                      "    SupportScreen { anchors.fill: parent; host: parent.host }\n");
        auto view = makeView(scene, {{u"dark"_s, false}, {u"host"_s, QVariant::fromValue(&host)}}, QSize(900, 900));
        QVERIFY(view);
        QVERIFY(waitForItem(*view, u"support-screen"_s));
        // With failures in the list the model opens on the problems tab, so the help tab has to be
        // clicked before its card is looked for.
        click(findItem(view->contentItem(), u"support-tab-help"_s));
        QQuickItem* card = waitForItem(*view, u"support-quick-failed"_s);
        QVERIFY(card);
        QCOMPARE(card->property("body").toString(), body);
    }

    void theScreenShows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("help");
        QTest::addColumn<int>("width");
        QTest::addColumn<Brand>("brand");
        // Both brands run through the same six variants, and the prefix keeps the row names apart.
        // The widths 720 and 719 lie on either side of the point where the quick help goes from
        // three columns to one.
        for (const Brand brand : {Brand::korvel, Brand::dunvale}) {
            const QByteArray prefix = brand == Brand::korvel ? QByteArray() : QByteArray("dunvale_");
            QTest::newRow(prefix + "problems_light") << u"en_US"_s << false << false << 900 << brand;
            QTest::newRow(prefix + "problems_dark") << u"en_US"_s << true << false << 900 << brand;
            QTest::newRow(prefix + "problems_ar") << u"ar"_s << false << false << 900 << brand;
            QTest::newRow(prefix + "help_light_720") << u"en_US"_s << false << true << 720 << brand;
            QTest::newRow(prefix + "help_dark_719") << u"en_US"_s << true << true << 719 << brand;
            QTest::newRow(prefix + "help_ar") << u"ar"_s << false << true << 900 << brand;
        }
    }
    void theScreenShows()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(bool, help);
        QFETCH(int, width);
        QFETCH(Brand, brand);
        EnglishTranslations texts(language);
        ScreenFixture fixture;
        // Ids 1 and 2 form one group, shown as card 2. Id 3 is the newest and leads, which the
        // checks of the open and the closed row rely on.
        fixture.downloads->replace({failed(1, Code::diskFull, u"Holiday video"_s, 3), failed(2, Code::diskFull, u"Holiday video"_s, 2),
                                    failed(3, Code::loginRequired, u"<b>x</b>"_s, 1)});
        TicketDeskFixture desk;
        SupportScreenHost host(fixture.parts(std::nullopt, brand), desk.pages());
        QByteArray scene = kThemedHostScene;
        scene.replace("import Korvel.L10n\n", "import Korvel.L10n\nimport Korvel.Support\n");
        scene.replace("    color: Theme.roles.background\n",
                      "    color: Theme.roles.background\n    required property SupportScreenHost host\n"
                      "    SupportScreen { anchors.fill: parent; anchors.margins: 16; host: parent.host }\n");
        // The screen has margins of 16 on both sides, so a window 32 wider gives it exactly
        // `width`: 752 for the window leaves 720, which is still enough for three columns.
        auto view = makeView(scene, {{u"dark"_s, dark}, {u"host"_s, QVariant::fromValue(&host)}}, QSize(width + 32, 1100));
        QVERIFY(view);
        auto* screen = waitForItem(*view, u"support-screen"_s);
        QVERIFY(screen);
        // The model opens on problems because there are failures, so the other variants can look
        // for card 3 without a click.
        if (help)
            click(findItem(view->contentItem(), u"support-tab-help"_s));
        else
            QVERIFY(findItem(view->contentItem(), u"support-failure-3"_s));
        if (help) {
            QQuickItem* quick = waitForItem(*view, u"support-quick-help"_s);
            QVERIFY(quick);
            QCOMPARE(quick->property("columns").toInt(), width >= 720 ? 3 : 1);
        }
        const bool rows = brand == Brand::dunvale;
        QQuickItem* header = findItem(view->contentItem(), u"support-page-header"_s);
        QVERIFY(header);
        // The brand with row pages goes without the page header and has tabs 48 high instead of
        // 32.
        QCOMPARE(header->isVisible(), !rows);
        QCOMPARE(findItem(view->contentItem(), u"support-tabs"_s)->height(), rows ? 48.0 : 32.0);
        // The details of the open row may get their height only after loading, so that is waited
        // for. Both rows name their details alike, which is why the inner search starts from the
        // row's own item and not from the window.
        if (!help && rows) {
            // The leading row is open, the next one closed.
            QVERIFY(QTest::qWaitFor([&] { return findItem(findItem(view->contentItem(), u"support-failure-3"_s), u"support-failure-details"_s)->height() > 0; }));
            QCOMPARE(findItem(findItem(view->contentItem(), u"support-failure-2"_s), u"support-failure-details"_s)->isVisible(), false);
        }
        // Saved last: a failed check above leaves the function, so no picture is written for a
        // screen that did not pass.
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/support_screen_"_s + shotSuffix(*view) + u".png"_s));
    }
};

KORVEL_TEST_CLASS(SupportScreenTest);
#include "tst_support_screen.moc"
