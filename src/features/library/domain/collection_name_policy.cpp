/*
 * Turns a typed collection name into the text that is shown and the key that two names are
 * compared by. The text is cleaned first and checked afterwards, and the key is derived only from
 * text that passed. A broken rule leaves as an exception, so a caller gets both values or neither.
 */
#include "features/library/domain/collection_name_policy.h"

#include <QRegularExpression>
#include <QStringList>

namespace korvel {

namespace {

bool isCollectionNameBlank(QChar c)
{
    // Qt does not count U+FEFF, the byte order mark, as a space, so it is listed by hand.
    return c.isSpace() || c == QChar(0xFEFF);
}

QString trimCollectionName(const QString& name)
{
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && isCollectionNameBlank(name.at(start)))
        ++start;
    while (end > start && isCollectionNameBlank(name.at(end - 1)))
        --end;
    return name.mid(start, end - start);
}

bool isReservedDeviceName(const QString& name)
{
    // Only the part before the first dot counts, in any case: "con.txt" gives CON and is refused.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).toUpper();
    static const QStringList plain{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL")};
    if (plain.contains(stem))
        return true;
    // Refuses COM1 to COM9 and LPT1 to LPT9. "com10" has five characters and "COM0" fails the
    // digit range, so both pass.
    if (stem.size() != 4 || (!stem.startsWith(QLatin1String("COM")) && !stem.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar digit = stem.at(3);
    return digit >= QLatin1Char('1') && digit <= QLatin1Char('9');
}

void validateCollectionName(const QString& name)
{
    using P = CollectionNameProblem;
    if (name.isEmpty())
        throw CollectionNameException(QStringLiteral("Collection name cannot be empty"), P::empty);
    // Counts code points, not UTF-16 units: a character stored as a surrogate pair uses one of the
    // 120.
    if (name.toUcs4().size() > 120)
        throw CollectionNameException(QStringLiteral("Collection name is limited to 120 characters"), P::tooLong);
    // Must run before the trailing period check, which would report "." and ".." as a different
    // problem.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        throw CollectionNameException(QStringLiteral("Collection name is reserved"), P::reserved);
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    static const QRegularExpression controls(QStringLiteral("[\\x{0000}-\\x{001F}\\x{007F}]"));
    if (name.contains(separators) || name.contains(controls))
        throw CollectionNameException(QStringLiteral("Collection name contains invalid characters"),
                                      P::invalidCharacters);
    if (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.')))
        throw CollectionNameException(QStringLiteral("Collection name cannot end with a space or period"),
                                      P::trailingSpaceOrPeriod);
    if (isReservedDeviceName(name))
        throw CollectionNameException(QStringLiteral("Collection name is reserved by Windows"), P::reserved);
}

QString defaultCaseFold(const QString& name)
{
    // Lowering comes before the folds so that a capital ẞ becomes ß and then "ss"; "Straße" and
    // "STRASSE" both end as "strasse".
    QString key = name.normalized(QString::NormalizationForm_C).toLower();
    static const std::pair<const char16_t*, const char16_t*> folds[] = {
        {u"ß", u"ss"}, {u"ς", u"σ"}, {u"ﬀ", u"ff"}, {u"ﬁ", u"fi"}, {u"ﬂ", u"fl"},
        {u"ﬃ", u"ffi"}, {u"ﬄ", u"ffl"}, {u"ﬅ", u"st"}, {u"ﬆ", u"st"},
    };
    for (const auto& [from, to] : folds)
        key.replace(QString::fromUtf16(from), QString::fromUtf16(to));
    return key;
}

} // namespace

NormalizedCollectionName CollectionNamePolicy::normalize(const QString& name)
{
    static const QRegularExpression blanks(
        QStringLiteral("[\\s\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]+"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString text = trimCollectionName(name);
    // Inner tabs and line breaks become spaces before the control character check could refuse
    // them.
    text.replace(blanks, QStringLiteral(" "));
    // Composing before the check makes "e" plus a combining accent count as one character.
    text = text.normalized(QString::NormalizationForm_C);
    validateCollectionName(text);
    return {text, defaultCaseFold(text)};
}

} // namespace korvel
