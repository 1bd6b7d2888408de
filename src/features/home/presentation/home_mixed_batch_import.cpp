/*
 * Joins the mixed batch import dialog to the home screen by building small adapters around the
 * home controller, the prompter and the stores. show() takes the active preset, has dialogPorts()
 * assemble the dialog's ports and awaits the dialog. dialogPorts() starts from acceptancePorts(),
 * which checks the required deps, so the dialog and its Start share one library adapter. The
 * library and draft adapters hold the controller weakly and lock it anew at each call, so an open
 * dialog does not keep the controller alive through them. A controller that is gone shows up as an
 * unconfirmed root or as an exception from the task.
 */
#include "features/home/presentation/home_mixed_batch_import.h"

#include "core/config/brand_config.h"
#include "core/utils/required_port.h"
#include "features/command_bar/presentation/advanced_defaults_model.h"
#include "features/command_bar/presentation/alert_mixed_batch_questions.h"
#include "features/command_bar/presentation/batch_download_options_model.h"
#include "features/command_bar/presentation/mixed_batch_destinations.h"
#include "features/command_bar/presentation/mixed_batch_draft_source.h"
#include "features/command_bar/presentation/mixed_batch_preset_editor.h"
#include "features/command_bar/presentation/mixed_batch_start.h"
#include "features/command_bar/presentation/preset_edit_desktop_ports.h"
#include "features/executions/domain/launch_at_login_notice.h"
#include "features/home/presentation/home_header_library_binding.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/library/domain/library_repository.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/url_intake/domain/batch_draft_routing_service.h"
#include "features/download_submission/domain/intake_texts.h"
#include "features/url_intake/domain/mixed_batch_library.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "features/url_intake/presentation/batch_draft_session_controller_impl.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/library/domain/home_library_services.h"
#include "features/url_intake/presentation/youtube_batch_preview.h"

#include <stdexcept>

namespace korvel {

namespace {

using WeakHomeController = std::weak_ptr<HomeDownloadController>;

// Null both when the controller is gone and when its road has no library, so callers need a single
// check. The lock lasts only for this call; what is returned is the library's own shared pointer,
// which stays usable even if the controller goes away afterwards.
std::shared_ptr<HomeLibraryServices> mixedBatchLibrary(const WeakHomeController& controller)
{
    const auto owner = controller.lock();
    return owner ? owner->road().library() : nullptr;
}

// Builds a draft session in three steps: await the probe factory, set up the routing by URL
// classification, and wrap the road's preview for the entries. A missing controller and a null
// factory end in the same exception, which reaches whoever awaits the task.
QCoro::Task<std::shared_ptr<BatchDraftSessionController>> createMixedBatchDraft(WeakHomeController controller)
{
    // Being a local of the coroutine, this strong reference keeps the controller alive across the
    // await of the factory below.
    const auto owner = controller.lock();
    if (!owner)
        throw std::runtime_error("Source analysis is not available");
    auto reading = owner->sourceProbes().factory();
    const std::shared_ptr<SourceProbeCoordinatorFactory> factory = co_await std::move(reading);
    if (!factory)
        throw std::runtime_error("Source analysis is not available");
    // Static, so the routing lambda can use it without a capture and still call it after this
    // coroutine has ended, when the session owns the routing.
    static constexpr UrlClassifierService classifier;
    BatchDraftRoutingService routing([](const QString& text) { return classifier.classifySource(text); });
    // The fetch outlives this coroutine, so it captures the weak pointer and not `owner`; a strong
    // one would tie the controller's life to the draft.
    YouTubeBatchPreview::FetchPreview fetch = [controller](QString url) -> QCoro::Task<std::optional<VideoPreview>> {
        // Locked into a local before the await. A coroutine lambda reads its captures through the
        // closure, while `home` lives in the coroutine's own frame and remains valid once it is
        // suspended. With the controller gone there is simply no preview.
        const auto home = controller.lock();
        if (!home)
            co_return std::nullopt;
        auto fetching = home->road().preview(std::move(url));
        co_return co_await std::move(fetching);
    };
    // Shared, because the prepare callback handed to the session is copyable and needs the preview
    // for as long as the session may call it.
    const auto preview = std::make_shared<const YouTubeBatchPreview>(std::move(fetch));
    co_return BatchDraftSessionControllerImpl::create(
        std::move(routing), factory, [preview](BatchDraftEntry entry) { return preview->prepare(std::move(entry)); });
}

// A missing library answers the same as a root the user did not confirm, so callers see false and
// not an exception.
QCoro::Task<bool> confirmMixedBatchLibraryRoot(WeakHomeController controller)
{
    const std::shared_ptr<HomeLibraryServices> library = mixedBatchLibrary(controller);
    if (!library)
        co_return false;
    auto confirming = library->ensureRootConfirmed();
    co_return co_await std::move(confirming);
}

// The Library Root, or the folder of the default download collection under it.
QCoro::Task<QString> mixedBatchLibraryDestination(WeakHomeController controller)
{
    // Unlike the confirmation above, a missing library throws here, since there is no path to
    // answer with. The repository is demanded even when no default collection is set and only the
    // root would be returned.
    const std::shared_ptr<HomeLibraryServices> library = mixedBatchLibrary(controller);
    if (!library || !library->repository())
        throw std::logic_error("No Library Root is available");
    const QString root = library->libraryRoot();
    const std::optional<QString> collectionId = library->defaultCollectionId();
    // Without a default collection the root itself is the destination: root "/media" and no id
    // gives "/media". With an id the repository works out the path, and a failed lookup leaves the
    // task as an exception through dataOrThrow().
    if (!collectionId)
        co_return root;
    auto resolving = library->repository()->resolveCollectionPath(collectionId, root);
    const Result<QString> path = co_await std::move(resolving);
    co_return path.dataOrThrow();
}

// The library of the home flows' road, while the controller lives.
class ControllerMixedBatchLibrary final : public MixedBatchLibrary {
public:
    explicit ControllerMixedBatchLibrary(WeakHomeController controller) : m_controller(std::move(controller)) {}

