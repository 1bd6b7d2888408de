/*
 * Checks the bundled translation files against the key catalogue: each supported language has a
 * file, each file holds the needed keys, and its placeholders agree with English, whose own
 * placeholders must be among the arguments the catalogue lists. Helpers read a file into a
 * TranslationTable and reduce its texts to sets of placeholder names, which the tests then
 * compare. The key checks collect failing keys and report them together, so one run shows more
 * than the first. The last test sends whole sentences through a TranslationService that reads the
 * same files.
 */
#include "core/l10n/supported_languages.h"
#include "core/l10n/translation_catalogue.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/l10n/translation_table.h"
#include "l10n_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace korvel;
using namespace korvel::l10n;
using namespace korvel::test;

namespace {
// Form names as they follow the key and a dot, such as "home.startedDownloading.few". A form left
// out here would escape the placeholder checks.
const QStringList pluralForms{QStringLiteral("zero"), QStringLiteral("one"),  QStringLiteral("two"),
                              QStringLiteral("few"),  QStringLiteral("many"), QStringLiteral("other")};

// Tokens in braces that no caller fills: the rename pattern's own placeholders.
const QSet<QString> literalTokenKeys{QStringLiteral("batchOps.renamePatternHelp"),
                                     QStringLiteral("batchOps.renamePatternHint")};

// Tests only that the file exists; its content is first judged when bundledTable parses it.
bool bundled(const QString& code) {
    return QFile::exists(bundledTranslationsFolder() + QLatin1Char('/') + code + QStringLiteral(".json"));
}

// Parsing throws on bytes that are not a JSON object, so a broken file cannot pass for an empty
// table.
TranslationTable bundledTable(const QString& code) {
    return TranslationTable::parse(translationFolderReader(bundledTranslationsFolder())(code));
}

// Returns a set, so neither the order nor the number of uses counts, and a translation may move
// its placeholders around. "{count} of {}" gives "count" and "{}".
QSet<QString> placeholdersOf(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\w*)\\}"));
    QSet<QString> names;
    // An unnamed placeholder captures an empty name and is recorded as "{}", which \w cannot
    // match, so it never collides with a named one.
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        names << (match.captured(1).isEmpty() ? QStringLiteral("{}") : match.captured(1));
    return names;
}

// The texts of a key: its own, or those of each plural form present.
QStringList textsOf(const TranslationTable& table, const CatalogueKey& entry) {
    const QString key = QString::fromLatin1(entry.key);
    if (entry.plural == PluralKind::None) {
        const QString* text = table.find(key);
        return text ? QStringList{*text} : QStringList();
    }
    QStringList texts;
    // Forms that are absent are skipped, because languages differ in which ones they use; the
    // caller sees an empty list only when none is there.
    for (const QString& form : pluralForms) {
        if (const QString* text = table.find(key + QLatin1Char('.') + form))
            texts << *text;
    }
    return texts;
}

// The union over all texts. A form that omits its number, such as one saying "one file" in words,
// is covered by another form that keeps the placeholder.
QSet<QString> placeholdersOf(const QStringList& texts) {
    QSet<QString> names;
    for (const QString& text : texts)
        names += placeholdersOf(text);
    return names;
}

// Rows only for languages that have a file. A missing one is reported by
// everySupportedLanguageHasAFile and does not fail the other checks a second time.
void addLanguageRows() {
    QTest::addColumn<QString>("code");
    for (const QString& code : supportedLanguages()) {
        if (bundled(code))
            QTest::newRow(code.toLatin1()) << code;
    }
}
} // namespace

class TranslationFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueHasItsFixedSize() {
        // The sizes are written out, so adding or removing a fixed key that extraKeyCount does not
        // cover means changing the number here too.
        QCOMPARE(int(fixedKeys().size()), 1624 + extraKeyCount());
        QVERIFY(extraKeyCount() > 0);
        QCOMPARE(fixedSectionCount(), 110);
        // Both lists go into one set, so a key repeated within a list or shared between them
        // leaves the set smaller than the sum of their sizes.
        QSet<QString> unique;
        for (const CatalogueKey& entry : fixedKeys())
            unique << QString::fromLatin1(entry.key);
        for (const RuntimeKey& entry : runtimeKeys())
            unique << QString::fromLatin1(entry.key);
        QCOMPARE(unique.size(), qsizetype(fixedKeys().size() + runtimeKeys().size()));
    }

    // A language offered in the menu without a bundled file would fall back
    // to English for every text, so a missing file is a failure.
    void everySupportedLanguageHasAFile_data() {
        QTest::addColumn<QString>("code");
        for (const QString& code : supportedLanguages())
            QTest::newRow(code.toLatin1()) << code;
    }

    void everySupportedLanguageHasAFile() {
        QFETCH(QString, code);
        QVERIFY2(bundled(code),
                 qPrintable(QStringLiteral("no translation file for \"") + code + QStringLiteral("\"")));
    }

    void fileHoldsEveryKey_data() { addLanguageRows(); }

    void fileHoldsEveryKey() {
        QFETCH(QString, code);
        const TranslationTable table = bundledTable(code);
        // Ignored keys are members whose value is not text, a number for instance; no lookup could
        // return them.
        QVERIFY2(table.ignoredKeys().isEmpty(), qPrintable(table.ignoredKeys().join(QStringLiteral(", "))));
        QStringList missing;
        for (const CatalogueKey& entry : fixedKeys()) {
            const QString key = QString::fromLatin1(entry.key);
            // A plural key needs only its "other" form, the one used when a language's own form
            // has no text. Requiring all six would fail languages such as Japanese, which uses
            // just that one.
            const QString needed = entry.plural == PluralKind::None ? key : key + QStringLiteral(".other");
            if (!table.contains(needed))
                missing << needed;
        }
        for (const RuntimeKey& entry : runtimeKeys()) {
            if (!table.contains(QString::fromLatin1(entry.key)))
                missing << QString::fromLatin1(entry.key);
        }
        // The count covers all missing keys, while the list stops at 20 to keep the message
        // readable.
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QString::number(missing.size()) + QStringLiteral(" missing: ") +
                            missing.mid(0, 20).join(QStringLiteral(", "))));
    }

    void placeholdersMatchEnglish_data() { addLanguageRows(); }

    void placeholdersMatchEnglish() {
        QFETCH(QString, code);
        const TranslationTable english = bundledTable(QStringLiteral("en"));
        const TranslationTable table = bundledTable(code);
        QStringList differing;
        for (const CatalogueKey& entry : fixedKeys()) {
            // Plural forms may differ among themselves (a form can spell its
            // number out), but the set over all forms is English's.
            const QStringList texts = textsOf(table, entry);
            // A key without any text is skipped here, since fileHoldsEveryKey reports it. The "en"
            // row compares English with itself.
            if (!texts.isEmpty() && placeholdersOf(texts) != placeholdersOf(textsOf(english, entry)))
                differing << QString::fromLatin1(entry.key);
        }
        for (const RuntimeKey& entry : runtimeKeys()) {
            const QString key = QString::fromLatin1(entry.key);
            const QString* text = table.find(key);
            if (text && placeholdersOf(*text) != placeholdersOf(*english.find(key)))
                differing << key;
        }
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral(", "))));
    }

    // English names only what its callers pass, so no translation copies a
    // placeholder that would show as typed.
    void englishUsesOnlyTheCallersArguments() {
        const TranslationTable english = bundledTable(QStringLiteral("en"));
        QStringList unfilled;
        for (const CatalogueKey& entry : fixedKeys()) {
            const QString key = QString::fromLatin1(entry.key);
            if (literalTokenKeys.contains(key))
                continue;
            // The catalogue lists arguments separated by spaces: "count total" becomes two names.
            // Skipping empty parts makes an empty list an empty set, not a set holding an empty
            // name.
            const QStringList passedList =
                QString::fromLatin1(entry.placeholders).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QSet<QString> passed(passedList.begin(), passedList.end());
            // The difference is taken one way: an argument that English leaves unused is fine, a
            // placeholder outside the list is not.
            if (!placeholdersOf(textsOf(english, entry)).subtract(passed).isEmpty())
                unfilled << key;
        }
        // Runtime keys carry no argument list, so any placeholder in their English text counts as
        // unfilled.
        for (const RuntimeKey& entry : runtimeKeys()) {
            if (!placeholdersOf(*english.find(QString::fromLatin1(entry.key))).isEmpty())
                unfilled << QString::fromLatin1(entry.key);
        }
        QVERIFY2(unfilled.isEmpty(), qPrintable(unfilled.join(QStringLiteral(", "))));
    }

    // Counted texts in languages whose nouns follow the number, read through
    // the lookup their callers use: the language's rules, or the count alone.
    void countedTextsAgreeWithTheirNumber_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("byLanguage");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        // The expected sentence does not go through fromLatin1 like the others, because that would
        // turn each UTF-8 byte of the Cyrillic and Arabic text into a character of its own.
        const auto row = [](const char* name, const char* code, const char* key, bool byLanguage, const char* argument,
                            qint64 count, const char* expected) {
            QTest::newRow(name) << QString::fromLatin1(code) << QString::fromLatin1(key) << byLanguage
                                << QString::fromLatin1(argument) << count << s(expected);
        };
        const char* started = "home.startedDownloading";
        row("ru started 1", "ru", started, true, "count", 1, "Начал загружаться 1 файл");
        row("ru started 2", "ru", started, true, "count", 2, "Начали загружаться 2 файла");
        row("ru started 5", "ru", started, true, "count", 5, "Начали загружаться 5 файлов");
        // Russian looks at the last digit except for 11 to 14: 21 takes the same sentence form as
        // 1, and 22 the same as 2, but 11 goes with 5.
        row("ru started 11", "ru", started, true, "count", 11, "Начали загружаться 11 файлов");
        row("ru started 21", "ru", started, true, "count", 21, "Начал загружаться 21 файл");
        row("ru started 22", "ru", started, true, "count", 22, "Начали загружаться 22 файла");
        // The six counts 0, 1, 2, 3, 11 and 100 reach the six Arabic forms one by one. The first
        // three sentences spell the amount out in words and show no digit.
        row("ar started 0", "ar", started, true, "count", 0, "لم يبدأ تنزيل أي ملف");
        row("ar started 1", "ar", started, true, "count", 1, "بدأ تنزيل ملف واحد");
        row("ar started 2", "ar", started, true, "count", 2, "بدأ تنزيل ملفين");
        row("ar started 3", "ar", started, true, "count", 3, "بدأ تنزيل 3 ملفات");
        row("ar started 11", "ar", started, true, "count", 11, "بدأ تنزيل 11 ملفًا");
        row("ar started 100", "ar", started, true, "count", 100, "بدأ تنزيل 100 ملف");
        row("ru stall 3", "ru", "signals.stall.line", true, "minutes", 3, "Нет прогресса 3 минуты.");
        row("ar stall 3", "ar", "signals.stall.line", true, "minutes", 3, "لا تقدم منذ 3 دقائق.");
        row("ar stall 11", "ar", "signals.stall.line", true, "minutes", 11, "لا تقدم منذ 11 دقيقة.");
        // From here the form is chosen by the count alone, without the language's rules: 3 hours
        // reads "other" where the Russian rules would say "few".
        row("ru hours 3", "ru", "incidents.durationHours", false, "count", 3, "3 ч");
        row("ru minutes 1", "ru", "incidents.durationMinutes", false, "count", 1, "1 минуту");
        // The count is the total, 5, and picks the form; the leading 1 comes from the "done"
        // argument.
        row("fr video progress", "fr", "home.mediaProgressVideo", false, "count", 5, "1 sur 5 vidéos");
    }

    void countedTextsAgreeWithTheirNumber() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(bool, byLanguage);
        QFETCH(QString, argument);
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        // Declared before the service so that it is destroyed after it. The store starts empty, so
        // no saved language can win over the code given to initialise.
        const MemoryStore preferences = makeMemoryStore();
        TranslationService service(translationFolderReader(bundledTranslationsFolder()), preferences.store);
        // The result is not checked here: if the file did not load, the lookup below would return
        // the key and fail the comparison.
        waitTask(service.initialise(code));
        // "done" fills the progress texts, whose form follows the total.
        const NamedArgs named{{argument, QString::number(count)}, {QStringLiteral("done"), QStringLiteral("1")}};
        QCOMPARE(byLanguage ? service.translateCldrPlural(key, count, named) : service.translatePlural(key, count, named),
                 expected);
    }
};

KORVEL_TEST_CLASS(TranslationFilesTest);
#include "tst_translation_files.moc"
