#pragma once

#include "features/download_runtime/domain/runtime/download_path_suggestion_service.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class DownloadSubmitter;

// Where a download a browser handed over saves. A brand that files
// downloads into its library saves into its destination there once the
// root is confirmed (asking would need a window the browser has not);
// every other brand into `subfolder` under the given base, else the
// download folder, created when missing.
QCoro::Task<QString> browserSaveFolder(std::shared_ptr<DownloadSubmitter> submitter,
                                       DownloadPathSuggestionService paths, QString subfolder,
                                       std::optional<QString> base);

// A preset's save location as a folder: the vault's marker names none.
std::optional<QString> withoutVaultMarker(std::optional<QString> location);

} // namespace korvel
