#pragma once

#include "core/errors/app_exception.h"
#include "features/download_runtime/data/download_store/download_repository.h"

#include <memory>

namespace korvel {

class DownloadControlOperations;

// The gates in front of the user's commands: each reads the row and refuses a
// command its status does not allow, naming the status in the user's language.
class DownloadCommandGate {
public:
    DownloadCommandGate(std::shared_ptr<DownloadRepository> repository, std::shared_ptr<DownloadControlOperations> control,
                        TextLookup tr = {});

protected:
    QCoro::Task<Result<DownloadEntity>> read(qint64 id) const;
    Result<Unit> refuse(const QString& prefix, const DownloadEntity& row) const;

    std::shared_ptr<DownloadRepository> m_repository;
    std::shared_ptr<DownloadControlOperations> m_control;
    TextLookup m_tr;
};

class CancelDownloadUseCase final : public DownloadCommandGate {
public:
    using DownloadCommandGate::DownloadCommandGate;
    QCoro::Task<Result<Unit>> call(qint64 id);
};

class DeleteDownloadUseCase final : public DownloadCommandGate {
public:
    using DownloadCommandGate::DownloadCommandGate;
    QCoro::Task<Result<Unit>> call(qint64 id, bool deleteFile, bool completedOnly = false);
};

class PauseDownloadUseCase final : public DownloadCommandGate {
public:
    using DownloadCommandGate::DownloadCommandGate;
    QCoro::Task<Result<Unit>> call(qint64 id);
};

class ResumeDownloadUseCase final : public DownloadCommandGate {
public:
    using DownloadCommandGate::DownloadCommandGate;
    QCoro::Task<Result<Unit>> call(qint64 id);
};

} // namespace korvel
