/*
 * Looks each text up again by its key, caching nothing between calls.
 */
#include "features/download_runtime/data/run_sources/translated_download_texts.h"

#include "core/l10n/app_localizations.h"

namespace korvel {

QString TranslatedDownloadTexts::text(const QString& key) const {
    return AppLocalizations::tr(key);
}

} // namespace korvel
