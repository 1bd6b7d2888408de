/*
 * Checks how snooze state, capture preferences and a window position are read from and written to
 * JSON strings in a PreferenceStore, and how CapturePreferencesNotifier copes with a slow or
 * refusing store. StoreFixture runs the real PreferenceStore over an in-memory backend, so tests
 * can plant raw text, inspect what was stored and make writes fail. HeldPreferencesStore replaces
 * the stored preferences altogether where a read has to stay pending.
 */
#include "core/errors/app_exception.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/capture/data/capture_preference_stores.h"
#include "features/capture/presentation/capture_preferences_notifier.h"
#include "support/app_log_capture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Milliseconds since the epoch, shared by the stored JSON and the expected values. It does not fit
// in 32 bits, so a narrowed end time would fail the rows.
constexpr qint64 kEnd = 1'700'000'900'000;

struct StoreFixture {
    // Not owned: the store owns the backend, so this pointer is good only while the store lives.
    MemoryPreferenceBackend* backend = nullptr;
    std::shared_ptr<PreferenceStore> store;

    StoreFixture() {
        auto owned = std::make_unique<MemoryPreferenceBackend>();
        // Must be taken before the move below, which leaves owned empty.
        backend = owned.get();
        store = std::make_shared<PreferenceStore>(std::move(owned));
    }
    // A failed QVERIFY returns from the function it stands in, which is why this helper returns
    // void.
    void put(const QString& key, const QString& text) { QVERIFY(waitTask(store->setString(key, text))); }
};

// A preference store whose first read waits until the test lets it go.
class HeldPreferencesStore final : public QObject, public CapturePreferencesStore {
    Q_OBJECT
public:
    // The opposite of what the test chooses, so a late load that overwrote the choice would be
    // visible.
    CapturePreferences stored{true};
    std::vector<CapturePreferences> written;
    QCoro::Task<CapturePreferences> read() override {
        // A signal is not remembered: the read resumes only if it is already waiting here when
        // released() is emitted.
        co_await qCoro(this, &HeldPreferencesStore::released);
        co_return stored;
    }
    QCoro::Task<> write(CapturePreferences preferences) override {
        written.push_back(preferences);
        co_return;
    }
Q_SIGNALS:
    void released();
};

} // namespace

