#pragma once

#include "core/providers/current_value.h"
#include "features/command_bar/presentation/mixed_batch_import_dialog_model.h"
#include "features/home/presentation/home_header_library_binding.h"
#include "features/url_intake/presentation/mixed_batch_acceptance.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class ActivePresetController;
class AppFilePicker;
class DownloadCollectionDestinationNotifier;
class HomeDownloadController;
class HomeScreenPrompter;
class SettingsNotifier;

// The home screen's mixed batch import (the brand's batch import when it
// takes links and sources together): the dialog over a draft that probes
// through the source adapters, and its Start accepted as durable source
// executions through the batch flow.
class HomeMixedBatchImport final {
public:
    using AcceptDurableSourceBatch =
        std::function<QCoro::Task<QList<SourceExecutionAcceptanceResult>>(BatchAcceptancePlan plan)>;

    struct Deps {
        // The home screen the import is for.
        Lifetime owner;
        std::shared_ptr<HomeDownloadController> controller;
        std::shared_ptr<HomeScreenPrompter> prompter;
        // Every edit of the dialog's link field.
        std::function<void(const QString& text)> keepDraftText;
        // The durable store's acceptance of a whole plan in one transaction;
        // unset, every Start fails and the dialog keeps its draft.
        AcceptDurableSourceBatch acceptDurableSourceBatch;
        // Whether the app starts at login, read fresh; none counts as off.
        std::function<QCoro::Task<bool>()> launchAtLoginEnabled;
        std::function<void()> openStartupSettings;
    };

    // The presets, settings, file picker and library as they are when the
    // dialog opens or asks.
    struct Stores {
        CurrentValue<ActivePresetController> presets;
        CurrentValue<SettingsNotifier> settings;
        CurrentValue<AppFilePicker> files;
        CurrentValue<DownloadCollectionDestinationNotifier> destination;
        LibraryDestinationSources library;

        static Stores of(ProviderContainer& container);
    };

    static MixedBatchAcceptance::Ports acceptancePorts(const Deps& deps);
    static MixedBatchImportDialogModel::Deps dialogDeps(const Stores& stores, QPointer<QObject> view, const Deps& deps);
    // Shows the dialog over `view` until it closes.
    static QCoro::Task<> show(Stores stores, QPointer<QObject> view, Deps deps, QString initialText);
};

} // namespace korvel
