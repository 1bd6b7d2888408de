/*
 * Checks the in-app notification list: its order and size limit, replacement by id, tolerant
 * reading of saved JSON, and the exact saved form. Most tests build a Center, which holds one
 * in-memory preference store and one manual clock, and open the service over them. Saved text
 * passes through that store, so a test can plant JSON before open() or inspect it after add(). A
 * save may finish after add() has returned, so checks on newly stored text have to wait.
 */
#include "core/services/notifications/notification_center_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Owns what outlives a service instance. Opening a second service on the same Center stands for an
// application restart, because both share the store and the clock.
struct Center {
    std::shared_ptr<PreferenceStore> preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    std::unique_ptr<NotificationCenterService> open() const {
        return std::make_unique<NotificationCenterService>(preferences, clock);
    }
    // Gives an empty string while the key is unset, so a waiting check can poll it before the
    // first save has landed.
    QString stored() const {
        return preferences->getString(NotificationCenterService::kStorageKey).value_or(QString());
    }
    // Writes raw text past the service and waits for the write to finish. Call it before open(),
    // so that the new service finds the text when it loads.
    void store(const QByteArray& text) const {
        waitTask(preferences->setString(NotificationCenterService::kStorageKey, QString::fromUtf8(text)));
    }
};

} // namespace

class NotificationCenterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Newest first, at most 50, published and kept across a restart.
    void keepsTheNewestFifty() {
        Center c;
        auto center = c.open();
        QSignalSpy published(center.get(), &NotificationCenterService::notificationsChanged);
        for (int i = 1; i <= 51; ++i) {
            center->add(AppNotificationType::downloadComplete, QStringLiteral("t%1").arg(i),
                        QStringLiteral("b"));
            // The service is given this clock, so entries can lie one second apart without a real
            // wait.
            c.clock->advance(1s);
        }
        QCOMPARE(center->notifications().size(), 50);
        QCOMPARE(center->notifications().first().title, QStringLiteral("t51"));
        // 51 additions against a limit of 50 push out t1, which leaves t51 down to t2.
        QCOMPARE(center->notifications().last().title, QStringLiteral("t2"));
        // One signal per addition, including the one that also drops the oldest entry.
        QCOMPARE(published.size(), 51);
        QVERIFY(!center->notifications().first().isRead);
        // The restarted service reads the store, so the save holding the last entry must land
        // first. Without this wait it could load an older list.
        QTRY_VERIFY(c.stored().contains(QLatin1String("t51")));

        auto restarted = c.open();
        QCOMPARE(restarted->notifications(), center->notifications());
    }

    // The planted list has x twice, and loading keeps both. Adding x then removes both copies and
    // puts the new entry in front: 3 - 2 + 1 = 2, with y left last.
    void anIdReplacesEveryEntryWithIt() {
        Center c;
        c.store(
            R"([{"id":"x","type":"ticketReply","title":"old 1","body":"","timestamp":"2024-01-02T03:04:05.000"},
                    {"id":"y","type":"ticketReply","title":"other","body":"","timestamp":"2024-01-02T03:04:05.000"},
                    {"id":"x","type":"ticketReply","title":"old 2","body":"","timestamp":"2024-01-02T03:04:05.000"}])");
        auto center = c.open();
        QCOMPARE(center->notifications().size(), 3);
        center->add(AppNotificationType::ticketReply, QStringLiteral("new"), QStringLiteral("reply"),
                    QStringLiteral("x"),
                    QMap<QString, QString>{{QStringLiteral("ticketId"), QStringLiteral("42")}});
        QCOMPARE(center->notifications().size(), 2);
        QCOMPARE(center->notifications().first().title, QStringLiteral("new"));
        QCOMPARE(center->notifications().last().id, QStringLiteral("y"));
        // The search text has no spaces, so it relies on the list being saved as compact JSON.
        QTRY_VERIFY(c.stored().contains(QLatin1String("\"metadata\":{\"ticketId\":\"42\"}")));
    }

    // Rows give the stored text, the expected entry count, and the type and read flag of the first
    // entry. Where the count is 0, the last two are fillers that the test does not compare.
    void storedFormReadsLeniently_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("read");
        // An unknown type name falls back to downloadComplete and a missing isRead reads as false;
        // the entry itself is kept.
        QTest::newRow("unknown type")
            << QByteArray(
                   R"([{"id":"a","type":"somethingNew","title":"t","body":"b","timestamp":"2024-01-02T03:04:05.123"}])")
            << 1 << "downloadComplete" << false;
        QTest::newRow("read, with micros")
            << QByteArray(
                   R"([{"id":"a","type":"ticketReply","title":"t","body":"b","timestamp":"2024-01-02T03:04:05.123456","isRead":true}])")
            << 1 << "ticketReply" << true;
        // The first element is valid, yet the expected count is 0: one bad element discards the
        // whole list, not just itself.
        QTest::newRow("one malformed element")
            << QByteArray(
                   R"([{"id":"a","type":"ticketReply","title":"t","body":"b","timestamp":"2024-01-02T03:04:05.000"},{"id":7}])")
            << 0 << "" << false;
        QTest::newRow("bad timestamp")
            << QByteArray(
                   R"([{"id":"a","type":"ticketReply","title":"t","body":"b","timestamp":"yesterday"}])")
            << 0 << "" << false;
        QTest::newRow("not an array") << QByteArray(R"({"id":"a"})") << 0 << "" << false;
        QTest::newRow("not JSON") << QByteArray("[{") << 0 << "" << false;
    }
    void storedFormReadsLeniently() {
        QFETCH(QByteArray, stored);
        QFETCH(int, count);
        QFETCH(QString, type);
        QFETCH(bool, read);
        Center c;
        c.store(stored);
        auto center = c.open();
        QCOMPARE(center->notifications().size(), count);
        // Calling first() on an empty list is not allowed, so type and flag are compared only when
        // an entry is expected.
        if (count > 0) {
            QCOMPARE(toString(center->notifications().first().type), type);
            QCOMPARE(center->notifications().first().isRead, read);
        }
        // Nothing is rewritten until the next change.
        QCOMPARE(c.stored(), QString::fromUtf8(stored));
    }

    // Members in their order; metadata only when set; the local time with
    // milliseconds, and microseconds only when there are some.
    void storedForm() {
        AppNotification entry;
        entry.id = QStringLiteral("n1");
        entry.type = AppNotificationType::followingNewUpload;
        entry.title = QStringLiteral("T");
        entry.body = QStringLiteral("B");
        // Built from local time and written as local time, so the expected text does not depend on
        // the machine's time zone.
        entry.timestamp = fromDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)));
        QCOMPARE(QString::fromStdString(entry.toJson().dump()),
                 QStringLiteral(R"({"id":"n1","type":"followingNewUpload","title":"T","body":"B",)"
                                R"("timestamp":"2024-01-02T03:04:05.678","isRead":false})"));
        // 678 ms plus 9 µs gives the fraction .678009, padded to six digits. The round trip below
        // shows that reading keeps those microseconds.
        entry.timestamp += 9us;
        QCOMPARE(localTimestampText(entry.timestamp), QStringLiteral("2024-01-02T03:04:05.678009"));
        QCOMPARE(AppNotification::fromJson(entry.toJson()), entry);
    }
};

KORVEL_TEST_CLASS(NotificationCenterTest);
#include "tst_notification_center.moc"
