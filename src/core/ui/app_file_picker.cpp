/*
 * Turns requests for files, a save path or a folder into a FileDialogRequest and awaits the
 * backend that shows the dialog. The three coroutines check their input first, build the filters
 * with fileFiltersFor where files are concerned, and pass on an empty optional from the backend
 * unchanged. Each copies the backend pointer before it suspends and uses no member afterwards.
 */
#include "core/ui/app_file_picker.h"

#include "core/ui/file_dialog_backend.h"
#include "core/utils/files/file_system_exception.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace korvel {

namespace {

// The label lists the patterns with commas for the reader, while the pattern string separates them
// with semicolons; a new extension must go into both.
const FileFilter& videoFilter() {
    static const FileFilter filter{QStringLiteral("Videos (*.avi,*.flv,*.mkv,*.mov,*.mp4,*.mpeg,*.webm,*.wmv)"),
                                   QStringLiteral("*.avi;*.flv;*.mkv;*.mov;*.mp4;*.mpeg;*.webm;*.wmv")};
    return filter;
}

const FileFilter& imageFilter() {
    static const FileFilter filter{QStringLiteral("Images (*.bmp,*.gif,*.jpeg,*.jpg,*.png)"),
                                   QStringLiteral("*.bmp;*.gif;*.jpeg;*.jpg;*.png")};
    return filter;
}

// Both slashes are in the set, so a name that carries a path is refused as well. An empty name
// passes.
bool hasReservedCharacter(const QString& name) {
    static const QString reserved = QStringLiteral("<>:/\\|?*\"");
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return reserved.contains(c); });
}

// The errno that keeps a dialog from opening at `path`, 0 for a folder.
int folderError(const QString& path) {
    // stat follows symbolic links, so a link to a folder counts as a folder. An existing path of
    // another kind gives ENOTDIR, though stat itself succeeded.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

} // namespace

QList<FileFilter> fileFiltersFor(FilePickType type, const QStringList& extensions) {
    switch (type) {
    case FilePickType::any:
        return {{QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")}};
    case FilePickType::media:
        // Two separate filters, videos first, rather than one that matches both kinds.
        return {videoFilter(), imageFilter()};
    case FilePickType::image:
        return {imageFilter()};
    case FilePickType::video:
        return {videoFilter()};
    case FilePickType::audio:
        return {{QStringLiteral("Audios (*.aac,*.midi,*.mp3,*.ogg,*.wav,*.m4a)"),
                 QStringLiteral("*.aac;*.midi;*.mp3;*.ogg;*.wav;*.m4a")}};
    case FilePickType::custom:
        // Extensions are expected without a dot: "pdf" and "txt" give the label "Files
        // (*.pdf,*.txt)" and the pattern "*.pdf;*.txt".
        return {{QStringLiteral("Files (*.") + extensions.join(QStringLiteral(",*.")) + QLatin1Char(')'),
                 QStringLiteral("*.") + extensions.join(QStringLiteral(";*."))}};
    }
    // Reached only with a value outside the cases above; the result then has no filters.
    return {};
}

// The base class is initialised before the members, so the text is built from both strings before
// they are moved away.
FilePickerArgumentError::FilePickerArgumentError(QString name, QString message)
    : std::invalid_argument((name + QStringLiteral(": ") + message).toStdString()), m_name(std::move(name)),
      m_message(std::move(message)) {}

FileDialogException::FileDialogException(const QString& message) : std::runtime_error(message.toStdString()) {}

AppFilePicker::AppFilePicker(std::shared_ptr<FileDialogBackend> backend) : m_backend(std::move(backend)) {}

QCoro::Task<std::optional<std::vector<PickedFile>>> AppFilePicker::pickFiles(QString title, FilePickType type,
                                                                             QStringList extensions,
                                                                             bool allowMultiple) {
    // The copy lives in the coroutine frame and keeps the backend alive while the dialog is open,
    // even if this picker is destroyed meanwhile.
    const std::shared_ptr<FileDialogBackend> backend = m_backend;
    FileDialogRequest request;
    request.title = std::move(title);
    request.filters = fileFiltersFor(type, extensions);
    request.multiple = allowMultiple;
    const std::optional<QStringList> paths = co_await backend->openFiles(std::move(request));
    // No list and an empty list stay distinct: the first returns nullopt, the second an empty
    // vector.
    if (!paths)
        co_return std::nullopt;
    std::vector<PickedFile> files;
    files.reserve(paths->size());
    for (const QString& path : *paths) {
        const QFileInfo info(path);
        // A path that is not a regular file, or no longer exists, is still returned, with size 0.
        files.push_back(PickedFile{path, info.fileName(), info.isFile() ? info.size() : 0});
    }
    co_return files;
}

QCoro::Task<std::optional<QString>> AppFilePicker::saveFile(QString title, QString suggestedName, FilePickType type,
                                                            QStringList extensions) {
    // Checked before the dialog opens: "a:b.mp4" is refused for its colon. As this is a coroutine,
    // the exception reaches the caller when it awaits the task.
    if (hasReservedCharacter(suggestedName))
        throw FilePickerArgumentError(QStringLiteral("fileName"), QStringLiteral("reserved characters"));
    const std::shared_ptr<FileDialogBackend> backend = m_backend;
    FileDialogRequest request;
    request.title = std::move(title);
    request.filters = fileFiltersFor(type, extensions);
    request.suggestedName = std::move(suggestedName);
    co_return co_await backend->saveFile(std::move(request));
}

QCoro::Task<std::optional<QString>> AppFilePicker::getDirectoryPath(std::optional<QString> title,
                                                                    std::optional<QString> initialDirectory) {
    if (initialDirectory) {
        // A zero error means a usable folder and skips the throw. Without an initial directory
        // there is no check, and the request leaves without a start folder.
        if (const int error = folderError(*initialDirectory))
            throw FileSystemException(QStringLiteral("The dialog cannot open at this folder"), *initialDirectory,
                                      osErrorFromErrno(QStringLiteral("stat"), error));
    }
    const std::shared_ptr<FileDialogBackend> backend = m_backend;
    FileDialogRequest request;
    // A missing title becomes a null QString, so the backend cannot tell it from a null string
    // passed as the title.
    request.title = title.value_or(QString());
    request.startFolder = std::move(initialDirectory);
    co_return co_await backend->chooseFolder(std::move(request));
}

} // namespace korvel
