#pragma once

#include <QSet>
#include <QString>

namespace korvel {

// The library's working files that a kill left under the Library Root:
// part files of copies and imports, and media move folders whose journal
// row is gone. Staging folders of a folder deletion are its own recovery's.
namespace LibraryLeftovers {
bool isPartFile(const QString& name);
// Removes them, links never followed, and says how many went; the move
// folders of the named operations stay for their rows.
int sweep(const QString& root, const QSet<QString>& liveOperationIds);
} // namespace LibraryLeftovers

} // namespace korvel
