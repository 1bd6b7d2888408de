#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <optional>

namespace korvel {

// The questions the mixed batch import asks above itself; each answers no
// (or none) when dismissed.
class MixedBatchQuestions {
public:
    virtual ~MixedBatchQuestions() = default;

    // Whether to start without the links that cannot start.
    virtual QCoro::Task<bool> confirmSkipped(QStringList skippedInputs, int skippedCount) = 0;
    // Whether to close and lose the draft with its selected items.
    virtual QCoro::Task<bool> confirmDiscard(int selectedCount) = 0;
    // Whether to save into a folder on the computer, without library folders.
    virtual QCoro::Task<bool> confirmCustomDestination() = 0;
    // A new library folder or player playlist name.
    virtual QCoro::Task<std::optional<QString>> askName(QString title, QString current) = 0;
};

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
// `acceptLabel` names the accepting button ("Save" when empty).
QCoro::Task<std::optional<QString>> askMixedBatchName(QPointer<QObject> context, QString title, QString current,
                                                      QString acceptLabel = {});

} // namespace korvel
