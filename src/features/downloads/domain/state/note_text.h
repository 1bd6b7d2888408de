#pragma once

#include <QString>

namespace korvel {

// The longest note a download keeps, in UTF-16 units.
inline constexpr qsizetype maxNoteLength = 200;

// The text cut to `maxNoteLength` units, never keeping the first half of a
// surrogate pair whose second half falls beyond the cut.
QString capNoteText(const QString& text);

// The text an edit from `before` to `after` leaves within the limit: what
// the edit inserted is cut to the room left, so typing into a full note
// changes nothing and a long paste keeps its beginning. Pairs stay whole.
QString fitNoteEdit(const QString& before, const QString& after);

} // namespace korvel
