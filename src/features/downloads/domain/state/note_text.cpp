/*
 * Keeps notes within the length limit without splitting surrogate pairs. An edit that is too long
 * is read as a common prefix, an insertion and a common suffix, and only the insertion is
 * shortened.
 */
#include "features/downloads/domain/state/note_text.h"

#include <algorithm>

namespace korvel {

namespace {

// At most `room` units of the text, without a trailing half pair.
QString leadingUnits(const QString& text, qsizetype room) {
    if (text.size() <= room)
        return text;
    qsizetype keep = std::max<qsizetype>(room, 0);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

} // namespace

QString capNoteText(const QString& text) {
    return leadingUnits(text, maxNoteLength);
}

QString fitNoteEdit(const QString& before, const QString& after) {
    if (after.size() <= maxNoteLength)
        return after;
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    // Two different pairs can share their first half; that half then belongs to the insertion.
    if (prefix > 0 && after.at(prefix - 1).isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    // The bound keeps the ends from overlapping: "aa" to "aaa" gives prefix 2 and suffix 0.
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    if (suffix > 0 && after.at(after.size() - suffix).isLowSurrogate())
        --suffix;
    const qsizetype kept = prefix + suffix;
    // Possible only when `before` was itself over the limit.
    if (kept > maxNoteLength)
        return capNoteText(after);
    const QString inserted = after.mid(prefix, after.size() - kept);
    return after.left(prefix) + leadingUnits(inserted, maxNoteLength - kept) + after.right(suffix);
}

} // namespace korvel
