#pragma once

#include "features/command_bar/presentation/dialog_host.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

// The question of the batch bar's rename: a file name pattern that may hold
// "{title}", "{uploader}", "{date}" and "{index}". It ends with the pattern
// trimmed, or with nothing when cancelled or dismissed.
class RenamePatternDialogModel : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through askRenamePattern")
public:
    using DialogModel::DialogModel;
    const std::optional<QString>& pattern() const { return m_pattern; }
    // A pattern that is empty once trimmed is not accepted.
    Q_INVOKABLE void accept(const QString& text);

private:
    std::optional<QString> m_pattern;
};

QCoro::Task<std::optional<QString>> askRenamePattern(QPointer<QObject> context);

} // namespace korvel
