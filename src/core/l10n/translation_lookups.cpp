#include "core/l10n/translation_lookups.h"

#include "core/l10n/app_localizations.h"

namespace korvel::l10n {

std::function<QString(const QString& key)> translationLookup() {
    return [](const QString& key) { return AppLocalizations::tr(key); };
}

std::function<QString(const QString& key, const QMap<QString, QString>& arguments)> namedTranslationLookup() {
    return [](const QString& key, const QMap<QString, QString>& arguments) {
        NamedArgs named;
        named.reserve(arguments.size());
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
            named.append({it.key(), it.value()});
        return AppLocalizations::tr(key, {}, named);
    };
}

} // namespace korvel::l10n
