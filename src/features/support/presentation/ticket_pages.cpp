/*
 * Checks the parts that the ticket pages share and builds the formatter that turns dates and
 * counts into localized text.
 */
#include "features/support/presentation/ticket_pages.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/format/formatters.h"

#include <stdexcept>

namespace korvel {

void TicketPageParts::require() const
{
    if (!desk)
        throw std::invalid_argument("the ticket pages need the ticket desk");
    if (!actions)
        throw std::invalid_argument("the ticket pages need the screen's actions");
    if (!clock)
        throw std::invalid_argument("the ticket pages need a clock");
    if (!timers)
        throw std::invalid_argument("the ticket pages need a timer source");
}

std::shared_ptr<const Formatters> TicketPageParts::formatters() const
{
    // Turns the formatter's map into the argument list the translations take. Both callbacks below
    // hold their own copy, since they are called after this method has returned.
    const auto named = [](const QMap<QString, QString>& arguments) {
        AppLocalizations::NamedArgs list;
        for (auto it = arguments.begin(); it != arguments.end(); ++it)
            list.append({it.key(), it.value()});
        return list;
    };
    return std::make_shared<Formatters>(
        QLocale(),
        [named](const QString& key, const QMap<QString, QString>& arguments) {
            return AppLocalizations::tr(key, {}, named(arguments));
        },
        clock,
        [named](const QString& key, qint64 count, const QMap<QString, QString>& arguments) {
            AppLocalizations::NamedArgs list = named(arguments);
            // The count goes along twice, as the number given to trPlural and as text under the
            // name "count".
            list.append({QStringLiteral("count"), QString::number(count)});
            return AppLocalizations::trPlural(key, count, list);
        });
}

} // namespace korvel
