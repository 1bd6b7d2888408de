/*
 * Turns translation keys and exceptions into display text and measures text for layouts. The
 * lookups here all end in appText, so arguments are converted in one place.
 */
#include "features/command_bar/presentation/app_translate.h"

#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_typography.h"

#include <QFont>
#include <QFontMetricsF>

namespace korvel {

QString appText(const QString& key, const QVariantMap& args)
{
    AppLocalizations::NamedArgs named;
    // Named arguments are passed as strings, so a count of 3 goes in as "3".
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        named.append({it.key(), it.value().toString()});
    return AppLocalizations::tr(key, {}, named);
}

QString readableFailure(const std::exception_ptr& failure)
{
    return AppExceptionX::readableMessage(failure, [](const QString& key) { return appText(key); });
}

QString failureText(const std::exception_ptr& failure)
{
    return appText(QStringLiteral("common.error")) + QStringLiteral(": ") + readableFailure(failure);
}

Translate appTranslate()
{
    return [](const QString& key, const QVariantMap& args) { return appText(key, args); };
}

double singleLineTextWidth(const QString& text, int pixelSize, int weight, double textScale)
{
    QFont font(AppTypography::fontFamily());
    // Qt rejects pixel sizes below 1, hence the floor. Size 14 at scale 1.3 gives 18.2 and is set
    // as 18.
    font.setPixelSize(qMax(1, qRound(pixelSize * textScale)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace korvel
