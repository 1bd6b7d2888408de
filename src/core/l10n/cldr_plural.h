#pragma once

#include <QString>

namespace korvel::l10n {

// The CLDR plural category ("zero", "one", "two", "few", "many" or "other")
// of a whole number in a language, by that language's own rules. Languages
// without rules of their own here answer "other".
QString pluralCategory(const QString& language, qint64 count);

} // namespace korvel::l10n
