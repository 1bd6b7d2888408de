/*
 * Lets the user pick a folder: pick shows the dialog and returns the path that accept stored.
 */
#include "features/command_bar/presentation/folder_picker.h"

#include <QUrl>

namespace korvel {

FolderPickerModel::FolderPickerModel(QString title, std::optional<QString> startFolder, QObject* parent)
    : DialogModel(parent), m_title(std::move(title)), m_start(std::move(startFolder))
{
}

QUrl FolderPickerModel::startFolder() const
{
    return m_start ? QUrl::fromLocalFile(*m_start) : QUrl();
}

void FolderPickerModel::accept(const QUrl& folder)
{
    if (isFinished())
        return;
    const QString path = folder.toLocalFile();
    // A URL that isn't a local file has an empty path. The dialog still ends, but without a
    // result, just as if the user had cancelled.
    if (!path.isEmpty())
        m_result = path;
    finish();
}

QCoro::Task<std::optional<QString>> FolderPickerModel::pick(QPointer<QObject> context, QString title,
                                                            std::optional<QString> startFolder)
{
    DialogModelPtr<FolderPickerModel> model(new FolderPickerModel(std::move(title), std::move(startFolder)));
    co_await runDialog(context, QStringLiteral("FolderPicker.qml"), model.get());
    co_return model->m_result;
}

} // namespace korvel
