#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/download_submission/domain/missing_save_folder_choice.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

enum class ClearDownloadsKind { failed, completed };

// A dialog that ends with one of its named answers, or none when dismissed
// by its barrier: the missing save folder question and the clear failed /
// clear completed confirmations.
class ChoiceDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the dialogs' show functions")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
public:
    ChoiceDialogModel(QString title, QString message, QString detail, QObject* parent = nullptr);
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }
    const std::optional<QString>& answer() const { return m_answer; }
    Q_INVOKABLE void answerWith(const QString& answer);

private:
    QString m_title;
    QString m_message;
    QString m_detail;
    std::optional<QString> m_answer;
};

// The question asked before a missing download folder is recreated.
QCoro::Task<std::optional<MissingSaveFolderChoice>> showMissingSaveFolderDialog(QPointer<QObject> context,
                                                                                QString path);

// Asks whether to delete the counted rows only or their files too: true for
// the files, false for the rows only, none when cancelled.
QCoro::Task<std::optional<bool>> showClearDownloadsDialog(QPointer<QObject> context, ClearDownloadsKind kind,
                                                          int count);

// The same question with its own texts: true deletes the files, false keeps
// them, none cancels. An empty `deleteLabel` leaves only keeping and cancel.
QCoro::Task<std::optional<bool>> askDeleteFiles(QPointer<QObject> context, QString title, QString message,
                                                QString keepLabel, QString deleteLabel);

} // namespace korvel
