#include "core/l10n/supported_languages.h"
#include "core/l10n/translation_catalogue.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_table.h"
#include "support/test_registry.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace korvel;
using namespace korvel::l10n;

namespace {
const QStringList pluralForms{QStringLiteral("zero"), QStringLiteral("one"),  QStringLiteral("two"),
                              QStringLiteral("few"),  QStringLiteral("many"), QStringLiteral("other")};

// Tokens in braces that no caller fills: the rename pattern's own placeholders.
const QSet<QString> literalTokenKeys{QStringLiteral("batchOps.renamePatternHelp"),
                                     QStringLiteral("batchOps.renamePatternHint")};

bool bundled(const QString& code) {
    return QFile::exists(bundledTranslationsFolder() + QLatin1Char('/') + code + QStringLiteral(".json"));
}

TranslationTable bundledTable(const QString& code) {
    return TranslationTable::parse(translationFolderReader(bundledTranslationsFolder())(code));
}

QSet<QString> placeholdersOf(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\w*)\\}"));
    QSet<QString> names;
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
    for (const QString& form : pluralForms) {
        if (const QString* text = table.find(key + QLatin1Char('.') + form))
            texts << *text;
    }
    return texts;
}

QSet<QString> placeholdersOf(const QStringList& texts) {
    QSet<QString> names;
    for (const QString& text : texts)
        names += placeholdersOf(text);
    return names;
}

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
        QCOMPARE(int(fixedKeys().size()), 1624 + extraKeyCount());
        QVERIFY(extraKeyCount() > 0);
        QCOMPARE(fixedSectionCount(), 110);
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
        QVERIFY2(table.ignoredKeys().isEmpty(), qPrintable(table.ignoredKeys().join(QStringLiteral(", "))));
        QStringList missing;
        for (const CatalogueKey& entry : fixedKeys()) {
            const QString key = QString::fromLatin1(entry.key);
            const QString needed = entry.plural == PluralKind::None ? key : key + QStringLiteral(".other");
            if (!table.contains(needed))
                missing << needed;
        }
        for (const RuntimeKey& entry : runtimeKeys()) {
            if (!table.contains(QString::fromLatin1(entry.key)))
                missing << QString::fromLatin1(entry.key);
        }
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
            const QStringList passedList =
                QString::fromLatin1(entry.placeholders).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QSet<QString> passed(passedList.begin(), passedList.end());
            if (!placeholdersOf(textsOf(english, entry)).subtract(passed).isEmpty())
                unfilled << key;
        }
        for (const RuntimeKey& entry : runtimeKeys()) {
            if (!placeholdersOf(*english.find(QString::fromLatin1(entry.key))).isEmpty())
                unfilled << QString::fromLatin1(entry.key);
        }
        QVERIFY2(unfilled.isEmpty(), qPrintable(unfilled.join(QStringLiteral(", "))));
    }
};

KORVEL_TEST_CLASS(TranslationFilesTest);
#include "tst_translation_files.moc"
