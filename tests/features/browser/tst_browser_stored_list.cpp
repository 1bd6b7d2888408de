#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/preference_store.h"
#include "features/browser/data/browser_stored_list.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {
const QString history = u"browser_history_data"_s;
const QString bookmarks = u"browser_bookmarks_data"_s;
const char* twoPages = R"([{"url":"https://a.example/"},{"url":"https://b.example/"}])";
const char* twoVisits = "[{\"url\":\"https://a.example/\",\"title\":\"A again\",\"at\":1700000000000},"
                        "{\"url\":\"https://b.example/\",\"title\":\"B\",\"at\":1700000000000}]";
} // namespace

class BrowserStoredListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A real preference file: the cleared history is stored as an empty
    // list that a later start reads, and the bookmarks stay as they were.
    void aClearedHistoryIsStoredAndTheBookmarksStay()
    {
        QTemporaryDir folder;
        {
            const auto store = waitTask(PreferenceStore::openInFolder(folder.path()));
            QVERIFY(waitTask(store->setString(history, QString::fromUtf8(twoPages))));
            QVERIFY(waitTask(store->setString(bookmarks, QString::fromUtf8(twoPages))));
            BrowserHistoryService pages(store);
            QCOMPARE(pages.state().size(), 2);
            QSignalSpy published(&pages, &StateNotifierBase::stateChanged);
            QVERIFY(waitTask(pages.clearAll()));
            QVERIFY(pages.state().isEmpty());
            QCOMPARE(published.size(), 1);
        }
        const auto reopened = waitTask(PreferenceStore::openInFolder(folder.path()));
        QCOMPARE(reopened->getString(history), std::optional(u"[]"_s));
        QVERIFY(BrowserHistoryService(reopened).state().isEmpty());
        QCOMPARE(BrowserBookmarkService(reopened).state().size(), 2);
    }

    // Nothing to delete: true at once, and the store is not written.
    void anEmptyListIsClearedWithoutAWrite_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("nothing stored") << QVariant();
        QTest::newRow("an empty list") << QVariant(u"[]"_s);
        QTest::newRow("no JSON") << QVariant(u"[{"_s);
        QTest::newRow("an object") << QVariant(u"{\"url\":\"x\"}"_s);
        QTest::newRow("a number") << QVariant(qint64(4));
    }
    void anEmptyListIsClearedWithoutAWrite()
    {
        QFETCH(QVariant, stored);
        PreferenceEntries entries;
        if (stored.typeId() == QMetaType::QString)
            entries.push_back({bookmarks, PreferenceValue(stored.toString())});
        else if (stored.isValid())
            entries.push_back({bookmarks, whole(stored.toLongLong())});
        MemoryStore preferences = makeMemoryStore(entries);
        BrowserBookmarkService saved(preferences.store);
        QVERIFY(saved.state().isEmpty());
        const int saves = preferences.backend->saves();
        QVERIFY(waitTask(saved.clearAll()));
        QCOMPARE(preferences.backend->saves(), saves);
    }

    // A refusing or failing store: false, and the list comes back as stored.
    void aRefusedClearBringsTheListBack_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("refused") << false;
        QTest::newRow("failed") << true;
    }
    void aRefusedClearBringsTheListBack()
    {
        QFETCH(bool, fails);
        MemoryStore preferences = makeMemoryStore({{bookmarks, text(twoPages)}});
        BrowserBookmarkService saved(preferences.store);
        preferences.backend->setRefuseWrites(!fails);
        preferences.backend->setFailWrites(fails);
        QSignalSpy published(&saved, &StateNotifierBase::stateChanged);
        QVERIFY(!waitTask(saved.clearAll()));
        QCOMPARE(saved.state().size(), 2);
        QCOMPARE(published.size(), 2);
        QCOMPARE(preferences.store->getString(bookmarks), std::optional(QString::fromUtf8(twoPages)));
    }

    // A visit goes first, replaces an older one of its page and is stored
    // in key order; a value that is no list stays stored until then.
    void aVisitIsStoredFirstOnceAndTheOddValueStaysUntilThen()
    {
        MemoryStore preferences = makeMemoryStore({{history, text("[{")}});
        BrowserHistoryService pages(preferences.store);
        QVERIFY(pages.entries().isEmpty());
        QCOMPARE(preferences.store->getString(history), std::optional(u"[{"_s));
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
        QVERIFY(waitTask(pages.add({u"https://a.example/"_s, u"A"_s, at})));
        QVERIFY(waitTask(pages.add({u"https://b.example/"_s, u"B"_s, at})));
        QVERIFY(waitTask(pages.add({u"https://a.example/"_s, u"A again"_s, at})));
        QCOMPARE(pages.entries().size(), 2);
        QCOMPARE(pages.entries().at(0).title, u"A again"_s);
        QCOMPARE(preferences.store->getString(history),
                 std::optional(QString::fromUtf8(twoVisits)));
        QVERIFY(waitTask(pages.remove(u"https://b.example/"_s)));
        QVERIFY(!pages.contains(u"https://b.example/"_s));
        QCOMPARE(BrowserHistoryService(preferences.store).entries(), pages.entries());
    }
};

KORVEL_TEST_CLASS(BrowserStoredListTest);

#include "tst_browser_stored_list.moc"
