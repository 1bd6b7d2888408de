#pragma once

#include "features/youtube_search/domain/search_sheet_callbacks.h"
#include "features/youtube_search/presentation/search_result_download_actions.h"

#include <QCoroTask>
#include <QPointer>

namespace korvel {

class ProviderContainer;

// The search sheet over the window of `view`, opened on `text`, with
// searches of its own; completes once it has closed. `actions` serve the
// controls of the rows that show a download.
QCoro::Task<> showYouTubeSearchSheet(ProviderContainer& container, QPointer<QObject> view, QString text,
                                     SearchSheetCallbacks callbacks, SearchResultDownloadActions actions = {});

} // namespace korvel
