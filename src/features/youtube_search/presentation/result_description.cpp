/*
 * Builds the closure that describes a result row by its view count and age. The formatters are
 * made once and shared by the closure's copies, while the clock is read on each call, so an age is
 * counted from the present moment.
 */
#include "features/youtube_search/presentation/result_description.h"

#include "core/l10n/app_localizations.h"
#include "core/platform/clock.h"
#include "core/utils/format/formatters.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

QString resultDescriptionText(const QString& key, const QMap<QString, QString>& arguments) {
    AppLocalizations::NamedArgs named;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), it.value()});
    return AppLocalizations::tr(key, {}, named);
}

} // namespace

YouTubeResultListModel::Describe describeResultWith(std::shared_ptr<const Clock> clock) {
    return [clock, formatters = std::make_shared<Formatters>(QLocale(), &resultDescriptionText, clock)](
               const YouTubeSearchResult& result) {
        QStringList parts;
        if (const QString views = result.formattedViewCount(); !views.isEmpty())
            parts.append(views);
        if (const QString age = result.formattedUploadDate(*formatters, toLocalDateTime(clock->now()));
            !age.isEmpty())
            parts.append(age);
        // Joining only the parts present keeps a stray separator out: with no age, "1.2K views"
        // stands alone.
        return parts.join(u" · "_s);
    };
}

} // namespace korvel
