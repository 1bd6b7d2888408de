#pragma once

#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class FfmpegLocation;
class RunSettings;

struct FileIntegrityResult {
    bool isValid = true;
    bool isFatal = false;
    std::optional<QString> reason;
    std::optional<DownloadErrorCode> errorCode;
    // The file is no result at all (a transfer cut short): the caller removes
    // it from the save folder instead of keeping it beside the failure.
    bool discardOutput = false;

    static FileIntegrityResult valid() { return {}; }
    bool operator==(const FileIntegrityResult&) const = default;
};

namespace FileIntegrityVerdicts {
FileIntegrityResult missing();
FileIntegrityResult empty();
FileIntegrityResult tooShort();
FileIntegrityResult tooSmall();
FileIntegrityResult noAudio();
FileIntegrityResult noVideo();
FileIntegrityResult corrupt();
FileIntegrityResult undetermined();
FileIntegrityResult headerUnreadable();
FileIntegrityResult badM4aHeader();
FileIntegrityResult badAudioHeader(const QString& extension);
// Holds less than its container declares or its source was said to last.
FileIntegrityResult damaged(QString reason);
} // namespace FileIntegrityVerdicts

// Decides whether a finished output is a usable media file before its
// download is marked completed. Probe troubles fail open; only fatal verdicts
// may fail a download.
class FileIntegrityService final : public std::enable_shared_from_this<FileIntegrityService> {
public:
    struct ProbeOutput {
        int exitCode = 0;
        QString stdoutText;
    };
    // Runs a tool directly (no shell); throws ProcessTimeoutException past the limit.
    using ProbeRunner =
        std::function<QCoro::Task<ProbeOutput>(QString executable, QStringList arguments, std::chrono::milliseconds)>;
    static constexpr std::chrono::seconds probeTimeout{10};

    // `ffmpeg` gives the installed ffmpeg, beside which ffprobe is looked
    // for; `settings` the proxy a remote probe goes through. Both are
    // required: a missing one throws std::invalid_argument naming it.
    FileIntegrityService(std::shared_ptr<const FfmpegLocation> ffmpeg, std::shared_ptr<const RunSettings> settings,
                         RuntimeLog log = {}, ProbeRunner runner = {});

    // `sourceSeconds`: how long the extractor said the source plays, when it
    // did and the file is meant to hold all of it.
    QCoro::Task<FileIntegrityResult> verifyFile(QString path, bool requireAudio, bool requireVideoStream = true,
                                                std::optional<double> sourceSeconds = std::nullopt);
    QCoro::Task<FileIntegrityResult> verifyFileAgainstSource(QString path, bool requireAudio, QString sourceUrl);
    // True when the source has an audio stream, false when it has streams and
    // none is audio, none when that could not be checked.
    QCoro::Task<std::optional<bool>> probeRemoteAudioPresence(QString sourceUrl);

private:
    std::optional<QString> ffprobePath() const;
    QCoro::Task<FileIntegrityResult> verifyMediaContainer(QString path, qint64 size, bool requireAudio,
                                                          bool requireVideoStream,
                                                          std::optional<double> sourceSeconds);
    // Reads the packets of the file's tail against what its probe declares.
    QCoro::Task<FileIntegrityResult> verifyPlayableLength(QString ffprobe, QString path, QString probeOutput,
                                                          std::optional<double> sourceSeconds);
    FileIntegrityResult verifyAudioMagicBytes(const QString& path) const;
    FileIntegrityResult parseStreamsAndValidate(const QString& output, const QString& path, qint64 size,
                                                bool requireAudio, bool requireVideoStream) const;
    void log(LogLevel level, const QString& line) const;

    std::shared_ptr<const FfmpegLocation> m_ffmpeg;
    std::shared_ptr<const RunSettings> m_settings;
    RuntimeLog m_log;
    ProbeRunner m_runner;
};

} // namespace korvel
