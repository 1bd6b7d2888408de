#pragma once

#include "core/providers/current_value.h"
#include "features/command_bar/presentation/batch_import_draft.h"
#include "features/command_bar/presentation/mixed_batch_import_dialog_model.h"
#include "features/executions/domain/mixed_batch_store.h"
#include "features/home/presentation/home_header_library_binding.h"
#include "features/url_intake/presentation/mixed_batch_acceptance.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>

namespace korvel {

class ActivePresetController;
class AppFilePicker;
class DownloadCollectionDestinationNotifier;
class HomeDownloadController;
class HomeScreenPrompter;
class LaunchAtLoginNotice;
class SettingsNotifier;
class StartNotices;
class UrlFieldText;

// The home screen's mixed batch import (the brand's batch import when it
// takes links and sources together): the dialog over a draft that probes
// through the source adapters, and its Start accepted as durable source
// executions through the batch flow.
class HomeMixedBatchImport final {
public:
    struct Deps {
        // The home screen the import is for.
        Lifetime owner;
        std::shared_ptr<HomeDownloadController> controller;
        std::shared_ptr<HomeScreenPrompter> prompter;
        std::shared_ptr<BatchImportDraft> draft;
        std::shared_ptr<MixedBatchStore> store;
        // Whether the app starts at login (read fresh), and its settings.
        std::shared_ptr<LaunchAtLoginNotice> launchAtLogin;
        // The URL field and the road's notices the Start tells its outcome through.
        std::shared_ptr<UrlFieldText> field;
        std::shared_ptr<StartNotices> notices;
    };

    // The presets, settings, file picker and library as they are when the
    // dialog opens or asks.
    struct Stores {
        CurrentValue<ActivePresetController> presets;
        CurrentValue<SettingsNotifier> settings;
        CurrentValue<AppFilePicker> files;
        CurrentValue<DownloadCollectionDestinationNotifier> destination;
        LibraryDestinationSources library;

        // The home wiring fills them from the container.
        static Stores of(ProviderContainer& container);
    };

    // Both throw std::invalid_argument naming a port the deps leave unset.
    static MixedBatchAcceptance::Ports acceptancePorts(const Deps& deps);
    static MixedBatchImportDialogModel::Ports dialogPorts(const Stores& stores, QPointer<QObject> view,
                                                          const Deps& deps);
    // Shows the dialog over `view` until it closes.
    static QCoro::Task<> show(Stores stores, QPointer<QObject> view, Deps deps, QString initialText);
};

} // namespace korvel
