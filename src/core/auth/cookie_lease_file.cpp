/*
 * Keeps cookie text in a uniquely named file whose life is tied to a lease object. create prepares
 * the folder, opens the file, takes the lease, then writes and flushes; the destructor removes the
 * file.
 */
#include "core/auth/cookie_lease_file.h"

#include "core/errors/app_exception.h"
#include "core/platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Being noreturn, it lets the cases in privateCookieFolder end without a break.
[[noreturn]] void fail(const QString& what, const QString& path)
{
    throw AppException::storage(what + u": "_s + QString::fromLocal8Bit(std::strerror(errno)), path);
}

} // namespace

QString cookieFolderUnder(const QString& supportFolder)
{
    return QDir(supportFolder).filePath(u"cookie_leases"_s);
}

void privateCookieFolder(const QString& folder)
{
    switch (preparePrivateFolder(folder)) {
    case PrivateFolderStatus::ready:
        return;
    case PrivateFolderStatus::cannotCreate:
        fail(u"Cannot create the cookie folder"_s, folder);
    case PrivateFolderStatus::notAFolder:
        fail(u"The cookie folder is not a private folder"_s, folder);
    default:
        throw AppException::storage(u"The cookie folder belongs to another user"_s, folder);
    }
}

std::unique_ptr<CookieLeaseFile> CookieLeaseFile::create(const QString& folder, const QString& cookieText)
{
    privateCookieFolder(folder);
    const QString path = QDir(folder).filePath(QLatin1StringView(kPrefix)
                                               + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".txt"_s);
    const QByteArray name = QFile::encodeName(path);
    // The mode is set at creation, so the file is never open to others, even briefly. O_CLOEXEC
    // closes the descriptor in programs this process starts.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(u"Cannot create the cookie file"_s, path);
    // Taken before the first write, so a throw below destroys the lease and removes the partial
    // file.
    std::unique_ptr<CookieLeaseFile> lease(new CookieLeaseFile(path));
    const QByteArray bytes = cookieText.toUtf8();
    qsizetype written = 0;
    // write may accept less than asked: if 4096 of 5000 bytes go through, the next pass sends the
    // remaining 904. Empty text skips the loop and leaves an empty file.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            fail(u"Cannot write the cookie file"_s, path);
        }
        written += n;
    }
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    if (!flushed)
        fail(u"Cannot flush the cookie file"_s, path);
    return lease;
}

CookieLeaseFile::CookieLeaseFile(QString path)
    : m_path(std::move(path))
{
}

CookieLeaseFile::~CookieLeaseFile() { ::unlink(QFile::encodeName(m_path).constData()); }

} // namespace korvel
