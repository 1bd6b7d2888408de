#include "features/download_runtime/data/download_store/download_store_steps.h"

#include "core/errors/app_exception.h"

#include <QRandomGenerator>
#include <array>

namespace korvel {

namespace {
const QString kVaultDownloadFailed = QStringLiteral("vault_download_failed");
}

QString storedDownloadFailure(bool savesIntoVaultInbox, DownloadErrorCode code, const QString& detail) {
    return DownloadErrorCodeX::toStoredMessage(code, savesIntoVaultInbox ? kVaultDownloadFailed : detail);
}

QString retryBudgetExhaustedMessage(const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Maximum retry attempts reached") : trimmed;
}

bool isMissingNativeDownload(const std::exception_ptr& error) {
    return error && errorText(error).toLower().contains(QStringLiteral("download not found"));
}

QString uuidV4() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::array<uchar, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uchar(words[i / 4] >> (8 * (i % 4)));
    bytes[6] = uchar((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uchar((bytes[8] & 0x3F) | 0x80);
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())).toHex();
    return QString::fromLatin1(hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                               hex.mid(16, 4) + '-' + hex.mid(20));
}

bool isOneShotPostMethod(const QString& downloadMethod) {
    return downloadMethod == DownloadMethod::ytdlpPostOnce ||
           downloadMethod == DownloadMethod::directPostOnce;
}

bool isLiveRecording(const DownloadEntity& row) {
    // A failed copy is asked, so the answer depends on the plan and the URL alone.
    DownloadEntity failed = row;
    failed.status = DownloadStatus::failed;
    return failed.canStopAndSaveLiveRecording();
}

} // namespace korvel
