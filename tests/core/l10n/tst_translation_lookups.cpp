/*
 * Checks that error messages and duration texts come from the installed TranslationService through
 * the lookup functions given to them. Before each test a fresh fixture writes an English and a
 * German file, starts in English and installs its service. A lookup or formatter made before the
 * switch to German is used again after it, so text remembered from the first call would show up as
 * a failure.
 */
#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_lookups.h"
#include "core/utils/format/formatters.h"
#include "l10n_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::l10n;
using namespace korvel::test;
using namespace std::chrono_literals;

// The lookups handed to the error texts and the formatters read the installed
// service, in the language current at each call.
class TranslationLookupsTest : public QObject {
    Q_OBJECT
private:
    // Held by pointer so that init can replace it; no language switch or saved choice passes from
    // one test to the next.
    std::unique_ptr<L10nFixture> m_fixture;
    L10nFixture& l10n() { return *m_fixture; }

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<L10nFixture>();
        l10n().writeFile(QStringLiteral("en"), R"({"errors": {"unexpectedError": "Something went wrong"},
            "downloads": {"startHeldForUpdate": "Waiting for the update"},
            "formatters": {"durationHms": "{h}h {m}m {s}s", "durationMs": "{m}m {s}s"}})");
        l10n().writeFile(QStringLiteral("de"), R"({"errors": {"unexpectedError": "Etwas ist schiefgelaufen"},
            "formatters": {"durationMs": "{m} Min. {s} Sek."}})");
        l10n().start(QStringLiteral("en_US"));
        AppLocalizations::install(l10n().service);
    }

    void cleanup() { AppLocalizations::install(nullptr); }

    void errorTextsFollowTheCurrentLanguage() {
        const TextLookup tr = translationLookup();
        // A standard exception is not one of the application's own, so its what() text is withheld
        // and the general message is shown.
        const auto unexpected = std::make_exception_ptr(std::runtime_error("Instance of 'Foo'"));
        QCOMPARE(AppExceptionX::readableMessage(unexpected, tr), QStringLiteral("Something went wrong"));
        QCOMPARE(AppExceptionX::heldForUpdate(tr).message(), QStringLiteral("Waiting for the update"));
        l10n().switchTo(QStringLiteral("de"));
        QCOMPARE(AppExceptionX::readableMessage(unexpected, tr), QStringLiteral("Etwas ist schiefgelaufen"));
        // German lacks the key: the key itself shows, not the English text.
        QCOMPARE(AppExceptionX::heldForUpdate(tr).message(), QStringLiteral("downloads.startHeldForUpdate"));
    }

    void formattersFillTheirArguments() {
        const Formatters formatters(QLocale(QStringLiteral("en_US")), namedTranslationLookup(),
                                    std::make_shared<SystemClock>());
        // 3723 s is 1 x 3600 + 2 x 60 + 3, and the hour selects durationHms; 65 s is 60 + 5 and
        // uses durationMs.
        QCOMPARE(formatters.formatDuration(Microseconds(3723s)), QStringLiteral("1h 2m 3s"));
        QCOMPARE(formatters.formatDuration(Microseconds(65s)), QStringLiteral("1m 5s"));
        // Under a minute the key is durationS, which the English file leaves out, so the returned
        // key reveals which one was chosen.
        QCOMPARE(formatters.formatDuration(Microseconds(5s)), QStringLiteral("formatters.durationS"));
        l10n().switchTo(QStringLiteral("de"));
        QCOMPARE(formatters.formatDuration(Microseconds(65s)), QStringLiteral("1 Min. 5 Sek."));
    }

    void withoutAServiceEveryKeyReadsAsItself() {
        // Undoes the installation made by init; cleanup repeats the call afterwards.
        AppLocalizations::install(nullptr);
        QCOMPARE(translationLookup()(QStringLiteral("errors.unexpectedError")),
                 QStringLiteral("errors.unexpectedError"));
        // Arguments change nothing here, as the key that comes back has no placeholder to fill.
        QCOMPARE(namedTranslationLookup()(QStringLiteral("formatters.durationMs"), {{QStringLiteral("m"), QStringLiteral("1")}}),
                 QStringLiteral("formatters.durationMs"));
    }
};

KORVEL_TEST_CLASS(TranslationLookupsTest);
#include "tst_translation_lookups.moc"
