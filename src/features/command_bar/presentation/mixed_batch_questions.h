#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <optional>

namespace korvel {

// One question of the mixed batch import: a title, a text, an optional list
// of selectable lines, and two buttons. True only for the confirm button.
struct MixedBatchQuestion {
    QString objectName;
    QString title;
    QString message;
    QStringList lines;
    QString cancelLabel;
    QString cancelId;
    QString confirmLabel;
    QString confirmId;
};
QCoro::Task<bool> askMixedBatchQuestion(QPointer<QObject> context, MixedBatchQuestion question);

// A name of at most 120 characters, trimmed; none when cancelled or blank.
QCoro::Task<std::optional<QString>> askMixedBatchName(QPointer<QObject> context, QString title, QString current);

} // namespace korvel
