/*
 * Checks the size limits and ordering of two small caches and of the recent search list. The
 * search service runs on an in-memory store whose writes can be made to fail, so its list rules
 * and its handling of errors are tested without a disk. The service's changes are coroutines, and
 * the test waits for each one before it looks at the list.
 */
#include "core/utils/format/lru_cache.h"
#include "core/utils/format/recent_searches_service.h"
#include "core/utils/format/string_list_store.h"
#include "support/test_registry.h"

#include <QMap>
#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {
class MemoryStringListStore final : public StringListStore {
public:
    std::optional<QStringList> getStringList(const QString& key) const override
    {
        // A missing key gives no value, which callers can tell apart from a stored empty list.
        return m_values.contains(key) ? std::optional(m_values.value(key)) : std::nullopt;
    }
    QCoro::Task<> setStringList(const QString& key, QStringList value) override
    {
        // Thrown before the insert, so a failed write leaves the old list in place. As this is a
        // coroutine, the exception is kept in the task and reaches whoever awaits it.
        if (failWrites)
            throw std::runtime_error("disk full");
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(const QString& key) override
    {
        m_values.remove(key);
        // This makes the function a coroutine, so it needs no task object of its own to return.
        co_return;
    }
    bool failWrites = false;

private:
    QMap<QString, QStringList> m_values;
};

// QCoro::waitFor does not carry exceptions out; the task is awaited inside.
QCoro::Task<bool> failsWithRuntimeError(QCoro::Task<> task)
{
    try {
        // Awaiting rethrows what the task stored. Only a runtime_error becomes true; another type
        // would pass on through this task.
        co_await std::move(task);
    } catch (const std::runtime_error&) {
        co_return true;
    }
    co_return false;
}
} // namespace

class LruAndRecentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lruEviction()
    {
        LruCache<QString, int> cache;
        // One more than the default capacity of 32, so the first entry is the one dropped.
        for (int i = 1; i <= 33; ++i)
            cache.put(QString::number(i), i);
        QCOMPARE(cache.get(u"1"_s), std::nullopt);
        QCOMPARE(cache.size(), size_t(32));

        LruCache<QString, int> touched;
        for (int i = 1; i <= 31; ++i)
            touched.put(QString::number(i), i);
        // This get() is a step of the test as well as a check: it makes "1" the newest entry.
        // Putting 32 then fills the cache, and 33 drops "2", now the oldest.
        QCOMPARE(touched.get(u"1"_s), 1);
        touched.put(u"32"_s, 32);
        touched.put(u"33"_s, 33);
        QCOMPARE(touched.get(u"1"_s), 1);
        QCOMPARE(touched.get(u"2"_s), std::nullopt);

        PreviewFrameCache frames;
        // 61 frames go into a cache that holds 60, so frame "0" is gone.
        for (int i = 0; i < 61; ++i)
            frames.put(QString::number(i), QByteArray(1, char(i)));
        QCOMPARE(frames.size(), size_t(60));
        QVERIFY(!frames.get(u"0"_s));
        frames.clear();
        QCOMPARE(frames.size(), size_t(0));
    }

    void recentSearches()
    {
        auto store = std::make_shared<MemoryStringListStore>();
        RecentSearchesService service(store);
        QVERIFY(service.getRecentSearches().isEmpty());
        for (int i = 1; i <= 15; ++i)
            QCoro::waitFor(service.addSearch(u"term "_s + QString::number(i)));
        // Stored trimmed, at the front. The list is already full with 15 terms, so the oldest,
        // "term 1", drops out.
        QCoro::waitFor(service.addSearch(u"  cats  "_s));
        QCOMPARE(service.getRecentSearches().size(), 15);
        QCOMPARE(service.getRecentSearches().first(), u"cats"_s);
        QVERIFY(!service.getRecentSearches().contains(u"term 1"_s));
        // A term already in the list moves to the front and is not added a second time.
        QCoro::waitFor(service.addSearch(u"term 5"_s));
        QCOMPARE(service.getRecentSearches().first(), u"term 5"_s);
        QCOMPARE(service.getRecentSearches().count(u"term 5"_s), 1);
        // Case counts when terms are compared, so "CATS" and "cats" both stay.
        QCoro::waitFor(service.addSearch(u"CATS"_s));
        QVERIFY(service.getRecentSearches().contains(u"cats"_s));
        // Nothing is left after trimming, so the list does not change.
        QCoro::waitFor(service.addSearch(u"   "_s));
        QCOMPARE(service.getRecentSearches().first(), u"CATS"_s);
        // Removal does not trim as adding does: " cats" matches nothing, and only the exact term
        // is removed.
        QCoro::waitFor(service.removeSearch(u" cats"_s));
        QVERIFY(service.getRecentSearches().contains(u"cats"_s));
        QCoro::waitFor(service.removeSearch(u"cats"_s));
        QVERIFY(!service.getRecentSearches().contains(u"cats"_s));

        // This breaks setStringList() but not remove(). The error of a failed write must reach the
        // caller of addSearch(), and clearAll() must still end with an empty list.
        store->failWrites = true;
        QVERIFY(QCoro::waitFor(failsWithRuntimeError(service.addSearch(u"x"_s))));
        QCoro::waitFor(service.clearAll());
        QVERIFY(service.getRecentSearches().isEmpty());
    }
};

KORVEL_TEST_CLASS(LruAndRecentTest);
#include "tst_lru_and_recent.moc"
