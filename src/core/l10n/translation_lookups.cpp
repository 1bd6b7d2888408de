/*
 * Wraps the static lookups of AppLocalizations in std::function objects, so that code taking one
 * needs no knowledge of that class. The lambdas capture nothing and reach the service only when
 * called.
 */
#include "core/l10n/translation_lookups.h"

#include "core/l10n/app_localizations.h"

namespace korvel::l10n {

namespace {
// A QMap iterates in ascending key order, not in the order of insertion. That does no harm,
// because its keys are unique and substitute finds a named argument by name.
NamedArgs asNamedArgs(const QMap<QString, QString>& arguments) {
    NamedArgs named;
    named.reserve(arguments.size());
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), it.value()});
    return named;
}
} // namespace

std::function<QString(const QString& key)> translationLookup() {
    return [](const QString& key) { return AppLocalizations::tr(key); };
}

std::function<QString(const QString& key, const QMap<QString, QString>& arguments)> namedTranslationLookup() {
    return [](const QString& key, const QMap<QString, QString>& arguments) {
        // The positional list is empty, so a "{}" in the text stays as written.
        return AppLocalizations::tr(key, {}, asNamedArgs(arguments));
    };
}

std::function<QString(const QString& key, qint64 count, const QMap<QString, QString>& arguments)>
countedTranslationLookup() {
    return [](const QString& key, qint64 count, const QMap<QString, QString>& arguments) {
        return AppLocalizations::cldrPlural(key, count, asNamedArgs(arguments));
    };
}

std::function<QString(const QString& key, qint64 count, const QMap<QString, QString>& arguments)>
byCountTranslationLookup() {
    return [](const QString& key, qint64 count, const QMap<QString, QString>& arguments) {
        return AppLocalizations::trPlural(key, count, asNamedArgs(arguments));
    };
}

} // namespace korvel::l10n
