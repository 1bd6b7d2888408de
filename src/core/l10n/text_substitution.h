#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace korvel::l10n {

// Named arguments in the order the caller gives them.
using NamedArgs = QList<std::pair<QString, QString>>;

// Puts the arguments into a text: each "{name}" of a named argument becomes its
// value, and each "{}" the next positional argument, first to last. Inserted
// values are never scanned again, so a title that itself holds "{count}" or
// "{}" is shown as it is. Placeholders without an argument stay as written.
QString substitute(const QString& text, const QStringList& positional, const NamedArgs& named);

} // namespace korvel::l10n