    QCoro::Task<bool> ensureRootConfirmed() override { return confirmMixedBatchLibraryRoot(m_controller); }
    QCoro::Task<QString> destination() override { return mixedBatchLibraryDestination(m_controller); }

private:
    WeakHomeController m_controller;
};

// The dialog's own wording, whose counted texts take their plural form.
class MixedBatchTexts final : public IntakeTexts {
public:
    QString translate(const QString& key) const override { return mixedBatchText(key); }
    QString format(const QString& key, const QMap<QString, QString>& arguments) const override
    {
        // The values go in as strings, so a count arrives at mixedBatchText as the text "3" and
        // not as a number.
        QVariantMap args;
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
            args.insert(it.key(), it.value());
        return mixedBatchText(key, args);
    }
};

// The draft of a mixed batch over the home intake's source probes.
class ControllerMixedBatchDraftSource final : public MixedBatchDraftSource {
public:
    explicit ControllerMixedBatchDraftSource(WeakHomeController controller) : m_controller(std::move(controller)) {}

    QCoro::Task<std::shared_ptr<BatchDraftSessionController>> createDraft() override
    {
        // The draft is built afresh at each call; nothing of an earlier one is kept here.
        return createMixedBatchDraft(m_controller);
    }

private:
    WeakHomeController m_controller;
};

// A started mixed batch goes to the batch flow's acceptance.
class AcceptanceMixedBatchStart final : public MixedBatchStart {
public:
    explicit AcceptanceMixedBatchStart(MixedBatchAcceptance::Ports ports) : m_acceptance(std::move(ports)) {}

    QCoro::Task<MixedBatchAcceptanceResult> accept(MixedBatchDownloadSubmission submission) override
    {
        return m_acceptance.acceptMixedBatchDraft(std::move(submission));
    }

private:
    MixedBatchAcceptance m_acceptance;
};

// The library destination popover, the application's folder dialog and the
// default download collection as they stand when asked.
class HomeMixedBatchDestinations final : public MixedBatchDestinations {
public:
    // Two things called library meet here: `stores.library` is the set of sources the popover
    // lists from, while the `library` argument becomes m_root, used to confirm the root. The file
    // picker is resolved once, now, whereas m_destination is kept as a CurrentValue and resolved
    // at each use.
    HomeMixedBatchDestinations(const HomeMixedBatchImport::Stores& stores, std::shared_ptr<MixedBatchLibrary> library,
                               QPointer<QObject> view)
        : m_destination(stores.destination), m_library(stores.library), m_root(std::move(library)),
          m_chooser(std::make_shared<DialogPresetFolderChooser>(stores.files())), m_view(std::move(view))
    {
    }

