/*
 * Tests the browser's stored preferences, the search engine and the on/off switches, over an
 * in-memory store. Both kinds of notifier fall back to a default when the stored value is missing
 * or of the wrong type, and both show a change without waiting for its write.
 */
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/browser/presentation/browser_switch.h"
#include "features/browser/presentation/search_engine.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

class BrowserPreferencesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Stored names, including ones of another type or no engine at all.
    void theStoredEngine_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("engine");
        QTest::newRow("nothing stored") << QVariant() << u"google"_s;
        QTest::newRow("bing") << QVariant(u"bing"_s) << u"bing"_s;
        QTest::newRow("duckDuckGo") << QVariant(u"duckDuckGo"_s) << u"duckDuckGo"_s;
        QTest::newRow("unknown name") << QVariant(u"altavista"_s) << u"google"_s;
        QTest::newRow("other letter case") << QVariant(u"Brave"_s) << u"google"_s;
        // If a number were taken as a position in the list of engines, 3 would give yahoo; it has
        // to fall back to google instead.
        QTest::newRow("a number") << QVariant(qint64(3)) << u"google"_s;
    }
    void theStoredEngine()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, engine);
        PreferenceEntries entries;
        // The entry keeps the type of the variant: text as text, a number as a number, while an
        // invalid variant adds no entry.
        if (stored.typeId() == QMetaType::QString)
            entries.push_back({SearchEngineNotifier::key, PreferenceValue(stored.toString())});
        else if (stored.isValid())
            entries.push_back({SearchEngineNotifier::key, whole(stored.toLongLong())});
        MemoryStore preferences = makeMemoryStore(entries);
        QCOMPARE(SearchEngineNotifier(preferences.store).engineName(), engine);
    }

    void aChosenEngineShowsAtOnceAndIsStored()
    {
        MemoryStore preferences = makeMemoryStore();
        SearchEngineNotifier notifier(preferences.store);
        QCOMPARE(notifier.engines(), (QStringList{u"google"_s, u"bing"_s, u"duckDuckGo"_s, u"yahoo"_s, u"brave"_s}));
        notifier.choose(u"yahoo"_s);
        QCOMPARE(notifier.engineName(), u"yahoo"_s);
        // The write started by choose is not awaited here, so the store is polled until the value
        // lands.
        QTRY_COMPARE(preferences.store->getString(SearchEngineNotifier::key), std::optional(u"yahoo"_s));
        notifier.choose(u"lycos"_s);
        QCOMPARE(notifier.engineName(), u"yahoo"_s);

        // A refused write is not taken back.
        preferences.backend->setRefuseWrites(true);
        waitTask(notifier.setEngine(SearchEngine::brave));
        QCOMPARE(notifier.engineName(), u"brave"_s);
    }

    void switchesStartOnAndFlipBeforeTheWrite()
    {
        // One switch is stored off, one holds text where a flag belongs, and the ad block key is
        // left out. A stored false flag turns a switch off; the other two start on.
        MemoryStore preferences = makeMemoryStore({{u"browser_popup_block_enabled"_s, flag(false)},
                                                   {u"browser_https_enforcement_enabled"_s, text("yes")}});
        BrowserSwitchNotifier adBlock(preferences.store, u"browser_ad_block_enabled"_s);
        BrowserSwitchNotifier popups(preferences.store, u"browser_popup_block_enabled"_s);
        QVERIFY(adBlock.state());
        QVERIFY(!popups.state());
        QVERIFY(BrowserSwitchNotifier(preferences.store, u"browser_https_enforcement_enabled"_s).state());
        // The task is kept rather than awaited, so the next check sees the state before the write
        // is known to be done.
        auto flipping = adBlock.toggle();
        QVERIFY(!adBlock.state());
        waitTask(std::move(flipping));
        QCOMPARE(preferences.store->getBool(u"browser_ad_block_enabled"_s), std::optional(false));
        // A new notifier knows nothing of the toggle, so its false can come from the store alone.
        QVERIFY(!BrowserSwitchNotifier(preferences.store, u"browser_ad_block_enabled"_s).state());
    }
};

KORVEL_TEST_CLASS(BrowserPreferencesTest);

#include "tst_browser_preferences.moc"
