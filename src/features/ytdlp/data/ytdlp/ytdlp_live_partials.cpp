/*
 * Inspects a yt-dlp workspace for captured HLS media by file name, size and leading bytes. The
 * three queries share one listing of regular files, hidden ones included and symbolic links left
 * out. Nothing is changed or cached, so each answer holds for that moment only.
 */
#include "features/ytdlp/data/ytdlp/ytdlp_live_partials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel::YtDlpLivePartials {

namespace {
constexpr char kSyncByte = 0x47;
constexpr int kPacketSize = 188;

QFileInfoList filesOf(const QString& folder) {
    // An empty path would make QDir list the process's current directory.
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
}

// MPEG-TS: a sync byte at the start of the first packet and of the second when there is one.
bool holdsTransportStream(const QFileInfo& file) {
    QFile f(file.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    // 189 bytes reach the second packet's sync byte at index 188; a file of 188 bytes or fewer is
    // judged by its first byte alone.
    const QByteArray head = f.read(kPacketSize + 1);
    return !head.isEmpty() && head.at(0) == kSyncByte && (head.size() <= kPacketSize || head.at(kPacketSize) == kSyncByte);
}

bool isFragment(const QFileInfo& file) {
    return file.fileName().contains(QLatin1String(".part-Frag"));
}
} // namespace

std::optional<QString> largestHlsPartial(const QString& folder) {
    std::optional<QFileInfo> largest;
    for (const QFileInfo& file : filesOf(folder)) {
        // Fragments such as "a.part-Frag3" do not end in ".part" and are passed over. Between
        // equal sizes the first listed stays.
        if (file.fileName().endsWith(QLatin1String(".part")) && file.size() > 0 && holdsTransportStream(file) &&
            (!largest || file.size() > largest->size())) {
            largest = file;
        }
    }
    return largest ? std::optional<QString>(largest->absoluteFilePath()) : std::nullopt;
}

bool hasSavableLiveRecording(const QString& folder) {
    return QFileInfo(folder).isDir() && largestHlsPartial(folder).has_value();
}

bool hasOrphanedHlsPartial(const QString& folder) {
    const QFileInfoList files = filesOf(folder);
    const bool continuable = std::any_of(files.begin(), files.end(), [](const QFileInfo& f) {
        return f.fileName().endsWith(QLatin1String(".ytdl"));
    });
    if (continuable) {
        return false;
    }
    return std::any_of(files.begin(), files.end(), [](const QFileInfo& f) { return isFragment(f) && f.size() > 0; }) ||
           largestHlsPartial(folder).has_value();
}

} // namespace korvel::YtDlpLivePartials
