/*
 * Checks how a text is found by its key, filled with arguments, chosen by a count and replaced
 * when the language changes. The first tests use TranslationTable and substitute on their own. The
 * others each write small files through a fixture of their own, start a service on them and read
 * texts by key. The switching tests also follow the order of loading, the languageChanged signal
 * and the saving of the choice, including what stays unsaved when a file cannot be loaded.
 */
#include "core/l10n/text_substitution.h"
#include "core/l10n/translation_table.h"
#include "l10n_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::l10n;
using namespace korvel::test;

class TranslationServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookupFindsFlatMembersBeforeNestedPaths() {
        const TranslationTable table = TranslationTable::parse(R"({
            "home.title": "flat",
            "home": {"title": "nested", "sub": {"deep": "three levels"}, "n": 5, "dotted.name": "unreachable"},
            "hidden.key": 7,
            "hidden": {"key": "shadowed by the non-text member"},
            "plain": "top"
        })");
        // The whole key is first tried as one top-level member name and only then as a path split
        // at the dots, so "flat" wins over the nested title.
        QCOMPARE(*table.find(s("home.title")), s("flat"));
        QCOMPARE(*table.find(s("home.sub.deep")), s("three levels"));
        QCOMPARE(*table.find(s("plain")), s("top"));
        // An object or a number is not turned into text; the lookup returns null.
        QVERIFY(!table.find(s("home")));
        QVERIFY(!table.find(s("home.n")));
        // Within an object the path is split at each dot, so this key looks for "dotted" inside
        // "home" and never meets the member named "dotted.name".
        QVERIFY(!table.find(s("home.dotted.name")));
        // The search ends at the flat member even though its value is no text; it does not go on
        // to the nested one.
        QVERIFY(!table.find(s("hidden.key")));
        QVERIFY(table.ignoredKeys().contains(s("home.n")));
    }

    // Broken JSON, valid JSON that is not an object, and no bytes at all are refused alike, so an
    // empty file does not pass for a table without texts.
    void unreadableFilesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"a\": ");
        QTest::newRow("an array") << QByteArray("[\"a\"]");
        QTest::newRow("a string") << QByteArray("\"text\"");
        QTest::newRow("empty") << QByteArray();
    }

    void unreadableFilesAreRefused() {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(TranslationFileException, TranslationTable::parse(bytes));
    }

    void substitution_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("positional");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named, every occurrence")
            << s("{count} of {total}, {count} left") << QStringList()
            << QStringList{s("count"), s("2"), s("total"), s("7")} << s("2 of 7, 2 left");
        QTest::newRow("positional in order")
            << s("{} of {}") << QStringList{s("1"), s("12")} << QStringList() << s("1 of 12");
        // A named placeholder uses up no positional value: {n} becomes "x" and the 5 is still
        // there for {}.
        QTest::newRow("named then positional")
            << s("{n}: {}") << QStringList{s("5")} << QStringList{s("n"), s("x")} << s("x: 5");
        // A placeholder without a value stays as typed, which makes the gap visible in the text.
        QTest::newRow("missing argument stays")
            << s("{a} and {b}") << QStringList() << QStringList{s("a"), s("1")} << s("1 and {b}");
        QTest::newRow("more placeholders than positional")
            << s("{} {} {}") << QStringList{s("a")} << QStringList() << s("a {} {}");
        // The title's value itself contains {count} and {}. Scanning the result again would turn
        // its {count} into 3, so each inserted value has to be left alone.
        QTest::newRow("inserted values are not scanned again")
            << s("{title} ({count})") << QStringList()
            << QStringList{s("title"), s("My {count} {}"), s("count"), s("3")} << s("My {count} {} (3)");
        QTest::newRow("unclosed brace")
            << s("{count") << QStringList() << QStringList{s("count"), s("1")} << s("{count");
        // Doubled braces are no escape: the inner {count} is filled and the outer pair remains.
        QTest::newRow("nested braces")
            << s("{{count}}") << QStringList() << QStringList{s("count"), s("1")} << s("{1}");
    }

    void substitution() {
        QFETCH(QString, text);
        QFETCH(QStringList, positional);
        QFETCH(QStringList, named);
        QFETCH(QString, expected);
        NamedArgs args;
        // The column is a flat list of names and values in turn: "count", "2", "total", "7" makes
        // two arguments.
        for (int i = 0; i + 1 < named.size(); i += 2)
            args.append({named.at(i), named.at(i + 1)});
        QCOMPARE(substitute(text, positional, args), expected);
    }

    void missingKeysShowTheKey() {
        L10nFixture fixture;
        fixture.writeFile(s("en"), R"({"a": {"b": "text"}, "n": 3})");
        TranslationService& service = fixture.start();
        QCOMPARE(service.translate(s("a.b")), s("text"));
        QCOMPARE(service.translate(s("a.c")), s("a.c"));
        // A member that is not text is treated like a missing one, both by translate and by
        // keyExists.
        QCOMPARE(service.translate(s("n")), s("n"));
        QVERIFY(service.keyExists(s("a.b")));
        QVERIFY(!service.keyExists(s("n")));
    }

    void pluralByCount() {
        L10nFixture fixture;
        fixture.writeFile(s("en"), R"({
            "withZero": {"zero": "none", "one": "one {count}", "two": "a pair", "other": "{count} or {}"},
            "plain": {"one": "single", "other": "many: {}"},
            "noOther": {"one": "only one"}
        })");
        TranslationService& service = fixture.start();
        const NamedArgs count{{s("count"), s("5")}};
        QCOMPARE(service.translatePlural(s("withZero"), 0), s("none"));
        QCOMPARE(service.translatePlural(s("withZero"), 1, {{s("count"), s("1")}}), s("one 1"));
        // The count alone decides here, so 2 takes the "two" form although English grammar has
        // none.
        QCOMPARE(service.translatePlural(s("withZero"), 2), s("a pair"));
        // The {} is filled with the count by translatePlural itself, while {count} comes from the
        // caller's argument; both read 5.
        QCOMPARE(service.translatePlural(s("withZero"), 5, count), s("5 or 5"));
        // Without a "zero" form, 0 falls to "other", and likewise 2 without "two".
        QCOMPARE(service.translatePlural(s("plain"), 0), s("many: 0"));
        QCOMPARE(service.translatePlural(s("plain"), 2), s("many: 2"));
        QCOMPARE(service.translatePlural(s("plain"), -3), s("many: -3"));
        // When "other" is missing as well, the key shown includes the form that was looked for.
        QCOMPARE(service.translatePlural(s("noOther"), 4), s("noOther.other"));
    }

    void pluralByLanguageRules() {
        L10nFixture fixture;
        fixture.writeFile(s("en"),
                          R"({"line": {"zero": "zero", "one": "{m} minute", "other": "{m} minutes"}})");
        fixture.writeFile(s("ru"), R"({"line": {"one": "one", "few": "few {m}", "other": "other {m}"}})");
        TranslationService& service = fixture.start();
        // English rules put 0 under "other", so the "zero" text in the file is not used, unlike in
        // translatePlural.
        QCOMPARE(service.translateCldrPlural(s("line"), 0, {{s("m"), s("0")}}), s("0 minutes"));
        QCOMPARE(service.translateCldrPlural(s("line"), 1, {{s("m"), s("1")}}), s("1 minute"));
        fixture.switchTo(s("ru"));
        QCOMPARE(service.translateCldrPlural(s("line"), 3, {{s("m"), s("3")}}), s("few 3"));
        // Russian "many" has no text here: the "other" form stands in.
        QCOMPARE(service.translateCldrPlural(s("line"), 5, {{s("m"), s("5")}}), s("other 5"));
    }

    void switchingLoadsNotifiesThenSaves() {
        L10nFixture fixture;
        fixture.writeFile(s("en"), R"({"hello": "Hello"})");
        fixture.writeFile(s("vi"), R"({"hello": "Xin chào"})");
        TranslationService& service = fixture.start();
        // Attached after the start, so only signals from the switch are counted.
        QSignalSpy changed(&service, &TranslationService::languageChanged);
        // Starts as true so that the check below also fails if the slot never runs.
        bool savedWhenTold = true;
        // The slot runs while the signal is being emitted and notes whether the choice was already
        // in the store at that moment.
        connect(&service, &TranslationService::languageChanged, this,
                [&] { savedWhenTold = fixture.savedLocale().has_value(); });

        fixture.switchTo(s("vi"));
        QCOMPARE(service.currentLanguage(), s("vi"));
        QCOMPARE(service.translate(s("hello")), s("Xin chào"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!savedWhenTold);
        // The save comes after the signal but is finished by the time switchTo returns.
        QCOMPARE(fixture.savedLocale(), std::optional<QString>(s("vi")));
    }

    void choosingTheCurrentLanguageDoesNothing() {
        L10nFixture fixture;
        fixture.writeFile(s("en"), R"({"hello": "Hello"})");
        TranslationService& service = fixture.start();
        QSignalSpy changed(&service, &TranslationService::languageChanged);
        // English is current because of the start, not a saved choice, and choosing it again still
        // writes nothing to the store.
        fixture.switchTo(s("en"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!fixture.savedLocale());
    }

    void unknownCodeSwitchesToEnglish() {
        L10nFixture fixture;
        fixture.writeFile(s("en"), R"({"hello": "Hello"})");
        fixture.writeFile(s("de"), R"({"hello": "Hallo"})");
        TranslationService& service = fixture.start(s("de_DE"));
        QCOMPARE(service.currentLanguage(), s("de"));
        // An unknown code leads to English, not to staying with German.
        fixture.switchTo(s("klingon"));
        QCOMPARE(service.currentLanguage(), s("en"));
        QCOMPARE(service.translate(s("hello")), s("Hello"));
    }

    void unloadableFileShowsItsErrorAndIsNotSaved_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Tells a missing file apart from one that is present, since the bytes of the missing row
        // are empty.
        QTest::addColumn<bool>("present");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("not JSON") << QByteArray("{oops") << true;
        QTest::newRow("not an object") << QByteArray("[1, 2]") << true;
    }

    void unloadableFileShowsItsErrorAndIsNotSaved() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, present);
        L10nFixture fixture;
        fixture.writeFile(s("en"), R"({"hello": "Hello"})");
        if (present)
            fixture.writeFile(s("fr"), bytes);
        TranslationService& service = fixture.start();
        fixture.switchTo(s("fr"));
        // The failed language still becomes the current one, and its texts read as keys instead of
        // keeping the English ones.
        QCOMPARE(service.currentLanguage(), s("fr"));
        QVERIFY(!service.loadError().isEmpty());
        QCOMPARE(service.translate(s("hello")), s("hello"));
        // Because nothing is saved, a later start does not pick the unloadable language from the
        // store.
        QVERIFY(!fixture.savedLocale());
        // Choosing a language that loads clears the error.
        fixture.switchTo(s("en"));
        QVERIFY(service.loadError().isEmpty());
        QCOMPARE(service.translate(s("hello")), s("Hello"));
    }

    void unloadableStartFileReportsTheError() {
        L10nFixture fixture;
        fixture.writeFile(s("en"), "not json at all");
        TranslationService& service = fixture.start();
        // A failed load at the start is reported through loadError and not thrown; the service can
        // still be used and answers with keys.
        QVERIFY(service.loadError().contains(s("not valid JSON")));
        QCOMPARE(service.translate(s("any.key")), s("any.key"));
    }

    void theLastOfQuickSwitchesWins() {
        L10nFixture fixture;
        fixture.writeFile(s("en"), R"({"hello": "Hello"})");
        fixture.writeFile(s("de"), R"({"hello": "Hallo"})");
        fixture.writeFile(s("fr"), R"({"hello": "Bonjour"})");
        TranslationService& service = fixture.start();
        // Both switches are requested before either is waited for, so the first must not overwrite
        // the second, whenever it finishes.
        auto first = service.setLanguage(s("de"));
        auto second = service.setLanguage(s("fr"));
        waitTask(std::move(first));
        waitTask(std::move(second));
        QCOMPARE(service.currentLanguage(), s("fr"));
        QCOMPARE(service.translate(s("hello")), s("Bonjour"));
        // The stored choice has to agree with the language shown, or the next start would bring
        // back German.
        QCOMPARE(fixture.savedLocale(), std::optional<QString>(s("fr")));
    }
};

KORVEL_TEST_CLASS(TranslationServiceTest);
#include "tst_translation_service.moc"
