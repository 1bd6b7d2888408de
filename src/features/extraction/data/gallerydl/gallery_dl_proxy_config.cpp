/*
 * Hands a proxy address to gallery-dl through a short-lived JSON file and masks its credentials in
 * text. write takes the JSON from buildContents, puts it in a fresh folder under the private root
 * and returns an owner object whose destructor deletes that folder. The owner must therefore
 * outlive the gallery-dl run that reads the file; arguments turns it into command-line options.
 * redactCredentials stands apart and needs just the text and the same proxy address.
 */
#include "features/extraction/data/gallerydl/gallery_dl_proxy_config.h"

#include "core/errors/app_exception.h"
#include "core/network/network_exceptions.h"
#include "core/network/proxy_url.h"
#include "core/platform/private_folder.h"
#include "core/utils/json.h"

#include <QDir>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

SensitiveGalleryDlConfig::SensitiveGalleryDlConfig(QString path, QString directory)
    : m_path(std::move(path))
    , m_directory(std::move(directory))
{
}

SensitiveGalleryDlConfig::~SensitiveGalleryDlConfig() { remove(); }

void SensitiveGalleryDlConfig::remove()
{
    // The empty directory marks the work as done, so the destructor does nothing after an explicit
    // call. Without this check an empty path would make QDir stand for the current directory.
    if (m_directory.isEmpty())
        return;
    QDir(m_directory).removeRecursively();
    m_directory.clear();
}

namespace {

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    // write may take fewer bytes than asked, so the loop goes on from the offset reached. An
    // interrupted call is repeated, and a return of 0 counts as a failure so that the loop cannot
    // spin.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw AppException::storage(QStringLiteral("Could not write the gallery-dl proxy configuration: ")
                                        + QString::fromLocal8Bit(std::strerror(errno)));
        written += n;
    }
}

} // namespace

std::optional<QByteArray> GalleryDlProxyConfig::buildContents(const std::optional<QString>& proxyUrl)
{
    if (!proxyUrl || proxyUrl->trimmed().isEmpty())
        return std::nullopt;
    const auto normalized = normalizeProxyUrl(proxyUrl->trimmed());
    if (!normalized)
        throw TextFormatException(QStringLiteral("invalid_proxy_url"));
    const std::string url = normalized->toStdString();
    Json config = Json::object();
    config["extractor"]["proxy"] = url;
    config["extractor"]["proxy-env"] = false;
    config["downloader"]["proxy"] = url;
    return QByteArray::fromStdString(config.dump());
}

QStringList GalleryDlProxyConfig::arguments(const SensitiveGalleryDlConfig* config)
{
    if (!config)
        return {};
    return {QStringLiteral("-c"), config->path()};
}

std::unique_ptr<SensitiveGalleryDlConfig> GalleryDlProxyConfig::write(const std::optional<QString>& proxyUrl,
                                                                      const QString& privateRoot)
{
    const auto contents = buildContents(proxyUrl);
    if (!contents)
        return nullptr;
    if (preparePrivateFolder(privateRoot) != PrivateFolderStatus::ready)
        throw AppException::storage(QStringLiteral("Could not prepare the private folder"), privateRoot);
    QByteArray folderTemplate = QFile::encodeName(QDir(privateRoot).filePath(QStringLiteral(".dunvale-gallery-proxy-XXXXXX")));
    // mkdtemp replaces the X characters in place, so the array holds the real folder name only
    // after this call.
    if (!::mkdtemp(folderTemplate.data()))
        throw AppException::storage(QStringLiteral("Could not create the gallery-dl proxy folder"), privateRoot);
    const QString folder = QFile::decodeName(folderTemplate);
    // The owner exists before the file is opened, so a throw from here on destroys it and takes
    // the folder along.
    auto config = std::make_unique<SensitiveGalleryDlConfig>(QDir(folder).filePath(QStringLiteral("proxy.json")), folder);
    const int fd = ::open(QFile::encodeName(config->path()).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw AppException::storage(QStringLiteral("Could not create the gallery-dl proxy configuration"), folder);
    try {
        writeAll(fd, *contents);
        if (::fsync(fd) != 0)
            throw AppException::storage(QStringLiteral("Could not flush the gallery-dl proxy configuration"), folder);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return config;
}

QString GalleryDlProxyConfig::redactCredentials(const QString& text, const std::optional<QString>& proxyUrl)
{
    const auto normalized = normalizeProxyUrl(proxyUrl);
    if (!normalized)
        return text;
    const int schemeEnd = normalized->indexOf(QStringLiteral("://"));
    const int at = normalized->lastIndexOf(QLatin1Char('@'));
    if (schemeEnd < 0 || at < schemeEnd)
        return text;
    // With the scheme "http", schemeEnd is 4 and the user information starts at 7; an '@' at 16
    // gives it a length of 9. Without any '@', at is -1 and the check above has already returned.
    const QString userInfo = normalized->mid(schemeEnd + 3, at - schemeEnd - 3);
    const auto hidden = [](const QString& url, const QString& info) {
        QString copy = url;
        const int index = copy.indexOf(info + QLatin1Char('@'));
        return index < 0 ? copy : copy.replace(index, info.size() + 1, QStringLiteral("***@"));
    };
    QString result = text;
    result.replace(*normalized, hidden(*normalized, userInfo));
    // The address may also appear percent-decoded, so that spelling is masked too. The user
    // information is decoded the same way to be found in it: p%40w becomes p@w.
    const QString decoded = QUrl::fromPercentEncoding(normalized->toUtf8());
    if (decoded != *normalized)
        result.replace(decoded, hidden(decoded, QUrl::fromPercentEncoding(userInfo.toUtf8())));
    return result;
}

} // namespace korvel
