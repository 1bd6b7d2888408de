#pragma once

#include "features/command_bar/presentation/dialog_host.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

// The text of one download's note while it is edited. Every edit is kept
// within the note's limit here; saving ends with the text as it stands,
// neither trimmed nor cut further.
class NoteEditorDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through NoteEditorDialog::show")
    Q_PROPERTY(QString text READ text WRITE edit NOTIFY changed)
    Q_PROPERTY(int length READ length NOTIFY changed)
    Q_PROPERTY(int maximumLength READ maximumLength CONSTANT)

public:
    explicit NoteEditorDialogModel(QString initial);

    QString text() const { return m_text; }
    int length() const { return int(m_text.size()); }
    static int maximumLength();
    const std::optional<QString>& result() const { return m_result; }

    // Takes the field's new text, cut to what fits.
    void edit(const QString& proposed);
    Q_INVOKABLE void clear() { edit(QString()); }
    Q_INVOKABLE void save();

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    std::optional<QString> m_result;
};

class NoteEditorDialog final {
public:
    // The note as saved, or none when the dialog was dismissed.
    static QCoro::Task<std::optional<QString>> show(QPointer<QObject> context, QString initial);
};

} // namespace korvel
