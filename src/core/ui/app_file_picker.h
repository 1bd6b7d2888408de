#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcorotask.h>
#include <stdexcept>
#include <vector>

namespace korvel {

class FileDialogBackend;

// What kind of files an open or save dialog offers.
enum class FilePickType { any, media, image, video, audio, custom };

// One entry of a dialog's file type list: what it says and the names it matches
// ("*.srt;*.vtt").
struct FileFilter {
    QString label;
    QString pattern;
    bool operator==(const FileFilter&) const = default;
};

// The file types a dialog offers for `type`; `extensions` (without dots) only
// for `custom`.
QList<FileFilter> fileFiltersFor(FilePickType type, const QStringList& extensions = {});

struct PickedFile {
    QString path;
    QString name;
    // The file's length, 0 when it no longer exists; nothing is read.
    qint64 size = 0;
};

// A suggested file name that no file system takes; raised before any dialog opens.
class FilePickerArgumentError final : public std::invalid_argument {
public:
    FilePickerArgumentError(QString name, QString message);
    const QString& name() const { return m_name; }
    const QString& message() const { return m_message; }

private:
    QString m_name;
    QString m_message;
};

// The desktop could not show a dialog: Qt could not make or show it.
class FileDialogException final : public std::runtime_error {
public:
    explicit FileDialogException(const QString& message);
};

// The application's open, save and folder dialogs, owned by its own window
// and answering file system paths only. A cancelled dialog answers none.
class AppFilePicker final {
public:
    explicit AppFilePicker(std::shared_ptr<FileDialogBackend> backend);

    QCoro::Task<std::optional<std::vector<PickedFile>>> pickFiles(QString title, FilePickType type = FilePickType::any,
                                                                  QStringList extensions = {},
                                                                  bool allowMultiple = false);
    // Throws FilePickerArgumentError "fileName" for a name holding < > : / \ | ? * or ".
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName,
                                                 FilePickType type = FilePickType::any,
                                                 QStringList extensions = {});
    // Throws FileSystemException (code 2, missing) when `initialDirectory` is
    // not a folder; no dialog opens then.
    QCoro::Task<std::optional<QString>> getDirectoryPath(std::optional<QString> title = std::nullopt,
                                                         std::optional<QString> initialDirectory = std::nullopt);

private:
    std::shared_ptr<FileDialogBackend> m_backend;
};

} // namespace korvel
