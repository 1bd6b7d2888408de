#pragma once

#include "core/providers/provider.h"

namespace korvel {

class DownloadHistoryController;
class DownloadHistoryMemberPages;
class DownloadHistoryRepository;

extern const Provider<DownloadHistoryRepository> downloadHistoryRepositoryProvider;
// The same repository as the grouped rows read their members.
extern const Provider<DownloadHistoryMemberPages> downloadHistoryMemberPagesProvider;
// Follows the filter, the revision watch and the batch selection.
extern const Provider<DownloadHistoryController> downloadHistoryControllerProvider;

} // namespace korvel
