#pragma once

#include <QString>
#include <QVariantMap>
#include <exception>
#include <optional>

namespace korvel {

// Views choose titles and icons by position: keep the order.
enum class UpdateStatus { idle, downloading, waitingToRetry, verifying, readyToInstall, installing, failed };

enum class UpdateFailureKind { network, storage, diskFull, integrity, install, other };

// What the self-update shows: one immutable value, replaced on every change.
struct UpdateState {
    UpdateStatus status = UpdateStatus::idle;
    double progress = 0.0;
    std::optional<QString> version;
    std::optional<QString> error;
    std::optional<UpdateFailureKind> failureKind;
    std::optional<QString> installerPath;
    qint64 totalBytes = 0;
    qint64 receivedBytes = 0;
    QString source = QStringLiteral("unknown");
    std::optional<QString> expectedSha256;

    bool isDownloading() const { return status == UpdateStatus::downloading; }
    bool isInstalling() const { return status == UpdateStatus::installing; }

    // A copy with a new error; the kind travels with it (none when not given).
    UpdateState withError(QString message, std::optional<UpdateFailureKind> kind = std::nullopt) const;
    UpdateState withoutError() const;

    bool operator==(const UpdateState&) const = default;
};

// "1023 B", "1.5 KB", "12.3 MB", "1.00 GB".
QString formatBytes(qint64 bytes);

// The analytics event that announces a download started from `source`.
QString updateDownloadStartedEvent(const QString& source);

// The failures of a download attempt. Retryable ones are timeouts, socket
// errors, early ends and the retryable HTTP statuses.
struct UpdateDownloadError : std::exception {
    enum class Kind { timeout, socket, incomplete, retryableStatus, http, format, fileSystem, state, other };
    UpdateDownloadError(Kind kind, QString message, int status = 0, std::optional<qint64> retryAfterMs = {},
                        int osError = 0);
    const char* what() const noexcept override { return m_what.c_str(); }

    Kind kind;
    QString message;
    int httpStatus = 0;
    std::optional<qint64> retryAfterMs;
    int osError = 0;

    bool retryable() const;
    // The name a failure is reported under when it has no code of its own.
    QString typeName() const;

private:
    std::string m_what;
};

UpdateFailureKind classifyUpdateFailureKind(std::exception_ptr error);
QString classifyUpdateDownloadFailure(std::exception_ptr error);

} // namespace korvel
