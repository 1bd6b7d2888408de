#pragma once

#include "core/utils/async/lifetime.h"
#include "features/executions/domain/batch_draft.h"
#include "features/url_intake/domain/mixed_batch_submission.h"

#include <QCoroTask>
#include <functional>

namespace korvel {

// The batch flow's side of a mixed batch Start: the Library Root confirmed
// where the batch needs it, the destination settled, every execution given
// its ids, and all executions accepted at once. A refusal or failure leaves
// the dialog's draft as it was.
class MixedBatchAcceptance final {
public:
    struct Ports {
        // The home screen: nothing is shown once it is gone.
        Lifetime owner;
        std::function<bool(const QString& presetJson)> presetNeedsLibraryRoot;
        std::function<QCoro::Task<bool>()> ensureLibraryRootConfirmed;
        // The Library Root, or the folder of the default download collection.
        std::function<QCoro::Task<QString>()> libraryDestination;
        std::function<QCoro::Task<QList<SourceExecutionAcceptanceResult>>(BatchAcceptancePlan plan)>
            acceptDurableSourceBatch;
        std::function<QCoro::Task<>()> refreshAutoLaunch;
        std::function<bool()> launchAtLoginEnabled;
        std::function<void()> clearUrlField;
        std::function<void(const QString& message)> showError;
        std::function<void(const QString& message)> showSuccess;
        std::function<void(const QString& message, const QString& actionLabel, std::function<void()> action)>
            showPrompt;
        // The settings screen on its general section.
        std::function<void()> openStartupSettings;
        std::function<QString()> newUuid;
        std::function<QString(const QString& key, const QVariantMap& args)> tr;
        QString appName;
    };

    explicit MixedBatchAcceptance(Ports ports);

    QCoro::Task<MixedBatchAcceptanceResult> acceptMixedBatchDraft(MixedBatchDownloadSubmission submission) const;

private:
    Ports m_ports;
};

namespace MixedBatchAcceptanceRules {

struct LibraryRootNeeds {
    bool libraryFolderRequested = false;
    bool presetNeedsLibraryRoot = false;
};
// What the startable entries ask of the Library Root.
LibraryRootNeeds libraryRootNeeds(const BatchDraftSessionSnapshot& snapshot, const QString& submissionPresetJson,
                                  const std::function<bool(const QString& presetJson)>& presetNeedsLibraryRoot);

// The keys that get an execution: the manual batch for direct media (also a
// source standing for its one item), then each source with a picked selection.
QStringList executionKeys(const BatchDraftSessionSnapshot& snapshot);

} // namespace MixedBatchAcceptanceRules
} // namespace korvel