    QCoro::Task<std::optional<LibraryDestinationChoice>> choose(bool hasComputerFolder) override
    {
        const std::optional<QString> current = m_destination()->collectionId();
        // Captures its own copy of m_root and not `this`, so the popover can hold the callback
        // independently of this object. The view it is handed goes unused, because confirming goes
        // through the library adapter.
        auto confirm = [root = m_root](QPointer<QObject>) { return root->ensureRootConfirmed(); };
        return chooseLibraryDestination(m_library, std::move(confirm), m_view, hasComputerFolder, current);
    }
    QCoro::Task<std::optional<QString>> pickFolder(std::optional<QString> startFolder) override
    {
        return m_chooser->chooseFolder(std::move(startFolder), m_view);
    }
    QCoro::Task<> commitDefaultCollection(std::optional<QString> collectionId) override
    {
        return m_destination()->commit(std::move(collectionId));
    }
    QString defaultLabel() const override { return m_destination()->label(); }

private:
    CurrentValue<DownloadCollectionDestinationNotifier> m_destination;
    LibraryDestinationSources m_library;
    std::shared_ptr<MixedBatchLibrary> m_root;
    std::shared_ptr<PresetFolderChooser> m_chooser;
    QPointer<QObject> m_view;
};

// A source entry's picker is the home screen's source picker in batch draft
// mode, with the remembered TikTok profile.
class PrompterMixedBatchSourcePicker final : public MixedBatchSourcePicker {
public:
    // The profile is stored by value, so each picker opened from this dialog starts with the
    // options read when the dialog's ports were built.
    PrompterMixedBatchSourcePicker(std::shared_ptr<HomeScreenPrompter> prompter, TikTokDownloadOptions profile)
        : m_prompter(std::move(prompter)), m_profile(std::move(profile))
    {
    }

    QCoro::Task<> open(SourceBrowseDownloadSubmission initial, Accept accept) override
    {
        return m_prompter->showBatchDraftSourcePicker(std::move(initial), m_profile, std::move(accept));
    }

private:
    std::shared_ptr<HomeScreenPrompter> m_prompter;
    TikTokDownloadOptions m_profile;
};

// The batch download options dialog and the advanced download defaults over
// the view, the latter with the presets and settings in place when the
// dialog opened.
class HomeMixedBatchPresetEditor final : public MixedBatchPresetEditor {
public:
    HomeMixedBatchPresetEditor(const HomeMixedBatchImport::Stores& stores, QPointer<QObject> view)
        : m_presets(stores.presets()), m_settings(stores.settings()),
          m_chooser(std::make_shared<DialogPresetFolderChooser>(stores.files())), m_view(std::move(view))
    {
    }

