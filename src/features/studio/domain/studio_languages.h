#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One language a subtitle track can carry.
struct SubLang {
    // Three letters, the bibliographic form where there is one.
    QString key;
    QString english;
    // Its name in itself; empty for "und".
    QString native;
    // Two letters, as exported file names and the speech engine use them.
    QString code;
};

namespace StudioLanguages {
// The 91 rows in their order, "und" last.
const QList<SubLang>& table();
std::optional<SubLang> find(const QString& key);
// A stream's language tag as a key of the table, or the tag itself lower-cased
// when the table does not know it; "und" for none.
QString normalise(const QString& tag);
// The label a person reads: the English name, "und" translated, a code
// outside the table upper-cased.
QString label(const QString& key);
// The rows the picker offers for a query, sorted by label with "und" last.
QList<SubLang> matching(const QString& query);
// A tag fit to stand in a file name; `fallback` for anything else.
QString fileSafe(const QString& tag, const QString& fallback);
} // namespace StudioLanguages

} // namespace korvel
