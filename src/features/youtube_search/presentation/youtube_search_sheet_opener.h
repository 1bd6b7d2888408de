#pragma once

#include "features/youtube_search/domain/search_sheet_callbacks.h"

#include <QCoroTask>
#include <QPointer>

namespace korvel {

class ProviderContainer;

// The search sheet over the window of `view`, opened on `text`, with
// searches of its own; completes once it has closed.
QCoro::Task<> showYouTubeSearchSheet(ProviderContainer& container, QPointer<QObject> view, QString text,
                                     SearchSheetCallbacks callbacks);

} // namespace korvel
