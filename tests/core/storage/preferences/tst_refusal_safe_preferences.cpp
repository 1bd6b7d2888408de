/*
 * Checks that a refused or failed write leaves the last accepted value in place, even when writes
 * to one key overlap. The memory backend holds the saves, so a test decides in which order they
 * are answered and how. The wrapper counts the pending writes of a key, and that count has to
 * return to zero whatever the outcome.
 */
#include "core/errors/app_exception.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/refusal_safe_preferences.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
const QString key = QStringLiteral("k");

// Starts a write without waiting for it; the store holds every save.
QCoro::Task<bool> start(RefusalSafePreferences& prefs, const char* value) {
    return prefs.write(key, text(value));
}

} // namespace

class RefusalSafePreferencesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void overlappingWritesKeepTheRightValue_data() {
        QTest::addColumn<bool>("firstAccepted");
        QTest::addColumn<bool>("secondAccepted");
        QTest::addColumn<QString>("expected");
        // The first refused while the second is still in flight: B stays.
        QTest::newRow("first refused, then second accepted") << false << true << "B";
        QTest::newRow("first accepted, second refused") << true << false << "A";
        // When B was written the view showed A, but A was refused too, so undoing B must lead back
        // to "old" and not to A.
        QTest::newRow("both refused") << false << false << "old";
    }
    void overlappingWritesKeepTheRightValue() {
        QFETCH(bool, firstAccepted);
        QFETCH(bool, secondAccepted);
        QFETCH(QString, expected);
        auto m = makeMemoryStore({{key, text("old")}});
        RefusalSafePreferences prefs(m.store);
        m.backend->setHoldWrites(true);
        auto first = start(prefs, "A");
        auto second = start(prefs, "B");
        QCOMPARE(m.backend->heldWrites(), 2);
        QCOMPARE(prefs.pendingWrites(key), 2);
        m.backend->answer(0, firstAccepted);
        settle();
        // Answering takes a write off the held list, so the second write is now at index 0.
        m.backend->answer(0, secondAccepted);
        // Undoing a refusal is a write as well and is held like the others. It has to be answered
        // before the waits below, or they might never return.
        acceptHeldWrites(*m.backend);
        QCOMPARE(QCoro::waitFor(std::move(first)), firstAccepted);
        QCOMPARE(QCoro::waitFor(std::move(second)), secondAccepted);
        QCOMPARE(m.store->getString(key), expected);
        QCOMPARE(prefs.pendingWrites(key), 0);
    }

    void refusedRemovalPutsTheOldValueBack() {
        auto m = makeMemoryStore({{key, whole(7)}});
        RefusalSafePreferences prefs(m.store);
        // Refusal stays switched on during the undo, yet the view returns to 7, because the store
        // changes it at once and not only after a successful save.
        m.backend->setRefuseWrites(true);
        QVERIFY(!QCoro::waitFor(prefs.remove(key)));
        QCOMPARE(m.store->getInt(key), 7);
    }

    void failedWriteIsUndoneAndTheErrorPassedOn() {
        auto m = makeMemoryStore();
        RefusalSafePreferences prefs(m.store);
        m.backend->setFailWrites(true);
        QVERIFY(errorIs<AppException>(failureOf(prefs.write(key, flag(true)))));
        // There was no earlier value, so undoing the write means removing the key.
        QVERIFY(!m.store->containsKey(key));
        QCOMPARE(prefs.pendingWrites(key), 0);
    }
};

KORVEL_TEST_CLASS(RefusalSafePreferencesTest);

#include "tst_refusal_safe_preferences.moc"
