#include "features/download_runtime/domain/runtime/disk_full_hint.h"

#include "core/services/disk_space/disk_space_shortfall.h"
#include "core/utils/files/file_utils.h"
#include "features/download_model/domain/entities/download_error_code.h"

namespace korvel {

QString diskFullHintFor(const std::optional<QString>& storedErrorMessage, const NamedTextLookup& tr) {
    const auto shortfall = DiskSpaceShortfall::parse(storedErrorMessage);
    if (!shortfall || shortfall->path.isEmpty())
        return DownloadErrorCodeX::hint(DownloadErrorCode::diskFull,
                                        [&tr](const QString& key) { return tr(key, {}); });
    const QMap<QString, QString> arguments{
        {QStringLiteral("location"), shortfall->path},
        {QStringLiteral("available"), FileUtils::formatBytes(shortfall->availableBytes)},
        {QStringLiteral("required"), FileUtils::formatBytes(shortfall->requiredBytes)}};
    return tr(shortfall->temporary ? QStringLiteral("home.insufficientSpaceTemporary")
                                   : QStringLiteral("home.insufficientSpaceDownload"),
              arguments);
}

} // namespace korvel
