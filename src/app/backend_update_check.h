#pragma once

#include "core/services/app_update/update_check_backend.h"

#include <memory>

namespace korvel {

class BackendService;

// The update check of the maker's backend while the service lives; a
// failure after it went.
class BackendUpdateCheck final : public UpdateCheckBackend {
public:
    explicit BackendUpdateCheck(std::weak_ptr<BackendService> backend);

    QCoro::Task<Result<UpdateCheckResponse>> checkUpdate(QString installedVersion) override;

private:
    std::weak_ptr<BackendService> m_backend;
};

} // namespace korvel
