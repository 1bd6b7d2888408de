/*
 * Answers whether the catalog offers a newer yt-dlp than the installed one. A failed lookup is
 * logged and becomes "no version", which isUpdateAvailable() treats as no update. The comparison
 * itself is static and needs no catalog.
 */
#include "core/binaries/ytdlp_version_service.h"

#include "core/binaries/managed_tools_manifest.h"

#include <QStringList>

namespace korvel {

namespace {
// Takes three or more dot-separated numbers; a single bad part rejects the whole version.
std::optional<QList<qint64>> parseVersion(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() < 3)
        return std::nullopt;
    QList<qint64> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const qint64 number = part.toLongLong(&ok);
        // toLongLong() accepts a sign, so the first-digit test is what rejects a part such as "+5"
        // or "-1".
        if (!ok || part.isEmpty() || !part.front().isDigit())
            return std::nullopt;
        numbers << number;
    }
    return numbers;
}
} // namespace

YtDlpVersionService::YtDlpVersionService(std::shared_ptr<ManagedToolsManifest> liveCatalog)
    : m_catalog(std::move(liveCatalog))
{
}

QCoro::Task<std::optional<QString>> YtDlpVersionService::fetchLatestVersion()
{
    m_catalog->tryLiveAgain();
    std::optional<QString> version;
    try {
        const BinaryInfo info = co_await m_catalog->resolve(BinaryType::ytDlp);
        version = info.version;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("⚠️ [YtDlpVersionService] Failed to fetch latest version: ") + describeError(error);
    }
    co_return version;
}

QCoro::Task<bool> YtDlpVersionService::isUpdateAvailable(QString installed)
{
    if (installed.isEmpty())
        co_return false;
    const auto latest = co_await fetchLatestVersion();
    co_return latest && isNewerVersion(*latest, installed);
}

bool YtDlpVersionService::isNewerVersion(const QString& candidate, const QString& reference)
{
    const auto a = parseVersion(candidate);
    const auto b = parseVersion(reference);
    // An unreadable version on either side is never reported as newer.
    if (!a || !b)
        return false;
    // Missing parts count as 0: "2025.11.12.1" is newer than "2025.11.12", while "2025.11.12.0"
    // equals it and gives false.
    for (qsizetype i = 0; i < std::max(a->size(), b->size()); ++i) {
        const qint64 left = i < a->size() ? a->at(i) : 0;
        const qint64 right = i < b->size() ? b->at(i) : 0;
        if (left != right)
            return left > right;
    }
    return false;
}

} // namespace korvel
