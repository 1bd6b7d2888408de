#pragma once

#include "features/source_browse/domain/tiktok_download_options.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

namespace korvel {

class ProviderContainer;

// The TikTok download profile dialog over the window of `view`: Apply stores
// the edited outputs as the profile and returns them; none when closed.
// Without starting options it starts from the current profile.
QCoro::Task<std::optional<TikTokDownloadOptions>>
showTikTokDownloadProfileDialog(ProviderContainer& container, QPointer<QObject> view, std::optional<QString> url,
                                std::optional<TikTokDownloadOptions> initialOptions = std::nullopt,
                                bool libraryFolderIsDestination = false);

// The same dialog for one post: Download returns the outputs, nothing is stored.
QCoro::Task<std::optional<TikTokDownloadOptions>>
showTikTokPostDownloadDialog(ProviderContainer& container, QPointer<QObject> view, QString url,
                             std::optional<TikTokDownloadOptions> initialOptions = std::nullopt);

} // namespace korvel
