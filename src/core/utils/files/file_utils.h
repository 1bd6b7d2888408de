#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// File names and folders shared by downloads, the library, the player and the
// studio. Names are kept safe for Windows as well, since files travel between
// systems; lengths are counted in UTF-16 units as Windows counts path length.
class FileUtils final {
public:
    static constexpr int kWindowsPathLimit = 260;
    static constexpr int kToolSuffixReserve = 48;
    static constexpr int kSanitizedNameBytes = 204;
    // The longest name most Linux file systems accept, in bytes.
    static constexpr int kLinuxNameBytes = 255;
    static inline const QString kFallbackName = QStringLiteral("download");

    static QString getExtension(const QString& path);
    static bool isImageFile(const QString& path);
    static bool isVideoFile(const QString& path);
    static bool isAudioFile(const QString& path);

    static QString sanitizeFilename(const QString& raw);
    static std::optional<QString> boundFilenameToPathLimit(const QStringList& folders, const QString& name,
                                                           const QString& suffix = {});
    static QStringList windowsTrimFilenamesArgs(const QStringList& folders);

    static QCoro::Task<QString> getUniqueFilename(QString folder, QString name);
    static QCoro::Task<bool> canWriteToDirectory(QString folder);
    static QCoro::Task<QString> ensureDirectoryExists(QString folder);
    static QCoro::Task<bool> deleteFile(QString path);
    // Free bytes of the file system that holds the folder, none when unknown.
    static QCoro::Task<std::optional<qint64>> getAvailableBytes(QString folder);
    // Whether the file system of the folder has room for the bytes; true when
    // its free space cannot be read.
    static QCoro::Task<bool> hasEnoughSpace(qint64 requiredBytes, QString folder);

    static std::optional<QString> resolvePathWithinRoot(const QString& relativePath, const QString& root);
    static bool isSafeSubtitleLanguageCode(const QString& code);
    static QString formatBytes(qint64 bytes, int decimals = 2);
    // A positive byte count in the largest of B, KB, MB, GB and TB (steps of
    // 1024) that leaves at least 1.
    struct ScaledBytes {
        double value = 0;
        QLatin1String unit;
    };
    static ScaledBytes scaleBytes(qint64 bytes);

    // Cuts at a code point boundary to at most `maxBytes` of UTF-8, trims the end;
    // "download" when nothing is left (an empty text stays empty).
    static QString truncateToUtf8Bytes(const QString& text, int maxBytes);
};

} // namespace korvel
