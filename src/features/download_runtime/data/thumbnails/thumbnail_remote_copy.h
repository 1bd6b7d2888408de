#pragma once

#include "features/download_runtime/data/thumbnails/thumbnail_source_policy.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QByteArray>
#include <QCoroTask>
#include <optional>

class QNetworkAccessManager;

namespace korvel {

inline constexpr qint64 kMaxThumbnailBytes = 8'388'608;

// "jpg", "png", "webp" or "gif" by the first bytes; none for anything else.
std::optional<QString> thumbnailImageExtension(const QByteArray& bytes);

// A copy of a download's remote thumbnail: fetched when the policy allows the
// URL and every redirect, at most 8 MiB, kept only when its bytes are a known
// picture type, written as "<id>.<ext>". None on any failure (logged at debug level).
struct ThumbnailRemoteCopy {
    QNetworkAccessManager* client = nullptr;
    ThumbnailSourcePolicy policy;
    RuntimeLog log;

    QCoro::Task<std::optional<QString>> copy(qint64 id, QString url, QStringList ownHosts, QString folder) const;
};

} // namespace korvel
