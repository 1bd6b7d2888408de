#pragma once

#include "features/command_bar/presentation/dialog_host.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

// The application's folder dialog: a title and an optional start folder;
// the chosen folder's path, or none when the user cancels.
class FolderPickerModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through FolderPickerModel::pick")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)
public:
    FolderPickerModel(QString title, std::optional<QString> startFolder, QObject* parent = nullptr);
    QString title() const { return m_title; }
    QUrl startFolder() const;
    Q_INVOKABLE void accept(const QUrl& folder);

    static QCoro::Task<std::optional<QString>> pick(QPointer<QObject> context, QString title,
                                                    std::optional<QString> startFolder);

private:
    QString m_title;
    std::optional<QString> m_start;
    std::optional<QString> m_result;
};

} // namespace korvel
