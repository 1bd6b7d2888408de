/*
 * Turns the files of a finished gallery download into audio by running ffmpeg on them one after
 * another, each in a workspace of its own, and publishes the results beside the sources. A source
 * is deleted once its audio is published, so the files on disk change as the loop goes on. When
 * the run stops early, the finished audio and the sources still to do are stored under the
 * recovery key, from which a later attempt can take them. The marks for folders already swept are
 * shared with the direct transfers through the registry.
 */
#include "features/extraction/data/gallerydl/gallery_audio_extraction.h"

#include "core/logging/app_logger.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/files/stale_temp_sweeper.h"
#include "core/utils/process/process_helper.h"
#include "features/extraction/data/gallerydl/gallery_direct_transfer.h"
#include "features/ytdlp/domain/ytdlp_format_planning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>

namespace korvel {

namespace {

const QString kExtractionFailed = QStringLiteral("Audio extraction failed.");

// Records hold bare paths whose files can vanish at any time, so this filter runs both when a
// record is stored and when it is taken.
QStringList existingNonEmpty(const QStringList& paths) {
    QStringList kept;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isFile() && info.size() > 0)
            kept.append(path);
    }
    return kept;
}

// mkdtemp overwrites the six X in the buffer with the name it made, so the pattern is both input
// and result. The workspace lies in the target folder, which normally keeps the later publication
// on one file system.
std::optional<QString> makeAudioWorkspace(const QString& folder) {
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".dunvale-gallery-direct-XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return QFile::decodeName(pattern);
}

// One file to audio beside it; answers the published path or the failure text.
QCoro::Task<std::pair<std::optional<QString>, QString>> extractOne(QString ffmpeg, QString source, QString format,
                                                                   std::optional<int> bitrate,
                                                                   std::shared_ptr<GalleryTransferRegistry> registry) {
    const QFileInfo info(source);
    const QString folder = info.absolutePath();
    // completeBaseName drops only the last suffix: for clip.v1.mp4 and mp3 the name asked for is
    // clip.v1.mp3.
    auto naming = FileUtils::getUniqueFilename(folder, info.completeBaseName() + QLatin1Char('.') + format);
    const QString wanted = co_await std::move(naming);
    std::optional<QString> workspace;
    std::optional<QString> published;
    QString message = kExtractionFailed;
    try {
        if (!registry->sweptDirectRoots.contains(folder)) {
            // Marked before the wait, so that another transfer starting during the sweep does not
            // sweep the same folder again. The sweep is over before this run creates its own
            // workspace.
            registry->sweptDirectRoots.insert(folder);
            auto sweeping = StaleCredentialTempSweeper::runGalleryDirect(folder);
            co_await std::move(sweeping);
        }
        workspace = makeAudioWorkspace(folder);
        if (!workspace)
            throw std::runtime_error("workspace");
        const QString output = QDir(*workspace).filePath(QStringLiteral("transfer.") + format);
        const QStringList arguments = galleryAudioExtractionArgs(bitrate, format, source, output);
        auto running = ProcessHelper::runDirect(ffmpeg, arguments);
        const ProcessResult result = co_await std::move(running);
        // Exit code 0 alone does not count: an absent or empty output has size 0 and is treated as
        // a failure too.
        if (result.exitCode == 0 && QFileInfo(output).size() > 0) {
            auto publishing = publishGalleryMedia(output, QDir(folder).filePath(wanted));
            published = co_await std::move(publishing);
        } else {
            const QString error = result.stderrText.trimmed();
            message = error.isEmpty() ? kExtractionFailed : QStringLiteral("Audio extraction failed: ") + error;
        }
    } catch (const std::exception& e) {
        appLogger().warning(QStringLiteral("[gallery-dl] Audio extraction or publication failed (%1)")
                                .arg(QString::fromUtf8(typeid(e).name())));
        message = kExtractionFailed;
        published.reset();
    }
    if (workspace)
        QDir(*workspace).removeRecursively();
    co_return std::make_pair(published, message);
}

} // namespace

QStringList galleryAudioExtractionArgs(std::optional<int> bitrateKbps, const QString& format, const QString& input,
                                       const QString& output) {
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), input, QStringLiteral("-map"),
                     QStringLiteral("0:a:0"), QStringLiteral("-vn")};
    // A missing rate or one below 1 counts as none. With 192, mp3, m4a and opus get -b:a 192k;
    // without a rate mp3 uses -q:a 0, LAME's best variable quality, and the other two keep the
    // encoder's default. wav and flac ignore the rate.
    const bool withRate = bitrateKbps && *bitrateKbps >= 1;
    const QStringList rate{QStringLiteral("-b:a"), QStringLiteral("%1k").arg(withRate ? *bitrateKbps : 0)};
    if (format == QStringLiteral("mp3")) {
        args << QStringLiteral("-c:a") << QStringLiteral("libmp3lame");
        args << (withRate ? rate : QStringList{QStringLiteral("-q:a"), QStringLiteral("0")});
    } else if (format == QStringLiteral("m4a")) {
        args << QStringLiteral("-c:a") << QStringLiteral("aac");
        if (withRate)
            args << rate;
        // Moves the index to the front of the file, so that a player can start before it has read
        // the whole of it.
        args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    } else if (format == QStringLiteral("opus")) {
        args << QStringLiteral("-c:a") << QStringLiteral("libopus");
        if (withRate)
            args << rate;
    } else if (format == QStringLiteral("wav")) {
        args << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le");
    } else if (format == QStringLiteral("flac")) {
        args << QStringLiteral("-c:a") << QStringLiteral("flac");
    } else {
        // Any other format keeps the audio stream as it is and only changes the container, which
        // ffmpeg picks from the output's suffix.
        args << QStringLiteral("-c:a") << QStringLiteral("copy");
    }
    args << output;
    return args;
}

