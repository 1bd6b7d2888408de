/*
 * Turns a key and a QVariantMap of arguments into the named string pairs that AppLocalizations::tr
 * takes, and returns its text.
 */
#include "features/playlists/presentation/playlist_sheet_text.h"

#include "core/l10n/app_localizations.h"

namespace korvel {

QString playlistSheetText(const QString& key, const QVariantMap& arguments)
{
    AppLocalizations::NamedArgs named;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), it.value().toString()});
    return AppLocalizations::tr(key, {}, named);
}

} // namespace korvel
