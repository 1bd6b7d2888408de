/*
 * Derives new update states from old ones and turns sizes, sources and download failures into the
 * texts and kinds that are shown or reported. The two classifiers take the same exception and sort
 * it differently: one picks a coarse UpdateFailureKind, the other a text code. Both look for
 * phrases in the message of a format error, so its wording is data here and not just prose.
 */
#include "core/services/app_update/update_state.h"

namespace korvel {

UpdateState UpdateState::withError(QString message, std::optional<UpdateFailureKind> kind) const
{
    UpdateState copy = *this;
    copy.error = std::move(message);
    // Written even when no kind is given, so the kind of an earlier error cannot stay behind
    // beside the new text. The status is left as it was.
    copy.failureKind = kind;
    return copy;
}

UpdateState UpdateState::withoutError() const
{
    UpdateState copy = *this;
    copy.error.reset();
    copy.failureKind.reset();
    return copy;
}

QString formatBytes(qint64 bytes)
{
    // Units step at powers of 1024: 1536 gives "1.5 KB" and 1073741824 gives "1.00 GB". A negative
    // count takes this first branch and is printed as plain bytes.
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
    if (bytes >= 1024LL * 1024 * 1024)
        return QString::number(bytes / (1024.0 * 1024 * 1024), 'f', 2) + QStringLiteral(" GB");
    return QString::number(bytes / (1024.0 * 1024), 'f', 1) + QStringLiteral(" MB");
}

QString updateDownloadStartedEvent(const QString& source)
{
    if (source == QLatin1String("banner_click"))
        return QStringLiteral("update_install_clicked");
    if (source == QLatin1String("dialog_click"))
        return QStringLiteral("update_install_dialog_clicked");
    if (source == QLatin1String("mandatory_auto") || source == QLatin1String("startup_mandatory"))
        return QStringLiteral("update_install_auto_started");
    if (source == QLatin1String("automatic_retry"))
        return QStringLiteral("update_download_retry_started");
    // Sources without an event of their own end here, among them "unknown", the default of
    // UpdateState::source.
    return QStringLiteral("update_install_started");
}

// m_what is built from this->message because the parameter of that name has already been moved
// from. This relies on message being declared before m_what, as members are initialised in that
// order.
UpdateDownloadError::UpdateDownloadError(Kind kind, QString message, int status, std::optional<qint64> retryAfterMs,
                                         int osError)
    : kind(kind)
    , message(std::move(message))
    , httpStatus(status)
    , retryAfterMs(retryAfterMs)
    , osError(osError)
    , m_what(this->message.toStdString())
{
}

bool UpdateDownloadError::retryable() const
{
    // Kind::http stays out: a status that is worth another try has to be raised as
    // retryableStatus.
    return kind == Kind::timeout || kind == Kind::socket || kind == Kind::incomplete || kind == Kind::retryableStatus;
}

QString UpdateDownloadError::typeName() const
{
    switch (kind) {
    case Kind::incomplete:
        return QStringLiteral("IncompleteUpdateResponse");
    case Kind::retryableStatus:
        return QStringLiteral("RetryableUpdateResponse");
    case Kind::http:
        return QStringLiteral("HttpException");
    case Kind::fileSystem:
        return QStringLiteral("FileSystemException");
    default:
        return QStringLiteral("UpdateDownloadError");
    }
}

// The pointer must hold an exception, as rethrowing a null one is undefined. An exception of a
// type other than UpdateDownloadError becomes UpdateFailureKind::other.
UpdateFailureKind classifyUpdateFailureKind(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateDownloadError& e) {
        switch (e.kind) {
        case UpdateDownloadError::Kind::timeout:
        case UpdateDownloadError::Kind::socket:
        case UpdateDownloadError::Kind::incomplete:
        case UpdateDownloadError::Kind::retryableStatus:
        case UpdateDownloadError::Kind::http:
            return UpdateFailureKind::network;
        case UpdateDownloadError::Kind::format:
            return e.message.contains(QLatin1String("size")) ? UpdateFailureKind::integrity : UpdateFailureKind::network;
        case UpdateDownloadError::Kind::fileSystem:
            // ENOSPC and EDQUOT: the disk is full.
            return e.osError == 28 || e.osError == 122 ? UpdateFailureKind::diskFull : UpdateFailureKind::storage;
        default:
            return UpdateFailureKind::other;
        }
    } catch (...) {
        return UpdateFailureKind::other;
    }
}

QString classifyUpdateDownloadFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateDownloadError& e) {
        switch (e.kind) {
        case UpdateDownloadError::Kind::timeout:
            return QStringLiteral("timeout");
        case UpdateDownloadError::Kind::socket:
            return QStringLiteral("socket");
        case UpdateDownloadError::Kind::http:
            return QStringLiteral("http");
        case UpdateDownloadError::Kind::fileSystem:
            return QStringLiteral("filesystem");
        case UpdateDownloadError::Kind::state:
            return QStringLiteral("state:") + e.message;
        case UpdateDownloadError::Kind::format:
            // Format errors are told apart by case-sensitive phrases, so rewording a message where
            // it is thrown can turn its code into plain "format".
            if (e.message.contains(QLatin1String("invalid range")))
                return QStringLiteral("invalid_range");
            if (e.message.contains(QLatin1String("invalid size")))
                return QStringLiteral("invalid_size");
            if (e.message.contains(QLatin1String("hash does not match")))
                return QStringLiteral("hash_mismatch");
            if (e.message.contains(QLatin1String("Unsupported")))
                return QStringLiteral("unsupported_platform");
            return QStringLiteral("format");
        // Reached by incomplete, retryableStatus and other; the last of them yields
        // "UpdateDownloadError".
        default:
            return e.typeName();
        }
    } catch (const std::exception&) {
        // UpdateDownloadError is itself a std::exception, so its handler has to stand before this
        // one.
        return QStringLiteral("exception");
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace korvel
