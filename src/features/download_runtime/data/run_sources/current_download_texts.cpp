/*
 * Copies the argument map into the localizer's named arguments and looks the text up anew at each
 * call, keeping no text itself.
 */
#include "features/download_runtime/data/run_sources/current_download_texts.h"

#include "core/l10n/app_localizations.h"

namespace korvel {

QString CurrentDownloadTexts::text(const QString& key, const QMap<QString, QString>& arguments) const {
    l10n::NamedArgs named;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), it.value()});
    return AppLocalizations::tr(key, {}, named);
}

} // namespace korvel