class TstCapturePreferenceStores : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void snoozeReadsAsStored_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<SnoozeDuration>>("duration");
        QTest::addColumn<std::optional<qint64>>("endsAtMs");
        // Tells whether reading must log a decode failure. Malformed JSON, wrong types and
        // impossible numbers warn; an unknown or missing duration and a list give the inactive
        // state silently.
        QTest::addColumn<bool>("warns");
        const auto none = std::optional<SnoozeDuration>{};
        const auto noEnd = std::optional<qint64>{};
        // The old name is still understood and becomes oneDay, with its end kept.
        QTest::newRow("legacy end of day") << QStringLiteral(R"({"duration":"untilEndOfDay","endsAtMs":%1})").arg(kEnd)
                                           << std::optional(SnoozeDuration::oneDay) << std::optional(kEnd) << false;
        // Only %1 is replaced, so the stored number is 1700000900000.9 and must read as kEnd, cut
        // and not rounded up.
        QTest::newRow("real end truncated") << QStringLiteral(R"({"duration":"oneHour","endsAtMs":%1.9})").arg(kEnd)
                                            << std::optional(SnoozeDuration::oneHour) << std::optional(kEnd) << false;
        // An end is of no use without a known duration, so the valid endsAtMs is dropped along
        // with the name.
        QTest::newRow("unknown name") << QStringLiteral(R"({"duration":"forever","endsAtMs":%1})").arg(kEnd) << none
                                      << noEnd << false;
        QTest::newRow("names are case-sensitive") << QStringLiteral(R"({"duration":"OneHour"})") << none << noEnd
                                                  << false;
        QTest::newRow("end alone") << QStringLiteral(R"({"endsAtMs":%1})").arg(kEnd) << none << noEnd << false;
        QTest::newRow("duration of the wrong type") << QStringLiteral(R"({"duration":5})") << none << noEnd << true;
        QTest::newRow("end of the wrong type") << QStringLiteral(R"({"duration":"oneHour","endsAtMs":"soon"})")
                                               << none << noEnd << true;
        // Valid JSON, but far outside what a 64-bit count of milliseconds can hold, so it has to
        // be refused before conversion.
        QTest::newRow("end beyond any date") << QStringLiteral(R"({"duration":"oneHour","endsAtMs":1e300})") << none
                                             << noEnd << true;
        QTest::newRow("not JSON") << QStringLiteral("{duration") << none << noEnd << true;
        QTest::newRow("a list") << QStringLiteral("[1]") << none << noEnd << false;
        QTest::newRow("manual without end") << QStringLiteral(R"({"duration":"untilManuallyResumed"})")
                                            << std::optional(SnoozeDuration::untilManuallyResumed) << noEnd << false;
    }
    void snoozeReadsAsStored() {
        QFETCH(QString, stored);
        QFETCH(std::optional<SnoozeDuration>, duration);
        QFETCH(std::optional<qint64>, endsAtMs);
        QFETCH(bool, warns);
        const AppLogCapture log;
        StoreFixture fixture;
        // Planted as raw text, because several of these values could not come from the store's own
        // write.
        fixture.put(SharedPreferencesSnoozeStore::kKey, stored);
        const SnoozeState state = waitTask(SharedPreferencesSnoozeStore(fixture.store).read());
        QCOMPARE(state.duration, duration);
        QCOMPARE(state.endsAt ? std::optional(toMillisecondsSinceEpoch(*state.endsAt)) : std::nullopt, endsAtMs);
        // Compared in both directions: a row that expects no warning fails if one is logged.
        QCOMPARE(log.text().contains(u"[SnoozeStore] failed to decode persisted state, falling back to inactive"),
                 warns);
    }

    void snoozeIsActiveUntilItsEnd() {
        const Instant end = fromMillisecondsSinceEpoch(kEnd);
        const SnoozeState timed{end, SnoozeDuration::thirtyMinutes};
        // The end is exclusive: one millisecond before it the snooze is active, at the end itself
        // it is over.
        QVERIFY(timed.isActive(end - std::chrono::milliseconds(1)));
        QVERIFY(!timed.isActive(end));
        QVERIFY((SnoozeState{std::nullopt, SnoozeDuration::untilManuallyResumed}.isActive(end + std::chrono::hours(999))));
        // untilManuallyResumed ignores an end that has passed, while a state without a duration is
        // inactive even an hour before its end.
        QVERIFY((SnoozeState{end, SnoozeDuration::untilManuallyResumed}.isActive(end + std::chrono::hours(1))));
        QVERIFY(!(SnoozeState{end, std::nullopt}.isActive(end - std::chrono::hours(1))));
        // The second argument is the moment the snooze starts, so four hours are added to it.
        QCOMPARE(*resolveSnoozeEnd(SnoozeDuration::fourHours, end), end + std::chrono::hours(4));
        QVERIFY(!resolveSnoozeEnd(SnoozeDuration::untilManuallyResumed, end));
    }

    // The inactive state removes the key instead of storing "{}"; a refused
    // write says which of the two failed.
    void snoozeWritesAndClears() {
        StoreFixture fixture;
        SharedPreferencesSnoozeStore store(fixture.store);
        const SnoozeState timed{fromMillisecondsSinceEpoch(kEnd), SnoozeDuration::oneDay};
        waitTask(store.write(timed));
        // An exact text match, so the key order, endsAtMs before duration, is checked too.
        QCOMPARE(*fixture.store->getString(SharedPreferencesSnoozeStore::kKey),
                 QStringLiteral(R"({"endsAtMs":%1,"duration":"oneDay"})").arg(kEnd));
        QCOMPARE(waitTask(store.read()), timed);
        waitTask(store.write(SnoozeState::inactive));
        QVERIFY(!fixture.store->containsKey(SharedPreferencesSnoozeStore::kKey));

        fixture.backend->setRefuseWrites(true);
        const auto refusedWrite = failureOf(store.write(timed));
        QVERIFY(refusedWrite);
        QVERIFY(errorText(refusedWrite).contains(u"snooze state was not written to storage"));
        fixture.backend->setRefuseWrites(false);
        // Clearing can only be refused if something is stored, so one write is let through before
        // refusal is switched on again.
        waitTask(store.write(timed));
        fixture.backend->setRefuseWrites(true);
        QVERIFY(errorText(failureOf(store.write(SnoozeState::inactive))).contains(u"snooze state was not cleared from storage"));
    }

    void preferencesAndPositionRead_data() {
        QTest::addColumn<QString>("preferences");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("position");
        QTest::addColumn<std::optional<WindowPosition>>("expectedPosition");
        QTest::newRow("stored") << QStringLiteral(R"({"enabled":false})") << false
                                << QStringLiteral(R"({"x":10,"y":-5.5})") << std::optional(WindowPosition{10.0, -5.5});
        // The text "false" is not a boolean, so enabled keeps its default of true. A position
        // needs both coordinates; x alone gives none.
        QTest::newRow("text flag, one coordinate") << QStringLiteral(R"({"enabled":"false"})") << true
                                                   << QStringLiteral(R"({"x":10})") << std::optional<WindowPosition>{};
        QTest::newRow("empty") << QString() << true << QString() << std::optional<WindowPosition>{};
        // A number written as text does not count as a coordinate, even when the other one is
        // valid.
        QTest::newRow("not JSON") << QStringLiteral("nope") << true << QStringLiteral(R"({"x":"1","y":2})")
                                  << std::optional<WindowPosition>{};
    }
    void preferencesAndPositionRead() {
        QFETCH(QString, preferences);
        QFETCH(bool, enabled);
        QFETCH(QString, position);
        QFETCH(std::optional<WindowPosition>, expectedPosition);
        StoreFixture fixture;
        // Both values sit in one store under their own keys, so each reader must find its own.
        fixture.put(SharedPreferencesCapturePreferencesStore::kKey, preferences);
        fixture.put(SharedPreferencesWindowPositionStore::kKey, position);
        QCOMPARE(waitTask(SharedPreferencesCapturePreferencesStore(fixture.store).read()).enabled, enabled);
        QCOMPARE(waitTask(SharedPreferencesWindowPositionStore(fixture.store).read()), expectedPosition);
    }

    void preferencesWriteTheirJson() {
        StoreFixture fixture;
        SharedPreferencesCapturePreferencesStore store(fixture.store);
        waitTask(store.write(CapturePreferences{false}));
        QCOMPARE(*fixture.store->getString(SharedPreferencesCapturePreferencesStore::kKey),
                 QStringLiteral(R"({"enabled":false})"));
        fixture.backend->setRefuseWrites(true);
        QVERIFY(errorText(failureOf(store.write(CapturePreferences{true}))).contains(u"capture preferences were not written to storage"));
    }

    void choiceDuringTheFirstLoadWins() {
        auto store = std::make_shared<HeldPreferencesStore>();
        CapturePreferencesNotifier notifier(store);
        // The default applies while the first read is still pending.
        QVERIFY(notifier.state().enabled);
        QVERIFY(waitTask(notifier.setEnabled(false)));
        // Only now does the load deliver its stored true, after the user's false has been set and
        // written.
        Q_EMIT store->released();
        QVERIFY(!notifier.state().enabled);
        // The single write is the user's choice; the late load must not write anything back.
        QCOMPARE(store->written.size(), size_t(1));
    }

    void refusedChoiceStaysForTheRun() {
        const AppLogCapture log;
        StoreFixture fixture;
        CapturePreferencesNotifier notifier(std::make_shared<SharedPreferencesCapturePreferencesStore>(fixture.store));
        fixture.backend->setRefuseWrites(true);
        // The caller learns of the refused write through the false result, yet the state keeps the
        // new choice and the failure is logged.
        QVERIFY(!waitTask(notifier.setEnabled(false)));
        QVERIFY(!notifier.state().enabled);
        QVERIFY(log.text().contains(u"[CapturePrefs] persist failed"));
    }
};

KORVEL_TEST_CLASS(TstCapturePreferenceStores);
#include "tst_capture_preference_stores.moc"
