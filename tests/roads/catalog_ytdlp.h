#pragma once

#include <QByteArray>
#include <QString>

namespace korvel::test {

// Puts `program` in the catalog in place of its yt-dlp, digest and size
// included, so the app installs it as its own; false when it could not.
bool replaceCatalogYtdlp(const QString& catalog, const QByteArray& program);

} // namespace korvel::test
