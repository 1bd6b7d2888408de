#pragma once

#include "features/media_output/data/media_output_delivery_ports.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// Whether `path` (resolved through links) lies inside `folder`.
bool isInsideFolder(const QString& path, const QString& folder);

// Puts a finished file from the workspace into the save folder under its own
// name (or the one `wanted`), never replacing a file there: a taken name moves on to the next free
// "name (n).ext". A hard link where the volumes match (and the folder is not
// cloud-synced), else a copy to a hidden staging name in the save folder that
// is then published without replacement. Answers the published path; throws
// YtDlpException when it cannot publish.
QCoro::Task<QString> publishIntoSaveFolder(QString source, QString saveFolder,
                                           std::optional<QString> wanted = std::nullopt);

// Publishes media outputs into one save folder as publishIntoSaveFolder does.
class YtDlpSaveFolderPublisher final : public MediaOutputPublisher {
public:
    explicit YtDlpSaveFolderPublisher(QString saveFolder);

    QCoro::Task<QString> publish(QString output, QString name) override;

private:
    QString m_saveFolder;
};

} // namespace korvel
