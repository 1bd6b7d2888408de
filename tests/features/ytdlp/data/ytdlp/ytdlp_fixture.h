#pragma once

#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

#include <QTemporaryDir>
#include <atomic>
#include <memory>

namespace korvel::test {

// The tools as Debian installs them, or a script in place of yt-dlp.
class FixedToolRegistry final : public YtDlpToolRegistry {
public:
    explicit FixedToolRegistry(std::optional<QString> ytdlp = QStringLiteral("/usr/bin/yt-dlp"),
                               std::optional<QString> ffmpeg = QStringLiteral("/usr/bin/ffmpeg"))
        : m_ytdlp(std::move(ytdlp))
        , m_ffmpeg(std::move(ffmpeg)) {}
    QCoro::Task<std::optional<QString>> binaryPath(BinaryType type) override {
        co_return type == BinaryType::ytDlp ? m_ytdlp : type == BinaryType::ffmpeg ? m_ffmpeg : std::nullopt;
    }
    QCoro::Task<std::optional<QString>> version(BinaryType) override { co_return QStringLiteral("2023.03.04"); }
    QCoro::Task<bool> repair(BinaryType) override {
        ++repairs;
        co_return false;
    }
    int repairs = 0;

private:
    std::optional<QString> m_ytdlp;
    std::optional<QString> m_ffmpeg;
};

// A data source on the real engine, its workspaces in a temporary folder.
struct YtDlpFixture {
    QTemporaryDir temp;
    QString saveFolder;
    std::shared_ptr<FixedToolRegistry> tools;
    std::unique_ptr<YtDlpDataSource> source;

    using Configure = std::function<void(YtDlpDataSource::Dependencies&)>;
    explicit YtDlpFixture(std::shared_ptr<FixedToolRegistry> registry = std::make_shared<FixedToolRegistry>(),
                          std::shared_ptr<const InAppCookieTexts> cookieTexts = {}, Configure configure = {});
    YtDlpDownloadRequest request(const QString& url, qint64 id = 1) const;
};

// Every event of a stream, up to its end.
struct Drained {
    QList<YtDlpProgressEvent> events;
    QString streamError;
    int terminalCount() const;
    const YtDlpDownloadComplete* complete() const;
    const YtDlpException* error() const;
    template <class T> bool has() const {
        for (const auto& e : events) {
            if (std::holds_alternative<T>(e)) {
                return true;
            }
        }
        return false;
    }
};
Drained drain(const std::shared_ptr<YtDlpEventStream>& stream);

// A stand-in for yt-dlp in `folder`: `body` runs with $final set to the file
// the real tool would write its output path into.
QString fakeTool(const QString& folder, const QString& name, const QString& body);

// Runs ffmpeg quietly in `folder`; true when it succeeded.
bool runFfmpeg(const QStringList& arguments, const QString& folder);
// An mp4 clip (two seconds unless told) made by ffmpeg.
QByteArray makeClip(const QString& folder, int seconds = 2);
// What ffprobe finds in a file: its stream types, in order.
QStringList streamTypes(const QString& path);
// The pids of processes whose command line contains `needle`.
QList<qint64> processesWith(const QString& needle);
QByteArray commandLineOf(qint64 pid);
// The state letter of a process ('T' when stopped), '?' when it is gone.
char processState(qint64 pid);

} // namespace korvel::test
