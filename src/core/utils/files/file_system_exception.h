#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korvel {

// The operating system's side of a file-system failure. `code` uses the
// numbers callers match on (80/183 taken, 17 other volume, 5 denied, 2 missing,
// 112 disk full, 32 busy); an errno without such a number keeps its own value.
struct OsError {
    QString message;
    int code = 0;
};

class FileSystemException : public std::exception {
public:
    FileSystemException(QString message, QString path, OsError osError);
    const QString& message() const { return m_message; }
    const QString& path() const { return m_path; }
    const OsError& osError() const { return m_osError; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    QString m_path;
    OsError m_osError;
    std::string m_what;
};

inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorNotSameDevice = 17;
inline constexpr int kErrorSharingViolation = 32;
inline constexpr int kErrorFileExists = 80;
inline constexpr int kErrorDiskFull = 112;
inline constexpr int kErrorAlreadyExists = 183;

// Maps an errno to the code that means the same to callers.
int osErrorCode(int errnoValue);
OsError osErrorFromErrno(const QString& call, int errnoValue);

} // namespace korvel
