#pragma once

#include "features/command_bar/presentation/mixed_batch_questions.h"

#include <QString>

namespace korvel {

// The mixed batch import's questions as the module's own alerts over the
// window of `context`.
class AlertMixedBatchQuestions final : public MixedBatchQuestions {
public:
    AlertMixedBatchQuestions(QPointer<QObject> context, QString appName);

    QCoro::Task<bool> confirmSkipped(QStringList skippedInputs, int skippedCount) override;
    QCoro::Task<bool> confirmDiscard(int selectedCount) override;
    QCoro::Task<bool> confirmCustomDestination() override;
    QCoro::Task<std::optional<QString>> askName(QString title, QString current) override;

private:
    QPointer<QObject> m_context;
    QString m_appName;
};

} // namespace korvel
