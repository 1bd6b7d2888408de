#pragma once

#include <QByteArray>

class QString;

namespace korvel::test {

// A yt-dlp that lists a two-video YouTube playlist and hands each of its
// videos on to the real one as the local clip under `base` it stands for.
QByteArray roadTripYtdlp(const QString& base);

} // namespace korvel::test