    QCoro::Task<std::optional<FormatPresetExtended>> editOptions(FormatPresetExtended preset) override
    {
        return showBatchDownloadOptions(m_view, std::move(preset));
    }
    QCoro::Task<std::optional<FormatPresetExtended>> editAdvancedOptions(FormatPresetExtended preset) override
    {
        // Copies of the chooser and the view are captured in place of `this`, so the callback
        // stays valid for as long as the defaults dialog keeps it.
        auto pickFolder = [chooser = m_chooser, view = m_view](std::optional<QString> start) {
            return chooser->chooseFolder(std::move(start), view);
        };
        return AdvancedDefaultsModel::show(m_view, m_presets, m_settings, true, std::move(pickFolder),
                                           std::move(preset));
    }

private:
    std::shared_ptr<ActivePresetController> m_presets;
    std::shared_ptr<SettingsNotifier> m_settings;
    std::shared_ptr<PresetFolderChooser> m_chooser;
    QPointer<QObject> m_view;
};

// Checks run in this order and the first unset port throws, so one exception names one port. The
// controller is not among them: the adapters and dialogPorts() handle a null one themselves. Give
// a new mandatory dep a line here, or its absence surfaces only when it is used.
void requireMixedBatchPorts(const HomeMixedBatchImport::Deps& deps)
{
    const char* owner = "HomeMixedBatchImport";
    requiredPort(deps.draft, owner, "BatchImportDraft");
    requiredPort(deps.store, owner, "MixedBatchStore");
    requiredPort(deps.launchAtLogin, owner, "LaunchAtLoginNotice");
    requiredPort(deps.field, owner, "UrlFieldText");
    requiredPort(deps.notices, owner, "StartNotices");
    requiredPort(deps.prompter, owner, "HomeScreenPrompter");
}

} // namespace

MixedBatchAcceptance::Ports HomeMixedBatchImport::acceptancePorts(const Deps& deps)
{
    // Comes first, so nothing below is built around a null port. The draft is required too,
    // although only dialogPorts() uses it.
    requireMixedBatchPorts(deps);
    MixedBatchAcceptance::Ports p{.owner = deps.owner};
    // The brand decides whether a library root is needed at all.
    p.requiresLibraryRoot = BrandConfig::current().offersLibraryDestinations();
    p.library = std::make_shared<ControllerMixedBatchLibrary>(deps.controller);
    p.store = deps.store;
    p.launchAtLogin = deps.launchAtLogin;
    p.field = deps.field;
    p.notices = deps.notices;
    p.prompter = deps.prompter;
    p.texts = std::make_shared<MixedBatchTexts>();
    p.appName = BrandConfig::current().displayName();
    return p;
}

MixedBatchImportDialogModel::Ports HomeMixedBatchImport::dialogPorts(const Stores& stores, QPointer<QObject> view,
                                                                     const Deps& deps)
{
    // Called before anything else is read, so an unset port throws before the controller is
    // touched. Its library and app name are reused below, which keeps the dialog and the
    // acceptance on the same adapter instance.
    const MixedBatchAcceptance::Ports acceptance = acceptancePorts(deps);
    TikTokDownloadOptions profile;
    // Falls back to default options in two cases: there is no controller, or its settings remember
    // no profile.
    if (deps.controller)
        profile = deps.controller->road().ports().settings->tiktokDownloadProfile().value_or(TikTokDownloadOptions{});
    MixedBatchImportDialogModel::Ports p;
    p.drafts = std::make_shared<ControllerMixedBatchDraftSource>(deps.controller);
    p.library = acceptance.library;
    p.start = std::make_shared<AcceptanceMixedBatchStart>(acceptance);
    p.text = deps.draft;
    p.notices = deps.notices;
    p.questions = std::make_shared<AlertMixedBatchQuestions>(view, acceptance.appName);
    p.destinations = std::make_shared<HomeMixedBatchDestinations>(stores, acceptance.library, view);
    // Takes a copy of the profile, so it has to stay ahead of the move into p.tiktokProfile; the
    // other way round the picker would receive a moved-from value.
    p.picker = std::make_shared<PrompterMixedBatchSourcePicker>(deps.prompter, profile);
    p.presetEditor = std::make_shared<HomeMixedBatchPresetEditor>(stores, view);
    p.tiktokProfile = std::move(profile);
    p.appName = acceptance.appName;
    return p;
}

// The arguments are taken by value so that they live in the coroutine's frame until the dialog
// closes, whatever the caller does with its own. An unset port throws inside the coroutine and so
// reaches the caller when the task is awaited.
QCoro::Task<> HomeMixedBatchImport::show(Stores stores, QPointer<QObject> view, Deps deps, QString initialText)
{
    // A copy taken at opening: a later change of the active preset does not alter what the dialog
    // was given.
    const FormatPresetExtended preset = stores.presets()->state().currentConfig;
    auto showing = showMixedBatchImportDialog(view, dialogPorts(stores, view, deps), std::move(initialText), preset);
    co_await std::move(showing);
}

} // namespace korvel
