/*
 * Passes a path to the shared repository's probe and awaits the caught outcome.
 */
#include "features/conversion/data/probe_media_use_case.h"

#include "features/conversion/data/conversion_repository.h"

namespace korvel {

ProbeMediaUseCase::ProbeMediaUseCase(std::shared_ptr<ConversionRepository> repository)
    : m_repository(std::move(repository)) {}

QCoro::Task<Result<MediaInfo>> ProbeMediaUseCase::call(QString path) {
    // The lambda copies the repository pointer and the path, so it borrows nothing from this
    // object.
    auto pending =
        runCatching<MediaInfo>([repository = m_repository, path] { return repository->probeFile(path); });
    co_return co_await std::move(pending);
}

} // namespace korvel
