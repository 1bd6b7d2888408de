/*
 * Gives external tools a path they can open when a file's name does not survive conversion to
 * text. The raw bytes of the name are compared with what the text encodes to; if they differ, a
 * symbolic link with a plain ASCII base name is made in a temporary folder and its path is used
 * instead. A whole configuration is handled by passing each of its optional extra inputs through
 * the same step.
 */
#include "features/conversion/data/input_aliases.h"

#include "core/platform/path_service.h"
#include "core/utils/files/native_file_path.h"
#include "features/conversion/domain/conversion_config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <exception>
#include <unistd.h>

namespace korvel {

namespace {

// None when the folder cannot be located or created; callers then fall back to the original path.
std::optional<QString> aliasFolder(const PathService& paths) {
    try {
        const QString folder = QDir(paths.temporaryDirectory()).filePath(QStringLiteral("kvl_input_aliases"));
        return QDir().mkpath(folder) ? std::optional<QString>(folder) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

InputAliases::InputAliases(std::shared_ptr<const PathService> paths)
    : m_paths(std::move(paths)) {}

QString InputAliases::readable(const QString& path) const {
    const std::optional<QByteArray> bytes = native_file_path::bytesOf(path);
    // Nothing to do when no bytes are known or when the text already encodes to them. A relative
    // target is left alone too, because a link would resolve it against the alias folder.
    if (!bytes || !bytes->startsWith('/') || *bytes == QFile::encodeName(path))
        return path;
    const std::optional<QString> folder = aliasFolder(*m_paths);
    if (!folder)
        return path;
    // The extension is kept on the link, as in "<digest>.srt", for tools that go by it.
    const QString suffix = QFileInfo(path).suffix();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex())
                         + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    const QString alias = QDir(*folder).filePath(name);
    // The name is the digest of the target, so a link already there points at it.
    if (::symlink(bytes->constData(), QFile::encodeName(alias).constData()) != 0 && errno != EEXIST)
        return path;
    return alias;
}

// Works on its own copy, so the caller's configuration keeps the original paths. Unset options
// stay unset.
ConversionConfig InputAliases::readableInputs(ConversionConfig config) const {
    const auto alias = [this](std::optional<QString>& path) {
        if (path)
            path = readable(*path);
    };
    const auto aliasAll = [this](QStringList& paths) {
        for (QString& path : paths)
            path = readable(path);
    };
    alias(config.subtitlePath);
    alias(config.watermarkPath);
    alias(config.lutPath);
    alias(config.coverImagePath);
    alias(config.musicPath);
    if (config.concatFiles)
        aliasAll(*config.concatFiles);
    if (config.pipConfig)
        config.pipConfig->overlayPath = readable(config.pipConfig->overlayPath);
    if (config.splitScreen)
        aliasAll(config.splitScreen->filePaths);
    if (config.subtitleTracks)
        for (SubtitleTrackSpec& track : *config.subtitleTracks)
            alias(track.filePath);
    return config;
}

} // namespace korvel
