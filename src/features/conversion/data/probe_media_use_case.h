#pragma once

#include "core/errors/result.h"
#include "features/conversion/domain/media_info.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class ConversionRepository;

// The media probe as the screens ask for it: whatever the probe throws
// comes back as a failed result.
class ProbeMediaUseCase final {
public:
    explicit ProbeMediaUseCase(std::shared_ptr<ConversionRepository> repository);

    QCoro::Task<Result<MediaInfo>> call(QString path);

private:
    std::shared_ptr<ConversionRepository> m_repository;
};

} // namespace korvel
