#pragma once

#include "features/download_model/domain/entities/download_config.h"

#include <QList>

namespace korvel {

struct DownloadEntity;

// The row-menu actions a download offers in its current status.
namespace DownloadContextMenuService {
// Active downloads never offer deletion; watching and sharing are offered elsewhere.
QList<DownloadContextMenuAction> enabledActions(const DownloadEntity& download, bool deviceTransferAvailable,
                                                bool fileMissing, bool startNowAllowed,
                                                bool stopAndSaveAllowed);
} // namespace DownloadContextMenuService

} // namespace korvel
