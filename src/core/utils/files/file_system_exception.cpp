/*
 * Carries a failed file operation as message, path and mapped system code, and turns errno values
 * into the codes callers compare.
 */
#include "core/utils/files/file_system_exception.h"

#include <cerrno>

namespace korvel {

FileSystemException::FileSystemException(QString message, QString path, OsError osError)
    : m_message(std::move(message))
    , m_path(std::move(path))
    , m_osError(std::move(osError)) {
    // Built once here, since `what()` hands out a pointer into this string.
    m_what = QStringLiteral("FileSystemException: %1, path = '%2' (OS Error: %3, errno = %4)")
                 .arg(m_message, m_path, m_osError.message)
                 .arg(m_osError.code)
                 .toStdString();
}

// A taken name and a folder that is not empty both give 80, not 183; a full disk and an exceeded
// quota both give 112.
int osErrorCode(int errnoValue) {
    switch (errnoValue) {
    case EEXIST:
    case ENOTEMPTY:
        return kErrorFileExists;
    case EXDEV:
        return kErrorNotSameDevice;
    case ENOENT:
    case ENOTDIR:
        return kErrorFileNotFound;
    case EACCES:
    case EPERM:
        return kErrorAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case EBUSY:
    case ETXTBSY:
        return kErrorSharingViolation;
    default:
        return errnoValue;
    }
}

OsError osErrorFromErrno(const QString& call, int errnoValue) {
    return OsError{call, osErrorCode(errnoValue)};
}

} // namespace korvel
