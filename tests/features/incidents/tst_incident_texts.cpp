/*
 * Checks the English sentences that incident cards, timeline lines and notifications are built
 * from. The translations are read once from the source folder and installed globally before the
 * first test, because the text functions take no translation argument, and the last slot takes
 * them away again. Between those two slots the tests pass raw codes, string arguments and
 * timestamps straight to the functions and compare whole sentences, or just their opening. Nothing
 * is drawn and no incident feed is involved.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/incidents/presentation/incident_texts.h"
#include "support/source_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

class IncidentTextsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<l10n::TranslationService> m_translations;

private Q_SLOTS:
    void initTestCase()
    {
        // A test slot returns void and can't co_await, so waitTask blocks until the coroutine has
        // delivered its result.
        auto preferences = waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        const QString assets = test::sourceFolder() + u"/assets/translations"_s;
        m_translations = std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(assets), preferences);
        // The service has to finish loading before it is installed, or the first lookups would
        // meet a service without its texts.
        waitTask(m_translations->initialise(u"en_US"_s));
        AppLocalizations::install(m_translations);
    }
    void cleanupTestCase() { AppLocalizations::install(nullptr); }

    void siteNames()
    {
        QCOMPARE(siteLabel(u"YouTube"_s), u"YouTube"_s);
        QCOMPARE(siteLabel(u"twitter"_s), u"X"_s);
        QCOMPARE(siteLabel(u"odysee"_s), u"Odysee"_s);
        QCOMPARE(siteLabel(QString()), u"this site"_s);
        // "generic" counts as having no name, even with a capital letter and spaces around it.
        QVERIFY(!hasSiteName(u" Generic "_s));
        QVERIFY(hasSiteName(u"vimeo"_s));
    }

    void cardLines()
    {
        const CardLine one{CardLineKind::failedRange, {{u"count"_s, u"1"_s}, {u"site"_s, u"unknown"_s},
                                                        {u"from"_s, u"2026-01-01T10:00:00Z"_s}}};
        QVERIFY(cardLineText(one).startsWith(u"A download failed at "_s));
        // A count that isn't a number still reads as a single download, and a missing start time
        // still gives a sentence.
        const CardLine many{CardLineKind::failedRange, {{u"count"_s, u"x"_s}, {u"site"_s, u"vimeo"_s}}};
        QVERIFY(cardLineText(many).startsWith(u"A download from Vimeo failed"_s));
        // An empty argument is left out together with its separator, so no space trails the
        // version.
        const CardLine versions{CardLineKind::versions, {{u"app"_s, u"3.0.0"_s}, {u"os"_s, u""_s}}};
        QCOMPARE(cardLineText(versions), u"Korvel 3.0.0"_s);
        QCOMPARE(localTime(u"not a time"_s), QString());
        // A state the texts don't know falls back to this label, so a new state in the feed still
        // reads sensibly.
        QCOMPARE(incidentStateText(u"unheard"_s), u"Investigating"_s);
        QCOMPARE(incidentCauseText(u"site_change"_s, u"tiktok"_s), u"TikTok changed how its pages work."_s);
        QCOMPARE(adviceText(u"macPythonCertificates"_s).isEmpty(), false);
    }

    // The timeline lines the watcher and the notes write, and what the fix
    // notification says; a line of another kind has no incident text.
    void timelineLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("asked") << u"askedToBeTold"_s << QVariantMap{{u"site"_s, u"tiktok"_s}}
                               << u"We'll let you know when downloads from TikTok work again."_s;
        QTest::newRow("engine") << u"engineUpdated"_s << QVariantMap{{u"version"_s, u"2026.01.02"_s}}
                                << u"Download engine updated to 2026.01.02"_s;
        QTest::newRow("outcome") << u"retryOutcome"_s << QVariantMap{{u"count"_s, u"2"_s}, {u"total"_s, u"3"_s}}
                                 << u"2 of 3 worked after retrying"_s;
        QTest::newRow("apology in minutes") << u"stuckApology"_s << QVariantMap{{u"minutes"_s, u"1"_s}}
                                            << u"Sorry, this has been going on for 1 minute."_s;
        // 185 minutes are three hours and five minutes; the line speaks of whole hours and drops
        // the rest.
        QTest::newRow("apology in hours") << u"stuckApology"_s << QVariantMap{{u"minutes"_s, u"185"_s}}
                                          << u"Sorry, this has been going on for 3 hours."_s;
        QTest::newRow("correction") << u"correctionSeen"_s << QVariantMap{{u"old"_s, u"Try again later."_s}}
                                    << u"Earlier we said: Try again later."_s;
        QTest::newRow("expired") << u"flagExpired"_s << QVariantMap{} << u"This notice is out of date."_s;
        // The null expected text pairs with value_or() in the test, which turns "no text for this
        // kind" into an empty string.
        QTest::newRow("a crash line") << u"crashSeen"_s << QVariantMap{} << QString();
    }
    void timelineLines()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, args);
        QFETCH(QString, expected);
        QMap<QString, QString> texts;
        for (auto it = args.begin(); it != args.end(); ++it)
            texts.insert(it.key(), it.value().toString());
        QCOMPARE(incidentLineText(kind, texts).value_or(QString()), expected);
        // This check uses nothing from the row, so it simply repeats for each one.
        QCOMPARE(fixBodyText(2, u"youtube"_s), u"A fix for YouTube is ready. 2 failed downloads can be tried again."_s);
    }
};

KORVEL_TEST_CLASS(IncidentTextsTest);
#include "tst_incident_texts.moc"