std::optional<GalleryAudioRecoveries::Record> GalleryAudioRecoveries::take(const QString& key) {
    const auto found = std::find_if(m_records.begin(), m_records.end(), [&key](const auto& r) { return r.first == key; });
    if (found == m_records.end())
        return std::nullopt;
    // Moved out before the erase, which invalidates the iterator. The entry leaves the list even
    // if the checks below find no source to return.
    Record record = std::move(found->second);
    m_records.erase(found);
    record.sourcePaths = existingNonEmpty(record.sourcePaths);
    record.convertedPaths = existingNonEmpty(record.convertedPaths);
    if (record.sourcePaths.isEmpty())
        return std::nullopt;
    return record;
}

void GalleryAudioRecoveries::remember(const QString& key, QStringList convertedPaths, QStringList remainingSources) {
    Record record{existingNonEmpty(remainingSources), existingNonEmpty(convertedPaths)};
    const auto found = std::find_if(m_records.begin(), m_records.end(), [&key](const auto& r) { return r.first == key; });
    // Without a source there is nothing to resume, so converted paths alone are not kept and an
    // older record of the key goes as well.
    if (record.sourcePaths.isEmpty()) {
        if (found != m_records.end())
            m_records.erase(found);
        return;
    }
    if (found != m_records.end()) {
        // The replaced record keeps its place in the list, so eviction goes by when the key was
        // first stored, not by its last update.
        found->second = std::move(record);
        return;
    }
    if (int(m_records.size()) >= kMaxRecords)
        m_records.erase(m_records.begin());
    m_records.emplace_back(key, std::move(record));
}

void GalleryAudioRecoveries::remove(const QString& key) {
    std::erase_if(m_records, [&key](const auto& r) { return r.first == key; });
}

QCoro::Task<GalleryDlTerminalEvent> completeWithOptionalAudioExtraction(
    GalleryAudioCompletion completion, std::shared_ptr<GalleryAudioRecoveries> recoveries,
    std::shared_ptr<GalleryTransferRegistry> registry) {
    // Without a usable audio format the downloaded files are the result as they stand, and any
    // recovery record is obsolete.
    const auto format = YtdlpFormatPlanning::normalizeAudioOutputFormat(completion.format);
    if (!format) {
        recoveries->remove(completion.recoveryKey);
        co_return GalleryDlDownloadComplete{completion.files, std::nullopt, std::nullopt, std::nullopt};
    }
    std::optional<QString> ffmpeg;
    if (completion.ffmpegPath && !completion.ffmpegPath->trimmed().isEmpty())
        ffmpeg = completion.ffmpegPath->trimmed();
    else if (completion.ffmpegLookup) {
        auto lookup = completion.ffmpegLookup();
        ffmpeg = co_await std::move(lookup);
    }
    if (!ffmpeg || ffmpeg->trimmed().isEmpty()) {
        // Nothing was converted in this run, so the whole file list is stored along with the
        // results of earlier attempts.
        recoveries->remember(completion.recoveryKey, completion.previouslyConvertedPaths, completion.files);
        co_return GalleryDlDownloadError{
            QStringLiteral("FFmpeg is required to extract audio from this gallery download."), true};
    }
    // Starts from the results of earlier attempts, so that the final event lists the audio of all
    // attempts together.
    QStringList converted = completion.previouslyConvertedPaths;
    for (int i = 0; i < completion.files.size(); ++i) {
        const QString source = completion.files[i];
        if (!QFileInfo::exists(source)) {
            // The lost file is left out of the record, as no retry could convert it: if b of a, b,
            // c is gone, only c remains to do.
            recoveries->remember(completion.recoveryKey, converted, completion.files.mid(i + 1));
            co_return GalleryDlDownloadError{QStringLiteral("Downloaded file disappeared before audio extraction."),
                                             true};
        }
        auto extracting = extractOne(*ffmpeg, source, *format, completion.bitrateKbps, registry);
        const auto [published, message] = co_await std::move(extracting);
        if (!published) {
            // Here the failed source stays in the record for another try: if b of a, b, c fails, b
            // and c remain and the audio of a counts as converted.
            recoveries->remember(completion.recoveryKey, converted, completion.files.mid(i));
            co_return GalleryDlDownloadError{message, true};
        }
        converted.append(*published);
        // If both paths name the same file, deleting the source would delete the result. A failed
        // delete is only logged, since the audio is already published.
        if (QDir::cleanPath(QFileInfo(source).absoluteFilePath()) != QDir::cleanPath(QFileInfo(*published).absoluteFilePath()) &&
            !QFile::remove(source))
            appLogger().warning(
                QStringLiteral("[gallery-dl] Could not delete intermediate media after audio extraction (FileSystemException)"));
    }
    recoveries->remove(completion.recoveryKey);
    co_return GalleryDlDownloadComplete{converted, std::nullopt, std::nullopt, std::nullopt};
}

} // namespace korvel
