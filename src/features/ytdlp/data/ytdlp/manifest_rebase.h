#pragma once

#include "features/ytdlp/data/ytdlp/adaptive_one_shot_request.h"

#include <QByteArray>
#include <QUrl>

namespace korvel {

// A manifest answered to a browser POST, made to stand on its own at another
// address: every reference in it resolves against `remote`, so segments are
// still fetched from their origin. HLS references are made absolute; a DASH
// or f4m manifest without an absolute base gets one.
QByteArray rebaseManifest(const QByteArray& manifest, AdaptiveManifestHint hint, const QUrl& remote);

} // namespace korvel
