#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/incidents/presentation/incident_texts.h"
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
        auto preferences = waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        const QString assets = QStringLiteral(KORVEL_TEST_SOURCE_DIR) + u"/assets/translations"_s;
        m_translations = std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(assets), preferences);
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
        QVERIFY(!hasSiteName(u" Generic "_s));
        QVERIFY(hasSiteName(u"vimeo"_s));
    }

    void cardLines()
    {
        const CardLine one{CardLineKind::failedRange, {{u"count"_s, u"1"_s}, {u"site"_s, u"unknown"_s},
                                                        {u"from"_s, u"2026-01-01T10:00:00Z"_s}}};
        QVERIFY(cardLineText(one).startsWith(u"A download failed at "_s));
        const CardLine many{CardLineKind::failedRange, {{u"count"_s, u"x"_s}, {u"site"_s, u"vimeo"_s}}};
        QVERIFY(cardLineText(many).startsWith(u"A download from Vimeo failed"_s));
        const CardLine versions{CardLineKind::versions, {{u"app"_s, u"3.0.0"_s}, {u"os"_s, u""_s}}};
        QCOMPARE(cardLineText(versions), u"Korvel 3.0.0"_s);
        QCOMPARE(localTime(u"not a time"_s), QString());
        QCOMPARE(incidentStateText(u"unheard"_s), u"Investigating"_s);
        QCOMPARE(incidentCauseText(u"site_change"_s, u"tiktok"_s), u"TikTok changed how its pages work."_s);
        QCOMPARE(adviceText(u"macPythonCertificates"_s).isEmpty(), false);
    }
};

KORVEL_TEST_CLASS(IncidentTextsTest);
#include "tst_incident_texts.moc"
