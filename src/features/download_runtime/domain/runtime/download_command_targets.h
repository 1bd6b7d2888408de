#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_runtime/domain/runtime/user_text.h"

#include <QCoroTask>
#include <exception>
#include <memory>
#include <optional>

namespace korvel {

class DownloadQueueStore;

// What a command finds when it reads the row again after its use case failed.
struct CommandTarget {
    bool removed = false;
    std::optional<DownloadStatus> status;

    QString label() const;
    // Gone, in a final status, or in `alsoSettled`: the command has nothing left to do.
    bool settled(std::optional<DownloadStatus> alsoSettled = std::nullopt) const;
};

QCoro::Task<CommandTarget> readCommandTarget(std::shared_ptr<DownloadQueueStore> store, qint64 id);

// A text the system words itself, with its fallback wording.
UserText keyedText(const char* key, const char* text);

// Why a removal failed; a row removed without its file has its own wording.
UserText deleteFailureText(const std::exception_ptr& error);

} // namespace korvel
