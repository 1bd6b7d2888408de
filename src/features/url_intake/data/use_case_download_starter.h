#pragma once

#include "features/download_runtime/data/orchestration/start_download_use_case.h"
#include "features/url_intake/domain/download_starter.h"

#include <memory>

namespace korvel {

// Starts through the download use case: the row is stored and queued there.
class UseCaseDownloadStarter final : public DownloadStarter {
public:
    explicit UseCaseDownloadStarter(std::shared_ptr<StartDownloadUseCase> useCase)
        : m_useCase(std::move(useCase)) {}

    QCoro::Task<Result<DownloadEntity>> start(StartDownloadRequest request) override {
        return m_useCase->call(std::move(request));
    }

private:
    std::shared_ptr<StartDownloadUseCase> m_useCase;
};

} // namespace korvel
