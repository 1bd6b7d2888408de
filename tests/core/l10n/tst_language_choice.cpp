/*
 * Checks how a start language is chosen from a saved preference and the system locale name, and
 * how locale names, the language menu, text direction and plural categories behave. The
 * start-language rows run a service over one small file per supported language, so both the code
 * it reports and the text it reads are compared. The other tests call free functions directly and
 * need neither files nor a service. A method ending in _data supplies the rows that its namesake
 * fetches by column name.
 */
#include "core/l10n/cldr_plural.h"
#include "core/l10n/supported_languages.h"
#include "l10n_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::l10n;
using namespace korvel::test;

class LanguageChoiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startLanguage_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("system pt_BR") << QString() << QStringLiteral("pt_BR") << QStringLiteral("pt");
        // "in" is the old code for Indonesian; it is mapped to "id" before the language is looked
        // up among the supported ones.
        QTest::newRow("deprecated in") << QString() << QStringLiteral("in_ID") << QStringLiteral("id");
        QTest::newRow("unsupported sv") << QString() << QStringLiteral("sv_SE") << QStringLiteral("en");
        QTest::newRow("saved wins") << QStringLiteral("ja") << QStringLiteral("de_DE")
                                    << QStringLiteral("ja");
        // The country is dropped from a saved value too: de_AT gives "de", and fr_FR plays no
        // part.
        QTest::newRow("saved with country")
            << QStringLiteral("de_AT") << QStringLiteral("fr_FR") << QStringLiteral("de");
        QTest::newRow("script and country ignored")
            << QString() << QStringLiteral("zh_Hant_TW") << QStringLiteral("zh");
        QTest::newRow("hyphenated, lower case")
            << QString() << QStringLiteral("ru-ru") << QStringLiteral("ru");
        QTest::newRow("POSIX name") << QString() << QStringLiteral("ko_KR.UTF-8") << QStringLiteral("ko");
        QTest::newRow("C locale") << QString() << QStringLiteral("C") << QStringLiteral("en");
        QTest::newRow("empty system") << QString() << QString() << QStringLiteral("en");
        // A saved code that is not supported does not hand the choice back to the system: "xx"
        // with de_DE gives "en", not "de".
        QTest::newRow("unknown saved code")
            << QStringLiteral("xx") << QStringLiteral("de_DE") << QStringLiteral("en");
    }

    void startLanguage() {
        QFETCH(QString, saved);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        L10nFixture fixture;
        // Each file's only text is its own language code, so translating "lang" tells which file
        // was really loaded, not just which code the service reports.
        for (const QString& code : supportedLanguages())
            fixture.writeFile(code, "{\"lang\": \"" + code.toUtf8() + "\"}");
        // An empty column leaves the key out of the store, as before any choice was made. The
        // write has to finish before the service starts, or the saved value could come too late to
        // be seen.
        if (!saved.isEmpty())
            QVERIFY(waitTask(fixture.preferences.store->setString(QStringLiteral("locale"), saved)));
        TranslationService& service = fixture.start(system);
        QCOMPARE(service.currentLanguage(), expected);
        QCOMPARE(service.translate(QStringLiteral("lang")), expected);
        QVERIFY(service.loadError().isEmpty());
    }

    void canonicalSystemLocale() {
        // Case is set part by part: language lower, script capitalised, country upper. Hyphens
        // become underscores, and a POSIX codeset or modifier after the country is cut off.
        QCOMPARE(canonicalLocaleName(QStringLiteral("vi-vn")), QStringLiteral("vi_VN"));
        QCOMPARE(canonicalLocaleName(QStringLiteral("zh_hant_tw")), QStringLiteral("zh_Hant_TW"));
        QCOMPARE(canonicalLocaleName(QStringLiteral("de_DE.UTF-8@euro")), QStringLiteral("de_DE"));
        QCOMPARE(currentLanguageCode(QStringLiteral("iw_IL")), QStringLiteral("he"));
    }

    void menuListsEveryLanguageByItsOwnName() {
        QCOMPARE(languageMenu().size(), supportedLanguages().size());
        QStringList menuCodes;
        for (const LanguageMenuEntry& entry : languageMenu())
            menuCodes << entry.code;
        // Sorted copies are compared because the two lists need not share an order; menuCodes
        // keeps the menu's own order for the first and last checks below.
        QStringList sortedMenu = menuCodes;
        QStringList sortedSupported = supportedLanguages();
        sortedMenu.sort();
        sortedSupported.sort();
        QCOMPARE(sortedMenu, sortedSupported);
        QCOMPARE(menuCodes.first(), QStringLiteral("en"));
        QCOMPARE(menuCodes.last(), QStringLiteral("ko"));
        QCOMPARE(nativeLanguageName(QStringLiteral("ar")), QStringLiteral("العربية"));
        // A code without a known name comes back unchanged, so the caller still has something to
        // show.
        QCOMPARE(nativeLanguageName(QStringLiteral("sv")), QStringLiteral("sv"));
        QVERIFY(isRightToLeft(QStringLiteral("ar")));
        QVERIFY(!isRightToLeft(QStringLiteral("en")));
    }

    void pluralRules_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("category");
        // Streaming through typed parameters matters: Qt Test checks each value against its
        // column's type, and a plain int literal would not match the qint64 column.
        const auto row = [](const char* name, const char* language, qint64 count, const char* category) {
            QTest::newRow(name) << QString::fromLatin1(language) << count << QString::fromLatin1(category);
        };
        row("en 0", "en", 0, "other");
        row("en 1", "en", 1, "one");
        // The sign is ignored when choosing a form, so -1 counts as 1.
        row("en -1", "en", -1, "one");
        row("en 2", "en", 2, "other");
        row("ru 1", "ru", 1, "one");
        row("ru 3", "ru", 3, "few");
        row("ru 11", "ru", 11, "many");
        row("ru 21", "ru", 21, "one");
        // The last two digits decide before the last one: 112 ends in 12 and is "many", although a
        // final 2 alone would give "few".
        row("ru 112", "ru", 112, "many");
        row("ru 0", "ru", 0, "many");
        row("ar 0", "ar", 0, "zero");
        row("ar 2", "ar", 2, "two");
        // Arabic goes by the remainder of 100: 103 leaves 3 (few), 111 leaves 11 (many) and 100
        // leaves 0, which is "other" because only the number 0 itself is "zero".
        row("ar 103", "ar", 103, "few");
        row("ar 111", "ar", 111, "many");
        row("ar 100", "ar", 100, "other");
        row("fr 0", "fr", 0, "one");
        row("fr 2", "fr", 2, "other");
        row("pt 0", "pt", 0, "one");
        row("es 0", "es", 0, "other");
        // Spanish has "many" for whole millions, so 1000000 differs from 0 and from small counts.
        row("es a million", "es", 1000000, "many");
        row("hi 0", "hi", 0, "one");
        row("ja 1", "ja", 1, "other");
        row("tr 1", "tr", 1, "one");
        row("deprecated in", "in", 1, "other");
    }

    void pluralRules() {
        QFETCH(QString, language);
        QFETCH(qint64, count);
        QFETCH(QString, category);
        QCOMPARE(pluralCategory(language, count), category);
    }
};

KORVEL_TEST_CLASS(LanguageChoiceTest);
#include "tst_language_choice.moc"
