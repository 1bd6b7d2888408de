#include "features/download_runtime/domain/orchestration/ytdlp_output_naming.h"

#include "core/errors/app_exception.h"
#include "core/utils/files/file_utils.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel::YtdlpOutputNaming {

BaseName baseNameFor(const QString& title, const QString& qualityLabel, bool isAudio,
                     const std::optional<QString>& audioFormat, const std::optional<QString>& videoFormat) {
    const QString extension =
        isAudio ? audioFormat.value_or(QStringLiteral("mp3")) : videoFormat.value_or(QStringLiteral("mp4"));
    BaseName out;
    out.name = FileUtils::sanitizeFilename(title);
    if (!qualityLabel.isEmpty()) {
        out.labelSuffix = QStringLiteral(" [") + FileUtils::sanitizeFilename(qualityLabel) + QLatin1Char(']');
    }
    const QString dotted = QLatin1Char('.') + extension;
    if (!out.name.endsWith(dotted)) {
        out.name += dotted;
    }
    return out;
}

Result<QString> boundOutputFilenameToPathLimit(const QString& filename, const QString& suffix,
                                               const QString& saveFolder, const QString& workspaceFolder) {
    if (const auto bounded =
            FileUtils::boundFilenameToPathLimit({saveFolder, workspaceFolder}, filename, suffix)) {
        return Result<QString>::success(*bounded);
    }
    if (!FileUtils::boundFilenameToPathLimit({saveFolder}, filename, suffix)) {
        return Result<QString>::failure(AppException::download(QStringLiteral(
            "The save folder path is too long for Windows (260-character limit). Choose a shorter "
            "folder, or move it closer to the drive root, then try again.")));
    }
    return Result<QString>::failure(AppException::download(QStringLiteral(
        "The temporary folder path is too long for Windows (260-character limit), so this download "
        "cannot be written. Changing the save folder will not help. Set the Windows TEMP folder to a "
        "shorter path, then try again.")));
}

QString outputTemplateFor(const QString& filename, const QString& filenameTemplate) {
    if (filenameTemplate != kDefaultTemplate) {
        return filenameTemplate;
    }
    static const QRegularExpression lastExtension(QStringLiteral("\\.[^.]+$"));
    QString out = filename;
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const auto match = lastExtension.match(out);
    if (match.hasMatch()) {
        out.replace(match.capturedStart(), match.capturedLength(), QStringLiteral(".%(ext)s"));
    }
    return out;
}

bool isAdaptiveManifestUrl(const QString& url) {
    const QUrl parsed(url);
    const QString path = parsed.isValid() ? parsed.path().toLower() : QString();
    return path.endsWith(QStringLiteral(".m3u8")) || path.endsWith(QStringLiteral(".mpd")) ||
           path.endsWith(QStringLiteral(".f4m"));
}

} // namespace korvel::YtdlpOutputNaming
