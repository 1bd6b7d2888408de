/*
 * Puts the mixed batch import's questions to the user and returns the answers as coroutine tasks.
 * Three yes-or-no questions go through askMixedBatchQuestion and differ in their ids and texts;
 * naming goes through askMixedBatchName. All four pass the context given at construction, and no
 * call leaves state behind for the next.
 */
#include "features/command_bar/presentation/alert_mixed_batch_questions.h"

#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/mixed_batch_import_dialog_model.h"

namespace korvel {

AlertMixedBatchQuestions::AlertMixedBatchQuestions(QPointer<QObject> context, QString appName)
    : m_context(std::move(context))
    , m_appName(std::move(appName)) {}

// The body text takes its number from skippedCount, not from the length of skippedInputs, so the
// caller has to keep the two in step.
QCoro::Task<bool> AlertMixedBatchQuestions::confirmSkipped(QStringList skippedInputs, int skippedCount) {
    // The method is a plain function that returns the helper's task, so the texts are looked up
    // when it is called, in the language current at that moment.
    return askMixedBatchQuestion(
        m_context,
        {QStringLiteral("mixed-batch-skip-confirmation"),
         appText(QStringLiteral("mixedBatch.skippedLinksTitle")),
         appText(QStringLiteral("mixedBatch.skippedLinksBody"), {{QStringLiteral("count"), skippedCount}}),
         std::move(skippedInputs), appText(QStringLiteral("common.cancel")),
         QStringLiteral("mixed-batch-skip-cancel"), appText(QStringLiteral("mixedBatch.skipAndStart")),
         QStringLiteral("mixed-batch-skip-confirm")});
}

QCoro::Task<bool> AlertMixedBatchQuestions::confirmDiscard(int selectedCount) {
    // The empty braces fill the place where confirmSkipped passes its inputs: this question has
    // nothing to list.
    return askMixedBatchQuestion(m_context, {QStringLiteral("mixed-batch-discard-confirmation"),
                                             appText(QStringLiteral("mixedBatch.discardTitle")),
                                             mixedBatchText(QStringLiteral("mixedBatch.discardBody"),
                                                            {{QStringLiteral("count"), selectedCount}}),
                                             {},
                                             appText(QStringLiteral("mixedBatch.keepEditing")),
                                             QStringLiteral("mixed-batch-discard-cancel"),
                                             appText(QStringLiteral("mixedBatch.discard")),
                                             QStringLiteral("mixed-batch-discard-confirm")});
}

// The body names the application, which is the one use of m_appName.
QCoro::Task<bool> AlertMixedBatchQuestions::confirmCustomDestination() {
    return askMixedBatchQuestion(m_context, {QStringLiteral("mixed-batch-external-folder"),
                                             appText(QStringLiteral("mixedBatch.useExternalFolderTitle")),
                                             appText(QStringLiteral("mixedBatch.externalFolderBody"),
                                                     {{QStringLiteral("appName"), m_appName}}),
                                             {},
                                             appText(QStringLiteral("common.cancel")),
                                             QStringLiteral("mixed-batch-external-folder-cancel"),
                                             appText(QStringLiteral("mixedBatch.useComputerFolder")),
                                             QStringLiteral("mixed-batch-external-folder-confirm")});
}

// The title arrives as finished text, whereas the other questions look theirs up by key.
QCoro::Task<std::optional<QString>> AlertMixedBatchQuestions::askName(QString title, QString current) {
    return askMixedBatchName(m_context, std::move(title), std::move(current));
}

} // namespace korvel
