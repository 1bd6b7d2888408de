#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The hidden folder inside a save folder where one direct download of the
// native engine writes. Living beside the final file, the promotion never
// crosses a volume; the row's tempDirPath is what lets a workspace outlive a
// restart.
struct DirectDownloadWorkspace {
    static inline const QString kDirectoryPrefix = QStringLiteral(".dunvale-direct-");
    static inline const QString kPromotedMarker = QStringLiteral(".promoted");
    static constexpr int kMaxAlternativeNames = 9999;

    QString directory;
    QString transferFile;

    // Creates the save folder and the workspace (again, when the row names one
    // that was deleted). With `reusePartial` and no workspace yet, a file already
    // at the final name becomes the transfer file so the engine resumes from it.
    static QCoro::Task<DirectDownloadWorkspace> open(bool reusePartial, qint64 downloadId, QString filename,
                                                     std::optional<QString> existingPath, QString saveDirectory);

    // Moves the transfer file to the first free name of "name.ext",
    // "name (1).ext" ... "name (9999).ext", never replacing a file, and answers
    // the published path.
    QCoro::Task<QString> promote(QString saveDirectory, QString filename) const;
    // Records that the published file belongs to this download although it
    // did not complete, so that a delete with files still removes it.
    QCoro::Task<> markPromoted(QString publishedFile) const;

    static QCoro::Task<std::optional<QString>> promotedFilename(QString workspacePath);
    // Bytes of the transfer file and its segment parts; none when the folder is gone.
    static QCoro::Task<std::optional<qint64>> partialBytes(QString filename, QString workspacePath);
    static bool isOwnWorkspace(qint64 downloadId, const QString& saveDirectory, const QString& workspacePath);

    // "transfer" and the file name's last extension.
    static QString transferName(const QString& filename);

private:
    void clearPromotedMarker() const;
};

// The last extension of a file name with its dot; empty for none or a leading-dot name.
QString lastExtension(const QString& filename);

} // namespace korvel
