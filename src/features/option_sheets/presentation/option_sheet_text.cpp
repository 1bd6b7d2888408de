/*
 * Converts a variant map into named arguments and looks up the translated text.
 */
#include "features/option_sheets/presentation/option_sheet_text.h"

#include "core/l10n/app_localizations.h"

namespace korvel {

QString optionSheetText(const QString& key, const QVariantMap& arguments) {
    AppLocalizations::NamedArgs named;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), it.value().toString()});
    return AppLocalizations::tr(key, {}, named);
}

} // namespace korvel
