#include "core/l10n/cldr_plural.h"

#include "core/l10n/supported_languages.h"

namespace korvel::l10n {

namespace {
// The rules read the operands of a whole number only: i (the integer value),
// with v = 0 and no fraction digits. The exponent operand is 0.
QString category(const QString& language, quint64 i) {
    const quint64 mod10 = i % 10;
    const quint64 mod100 = i % 100;
    const bool millions = i != 0 && i % 1000000 == 0;
    if (language == QLatin1String("en") || language == QLatin1String("de") || language == QLatin1String("tr"))
        return i == 1 ? QStringLiteral("one") : QStringLiteral("other");
    if (language == QLatin1String("es")) {
        if (i == 1)
            return QStringLiteral("one");
        return millions ? QStringLiteral("many") : QStringLiteral("other");
    }
    if (language == QLatin1String("fr") || language == QLatin1String("pt")) {
        if (i <= 1)
            return QStringLiteral("one");
        return millions ? QStringLiteral("many") : QStringLiteral("other");
    }
    if (language == QLatin1String("hi"))
        return i <= 1 ? QStringLiteral("one") : QStringLiteral("other");
    if (language == QLatin1String("ru")) {
        if (mod10 == 1 && mod100 != 11)
            return QStringLiteral("one");
        if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
            return QStringLiteral("few");
        return QStringLiteral("many");
    }
    if (language == QLatin1String("ar")) {
        if (i == 0)
            return QStringLiteral("zero");
        if (i == 1)
            return QStringLiteral("one");
        if (i == 2)
            return QStringLiteral("two");
        if (mod100 >= 3 && mod100 <= 10)
            return QStringLiteral("few");
        if (mod100 >= 11)
            return QStringLiteral("many");
        return QStringLiteral("other");
    }
    // vi, ja, ko, th, zh and id have the single category "other".
    return QStringLiteral("other");
}
} // namespace

QString pluralCategory(const QString& language, qint64 count) {
    // The rules take the absolute value of the number.
    const quint64 magnitude = count < 0 ? quint64(0) - quint64(count) : quint64(count);
    return category(currentLanguageCode(language), magnitude);
}

} // namespace korvel::l10n
