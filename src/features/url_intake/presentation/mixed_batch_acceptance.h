#pragma once

#include "core/utils/async/lifetime.h"
#include "features/executions/domain/batch_draft.h"
#include "features/url_intake/domain/mixed_batch_submission.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

class IntakePrompter;
class IntakeTexts;
class LaunchAtLoginNotice;
class MixedBatchLibrary;
class MixedBatchStore;
class StartNotices;
class UrlFieldText;

// The batch flow's side of a mixed batch Start: the Library Root confirmed
// where the batch needs it, the destination settled, every execution given
// its ids, and all executions accepted at once. A refusal or failure leaves
// the dialog's draft as it was.
class MixedBatchAcceptance final {
public:
    struct Ports {
        // The home screen: nothing is shown once it is gone.
        Lifetime owner;
        // The brand's switch: every preset files into the Library Root.
        bool requiresLibraryRoot = false;
        std::shared_ptr<MixedBatchLibrary> library;
        std::shared_ptr<MixedBatchStore> store;
        // Whether the app starts at login, and the settings that hold it.
        std::shared_ptr<LaunchAtLoginNotice> launchAtLogin;
        // The URL field, emptied once the batch is stored.
        std::shared_ptr<UrlFieldText> field;
        // The refusals and the summary of what was added.
        std::shared_ptr<StartNotices> notices;
        // The live watch's prompt, a toast with an action.
        std::shared_ptr<IntakePrompter> prompter;
        std::shared_ptr<IntakeTexts> texts;
        QString appName;
    };

    // Throws std::invalid_argument naming a port `ports` leaves unset.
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
