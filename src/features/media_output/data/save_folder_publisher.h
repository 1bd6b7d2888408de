#pragma once

#include "features/media_output/data/media_output_delivery_ports.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace korvel {

// A verified output that could not be put into the save folder. `diskFull`
// when its copy ran out of room; the message says what went wrong.
class SaveFolderPublicationException final : public std::exception {
public:
    SaveFolderPublicationException(QString message, bool diskFull = false);

    const QString& message() const { return m_message; }
    bool diskFull() const { return m_diskFull; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    bool m_diskFull;
    std::string m_what;
};

// Whether `path` (resolved through links) lies inside `folder`.
bool isInsideFolder(const QString& path, const QString& folder);

// Throws SaveFolderPublicationException when `output` lies outside `workspace`.
void ensureInsideWorkspace(const QString& output, const QString& workspace);

// Puts a finished file from the workspace into the save folder under its own
// name (or the one `wanted`), never replacing a file there: a taken name moves on to the next free
// "name (n).ext". A hard link where the volumes match (and the folder is not
// cloud-synced), else a copy to a hidden staging name in the save folder that
// is then published without replacement. Answers the published path; throws
// SaveFolderPublicationException when it cannot publish.
QCoro::Task<QString> publishIntoSaveFolder(QString source, QString saveFolder,
                                           std::optional<QString> wanted = std::nullopt);

// Publishes media outputs into one save folder as publishIntoSaveFolder does;
// given a workspace, only outputs inside it.
class SaveFolderPublisher final : public MediaOutputPublisher {
public:
    explicit SaveFolderPublisher(QString saveFolder, std::optional<QString> workspace = std::nullopt);

    QCoro::Task<QString> publish(QString output, QString name) override;

private:
    QString m_saveFolder;
    std::optional<QString> m_workspace;
};

} // namespace korvel
