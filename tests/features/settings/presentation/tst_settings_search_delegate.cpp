/*
 * Runs SettingsSearchDelegate over a small table of made-up texts and checks which labels a query
 * finds, in index order. A match may come from an entry's own label or from its section's name,
 * whatever the case or the padding. Texts hands the delegate its lookup and counts the reads,
 * which shows when the index is built; the index then keeps the old texts until invalidateCache().
 */
#include "features/settings/presentation/settings_search_delegate.h"
#include "support/test_registry.h"

#include <QHash>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {
// Texts of a small made-up language; unknown keys read as themselves.
struct Texts {
    QHash<QString, QString> texts{{u"settings.enableNotifications"_s, u"Notifications"_s},
                                  {u"settings.concurrentDownloads"_s, u"Parallel downloads"_s},
                                  {u"settings.autoStartDownloads"_s, u"Start by itself"_s},
                                  {u"settings.autoClipboardDetection"_s, u"Clipboard links"_s},
                                  {u"bandwidth.title"_s, u"Bandwidth limit"_s},
                                  {u"qualityFallback.title"_s, u"Quality fallback"_s},
                                  {u"settingsFormatPreferences.forceRemux"_s, u"Always remux"_s},
                                  {u"settingsSection.general"_s, u"General"_s},
                                  {u"settingsSection.downloads"_s, u"Downloads"_s},
                                  {u"settings.sectionAdvanced"_s, u"Advanced"_s}};
    int lookups = 0;
    SettingsSearchDelegate::TextLookup lookup()
    {
        // The function captures this object's address, so the Texts must stay in place and outlive
        // the delegate. Each test therefore declares it first, which destroys it last.
        return [this](const QString& key) {
            ++lookups;
            return texts.value(key, key);
        };
    }
};

QStringList labels(const QList<SettingsSearchResult>& results)
{
    QStringList list;
    for (const SettingsSearchResult& result : results)
        list.append(result.label);
    return list;
}
} // namespace

class SettingsSearchDelegateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("spaces only") << u"   "_s << QStringList();
        QTest::newRow("capitals and padding") << u"  REMUX "_s << QStringList{u"Always remux"_s};
        // The label of one entry and the section name of others, in index order.
        QTest::newRow("label and section") << u"notif"_s << QStringList{u"Notifications"_s};
        // "Parallel downloads" holds the query itself; the other five labels do not and are found
        // through their section's name, "Downloads".
        QTest::newRow("a section's name") << u"downloads"_s
                                          << QStringList{u"Parallel downloads"_s, u"Start by itself"_s,
                                                         u"Clipboard links"_s, u"Bandwidth limit"_s,
                                                         u"Quality fallback"_s, u"Always remux"_s};
        QTest::newRow("nothing") << u"zebra"_s << QStringList();
        QTest::newRow("very long") << QString(10000, u'x') << QStringList();
    }
    void queries()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        Texts texts;
        SettingsSearchDelegate search(texts.lookup());
        QCOMPARE(labels(search.search(query)), found);
    }

    void aBlankQueryBuildsNoIndexAndADroppedOneReadsTheNewLanguage()
    {
        Texts texts;
        SettingsSearchDelegate search(texts.lookup());
        QVERIFY(search.search(u" "_s).isEmpty());
        // No text was read, so the blank query returned before an index was built.
        QCOMPARE(texts.lookups, 0);
        QCOMPARE(search.search(u"limit"_s).size(), 1);
        texts.texts[u"bandwidth.title"_s] = u"Débit maximal"_s;
        // The text has changed, yet the old label is still found: the index made by the search
        // above is reused until it is dropped.
        QCOMPARE(labels(search.search(u"limit"_s)), QStringList{u"Bandwidth limit"_s});
        search.invalidateCache();
        // The accented capital has to match too, so folding plain ASCII letters would not be
        // enough here.
        QCOMPARE(labels(search.search(u"DÉBIT"_s)), QStringList{u"Débit maximal"_s});
        QVERIFY(search.search(u"limit"_s).isEmpty());
    }

    // The advanced page's entries, the geo bypass only where the brand
    // offers it.
    void theAdvancedEntriesFollowTheBrand_data()
    {
        QTest::addColumn<bool>("geoBypass");
        QTest::addColumn<QStringList>("found");
        // Texts knows none of these keys, so each label is the key itself. "settingsBackup.export"
        // lacks the query and is found by its section, "Advanced".
        const QStringList withGeo{u"settingsNetworkAdvanced.proxy"_s, u"settingsNetworkAdvanced.geoBypass"_s,
                                  u"advancedOptions.socketTimeout"_s,  u"advancedOptions.maxRetries"_s,
                                  u"advancedOptions.httpChunkSize"_s,  u"settingsBackup.export"_s,
                                  u"settingsBackup.import"_s,          u"settings.resetToDefaults"_s};
        QStringList withoutGeo = withGeo;
        // Index 1 is the geo bypass key; reordering the list above must move this index with it.
        withoutGeo.removeAt(1);
        QTest::newRow("korvel") << true << withGeo;
        QTest::newRow("dunvale") << false << withoutGeo;
    }
    void theAdvancedEntriesFollowTheBrand()
    {
        QFETCH(bool, geoBypass);
        Texts texts;
        SettingsSearchDelegate search(texts.lookup(), geoBypass);
        // QTEST fetches the "found" column by its name, which is why there is no QFETCH for it.
        QTEST(labels(search.search(u"advanced"_s)), "found");
    }

    void everyResultKnowsItsSection()
    {
        Texts texts;
        SettingsSearchDelegate search(texts.lookup());
        const QList<SettingsSearchResult> found = search.search(u"notifications"_s);
        // Checked before first(), which must not be called on an empty list.
        QCOMPARE(found.size(), 1);
        QVERIFY(found.first().section == SettingsSection::general);
        QCOMPARE(found.first().sectionLabel, u"General"_s);
    }
};

KORVEL_TEST_CLASS(SettingsSearchDelegateTest);

#include "tst_settings_search_delegate.moc"
