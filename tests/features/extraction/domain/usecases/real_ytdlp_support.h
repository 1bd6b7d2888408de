/*
 * Gives tests what they need to run yt-dlp and ffmpeg as real programs. One class answers tool
 * lookups with fixed values, another wraps an extractor to count its extractInfo calls and
 * forwards everything to it, and two helpers run ffmpeg and read a file whole.
 */
#pragma once

#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/domain/ytdlp_extractor.h"

#include <QFile>
#include <QProcess>
#include <string>

namespace korvel::test {

// The tools as Debian installs them.
class InstalledTools final : public YtDlpToolRegistry {
public:
    // The paths are returned without a check that the files exist; a type other than these two
    // gives nullopt.
    QCoro::Task<std::optional<QString>> binaryPath(BinaryType type) override
    {
        co_return type == BinaryType::ytDlp    ? std::optional<QString>(QStringLiteral("/usr/bin/yt-dlp"))
                  : type == BinaryType::ffmpeg ? std::optional<QString>(QStringLiteral("/usr/bin/ffmpeg"))
                                               : std::nullopt;
    }
    QCoro::Task<std::optional<QString>> version(BinaryType) override { co_return QStringLiteral("2023.03.04"); }
    QCoro::Task<bool> repair(BinaryType) override { co_return false; }
};

// Counts the extractor runs that reach yt-dlp.
class CountingYtDlp final : public YtDlpExtractor {
public:
    explicit CountingYtDlp(std::shared_ptr<YtDlpExtractor> inner)
        : m_inner(std::move(inner))
    {
    }
    QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, YtDlpExtractOptions options) override
    {
        // Counted before the inner call is awaited, so a run that throws counts too.
        ++runs;
        co_return co_await m_inner->extractInfo(url, options);
    }
    const std::optional<QString>& installedVersion() const override { return m_inner->installedVersion(); }
    QCoro::Task<YouTubeAttemptPolicy> resolveYouTubeAttemptPolicy() override
    {
        return m_inner->resolveYouTubeAttemptPolicy();
    }
    std::optional<QVariantMap> takeAnalysisFacts(const QString& url) override
    {
        return m_inner->takeAnalysisFacts(url);
    }
    void emitYouTubeAttemptOutcome(const YouTubeAttempt& a, bool ok, std::optional<DownloadErrorCode> code,
                                   std::optional<qint64> ms, const QVariantMap& facts) override
    {
        m_inner->emitYouTubeAttemptOutcome(a, ok, code, ms, facts);
    }
    int runs = 0;

private:
    std::shared_ptr<YtDlpExtractor> m_inner;
};

// Blocks for at most 120000 ms, two minutes. -y lets ffmpeg overwrite an existing output without
// asking; a failed start or a timeout gives false.
inline bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

// An unreadable file and an empty one both give an empty string.
inline std::string readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace korvel::test
