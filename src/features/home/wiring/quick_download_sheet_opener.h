#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/option_sheets/domain/quick_download_sheet_state.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

namespace korvel {

class AppSnackBar;
class ProviderContainer;

// The quick download sheet over the main window, reading the settings, the
// active preset and the tools as the application holds them.
QCoro::Task<std::optional<DownloadConfig>> openQuickDownloadSheet(ProviderContainer& container, QPointer<QObject> view,
                                                                  std::function<AppSnackBar*()> snackBar,
                                                                  QuickDownloadOpening opening);

} // namespace korvel
