#include "features/ytdlp/data/ytdlp/ytdlp_private_file.h"

#include "bridge/engine_lib_api.h"
#include "core/utils/url/proxy_url_text.h"
#include "features/ytdlp/data/ytdlp/ytdlp_arguments.h"
#include "features/ytdlp/domain/ytdlp_exception.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {
[[noreturn]] void fail(const QString& what, int error) {
    throw YtDlpException(YtDlpErrorType::unknown,
                         what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

void writeAll(int fd, const QByteArray& content) {
    qsizetype written = 0;
    while (written < content.size()) {
        const auto n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(QStringLiteral("Could not write a private yt-dlp file"), errno);
        }
        written += n;
    }
}
} // namespace

std::unique_ptr<YtDlpPrivateFile> YtDlpPrivateFile::create(const QString& privateRoot, const char* folderPrefix,
                                                           const char* fileName, const QByteArray& content) {
    QByteArray folderTemplate =
        QFile::encodeName(QDir(privateRoot).filePath(QString::fromLatin1(folderPrefix) + QStringLiteral("XXXXXX")));
    // mkdtemp makes the folder 0700 and never reuses an existing name.
    if (::mkdtemp(folderTemplate.data()) == nullptr) {
        fail(QStringLiteral("Could not create a private yt-dlp folder"), errno);
    }
    const QString folder = QFile::decodeName(folderTemplate);
    const QString path = QDir(folder).filePath(QString::fromLatin1(fileName));
    std::unique_ptr<YtDlpPrivateFile> lease(new YtDlpPrivateFile(folder, path));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        fail(QStringLiteral("Could not create a private yt-dlp file"), errno);
    }
    try {
        writeAll(fd, content);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return lease;
}

YtDlpPrivateFile::YtDlpPrivateFile(QString folder, QString path)
    : m_folder(std::move(folder))
    , m_path(std::move(path)) {}

std::unique_ptr<YtDlpPrivateFile> keepToolSecretsPrivate(bridge::YtdlpToolArgs& tool, const QString& privateRoot) {
    const auto config = ytdlpProxyConfigText(tool.proxyUrl);
    if (!config) {
        tool.proxyUrl = normalizeProxyUrl(tool.proxyUrl);
        return nullptr;
    }
    auto file = YtDlpPrivateFile::create(privateRoot, YtDlpPrivateFile::kConfigPrefix, YtDlpPrivateFile::kConfigName,
                                         config->toUtf8());
    tool.proxyUrl.reset();
    tool.configFile = file->path();
    return file;
}

YtDlpPrivateFile::~YtDlpPrivateFile() {
    ::unlink(QFile::encodeName(m_path).constData());
    ::rmdir(QFile::encodeName(m_folder).constData());
}

} // namespace korvel
