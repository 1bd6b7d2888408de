#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/download_error_code.h"

#include <QString>
#include <exception>
#include <optional>

namespace korvel {

// The failure text stored in a row: "code:detail", with a fixed detail for a
// download saved into the vault inbox so that nothing of its content is kept.
QString storedDownloadFailure(bool savesIntoVaultInbox, DownloadErrorCode code, const QString& detail);

// The trimmed text, or "Maximum retry attempts reached" when nothing is left.
QString retryBudgetExhaustedMessage(const std::optional<QString>& text);

// Whether an error of the native engine says it no longer knows the task.
bool isMissingNativeDownload(const std::exception_ptr& error);

// A version 4 UUID from the system's secure random source, in lower-case hex.
QString uuidV4();

// A browser POST that may be sent only once, so its failure never waits for the network.
bool isOneShotPostMethod(const QString& downloadMethod);

// Whether a failure of the row would end a live recording (never parked).
bool isLiveRecording(const DownloadEntity& row);

} // namespace korvel
