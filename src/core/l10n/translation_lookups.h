#pragma once

#include <QMap>
#include <QString>
#include <functional>

namespace korvel::l10n {

// Lookups over the translation service installed in AppLocalizations, in the
// shapes the lower layers take (error texts, formatters, settings names).
// Each call reads the language current at that moment; a missing key reads
// as itself.
std::function<QString(const QString& key)> translationLookup();
std::function<QString(const QString& key, const QMap<QString, QString>& arguments)> namedTranslationLookup();
// The form the current language's plural rules give the count.
std::function<QString(const QString& key, qint64 count, const QMap<QString, QString>& arguments)>
countedTranslationLookup();
// The form the count alone gives ("one" for 1, else "other").
std::function<QString(const QString& key, qint64 count, const QMap<QString, QString>& arguments)>
byCountTranslationLookup();

} // namespace korvel::l10n
