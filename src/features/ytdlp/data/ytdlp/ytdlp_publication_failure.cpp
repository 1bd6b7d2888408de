#include "features/ytdlp/data/ytdlp/ytdlp_publication_failure.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "features/media_output/data/save_folder_publisher.h"
#include "features/ytdlp/domain/ytdlp_exception.h"

namespace korvel {

std::exception_ptr asYtDlpPublicationFailure(std::exception_ptr error) {
    const std::optional<SaveFolderPublicationException> refused =
        errorAs<SaveFolderPublicationException>(error);
    if (!refused) {
        return error;
    }
    return std::make_exception_ptr(YtDlpException(
        refused->diskFull() ? YtDlpErrorType::diskFull : YtDlpErrorType::unknown, refused->message()));
}

QCoro::Task<QString> publishedForYtDlp(QCoro::Task<QString> publishing) {
    const Caught<QString> published = co_await caught(std::move(publishing));
    if (published.isFailure()) {
        std::rethrow_exception(asYtDlpPublicationFailure(published.exceptionOrNull()));
    }
    co_return published.dataOrThrow();
}

} // namespace korvel
