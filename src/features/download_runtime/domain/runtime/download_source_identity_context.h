#pragma once

#include "features/download_model/domain/entities/download_source_identity_scope.h"

#include <QString>
#include <optional>

namespace korvel {

namespace DownloadSourceIdentityContext {
// The scope of a TikTok post's downloads, with a fresh selection id.
DownloadSourceIdentityScope forTikTokPost(const QString& url);
QString newTikTokPostSelectionId();
std::optional<QString> tikTokPostIdFromUrl(const QString& url);
bool isTikTokPostSelectionId(const std::optional<QString>& id);
} // namespace DownloadSourceIdentityContext

} // namespace korvel
