#include "features/home/presentation/home_mixed_batch_import.h"

#include "core/config/brand_config.h"
#include "core/utils/required_port.h"
#include "features/command_bar/presentation/advanced_defaults_model.h"
#include "features/command_bar/presentation/preset_edit_service.h"
#include "features/executions/domain/launch_at_login_notice.h"
#include "features/home/presentation/home_header_library_binding.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/library/domain/library_repository.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/url_intake/domain/batch_draft_routing_service.h"
#include "features/url_intake/domain/batch_import_service.h"
#include "features/url_intake/domain/intake_texts.h"
#include "features/url_intake/domain/mixed_batch_library.h"
#include "features/url_intake/domain/url_classifier_service.h"
#include "features/url_intake/presentation/batch_draft_session_controller_impl.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/library/domain/home_library_services.h"
#include "features/url_intake/presentation/youtube_batch_preview.h"

#include <stdexcept>

namespace korvel {

namespace {

using WeakHomeController = std::weak_ptr<HomeDownloadController>;

std::shared_ptr<HomeLibraryServices> mixedBatchLibrary(const WeakHomeController& controller)
{
    const auto owner = controller.lock();
    return owner ? owner->road().library() : nullptr;
}

QCoro::Task<std::shared_ptr<BatchDraftSessionController>> createMixedBatchDraft(WeakHomeController controller)
{
    const auto owner = controller.lock();
    if (!owner)
        throw std::runtime_error("Source analysis is not available");
    auto reading = owner->sourceProbes().factory();
    const std::shared_ptr<SourceProbeCoordinatorFactory> factory = co_await std::move(reading);
    if (!factory)
        throw std::runtime_error("Source analysis is not available");
    static constexpr UrlClassifierService classifier;
    BatchDraftRoutingService routing([](const QString& text) { return classifier.classifySource(text); });
    YouTubeBatchPreview::FetchPreview fetch = [controller](QString url) -> QCoro::Task<std::optional<VideoPreview>> {
        const auto home = controller.lock();
        if (!home)
            co_return std::nullopt;
        auto fetching = home->road().preview(std::move(url));
        co_return co_await std::move(fetching);
    };
    const auto preview = std::make_shared<const YouTubeBatchPreview>(std::move(fetch));
    co_return BatchDraftSessionControllerImpl::create(
        std::move(routing), factory, [preview](BatchDraftEntry entry) { return preview->prepare(std::move(entry)); });
}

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
    const std::shared_ptr<HomeLibraryServices> library = mixedBatchLibrary(controller);
    if (!library || !library->repository())
        throw std::logic_error("No Library Root is available");
    const QString root = library->libraryRoot();
    const std::optional<QString> collectionId = library->defaultCollectionId();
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
        QVariantMap args;
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
            args.insert(it.key(), it.value());
        return mixedBatchText(key, args);
    }
};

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

std::function<void(const QString&)> mixedBatchToast(std::weak_ptr<HomeScreenPrompter> prompter, AppSnackBar::Kind kind)
{
    return [prompter, kind](const QString& message) {
        if (const auto owner = prompter.lock(); owner && owner->snackBar())
            owner->snackBar()->show(kind, message);
    };
}

} // namespace

MixedBatchAcceptance::Ports HomeMixedBatchImport::acceptancePorts(const Deps& deps)
{
    requireMixedBatchPorts(deps);
    MixedBatchAcceptance::Ports p{.owner = deps.owner};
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

MixedBatchImportDialogModel::Deps HomeMixedBatchImport::dialogDeps(const Stores& stores, QPointer<QObject> view,
                                                                   const Deps& deps)
{
    requireMixedBatchPorts(deps);
    const WeakHomeController controller = deps.controller;
    const std::shared_ptr<ActivePresetController> presets = stores.presets();
    const std::shared_ptr<SettingsNotifier> settings = stores.settings();
    const PresetEditService::SaveFolderChooser chooser = PresetEditService::folderChooser(stores.files());
    const auto pickFolder = [chooser, view](std::optional<QString> start) { return chooser(std::move(start), view); };

    MixedBatchImportDialogModel::Deps d;
    d.createDraft = [controller] { return createMixedBatchDraft(controller); };
    d.parseUrls = [](const QString& text) { return BatchImportService::parseUrls(text); };
    d.libraryDestination = [controller] { return mixedBatchLibraryDestination(controller); };
    const auto acceptance = std::make_shared<const MixedBatchAcceptance>(acceptancePorts(deps));
    d.onAccept = [acceptance](MixedBatchDownloadSubmission submission) {
        return acceptance->acceptMixedBatchDraft(std::move(submission));
    };
    d.onDraftTextChanged = [draft = deps.draft](const QString& text) { draft->keep(text); };
    d.showError = mixedBatchToast(deps.prompter, AppSnackBar::Error);
    d.chooseLibraryDestination = [destination = stores.destination, library = stores.library, controller,
                                  view](bool hasComputerFolder) {
        const std::optional<QString> current = destination()->collectionId();
        return chooseLibraryDestination(
            library, [controller](QPointer<QObject>) { return confirmMixedBatchLibraryRoot(controller); }, view,
            hasComputerFolder, current);
    };
    d.pickFolder = pickFolder;
    d.commitDefaultCollection = [destination = stores.destination](std::optional<QString> collectionId) {
        return destination()->commit(std::move(collectionId));
    };
    d.defaultDestinationLabel = [destination = stores.destination] { return destination()->label(); };
    d.editAdvancedOptions = [view, presets, settings, pickFolder](FormatPresetExtended preset) {
        return AdvancedDefaultsModel::show(view, presets, settings, true, pickFolder, std::move(preset));
    };
    if (const auto home = controller.lock())
        d.tiktokProfile = home->road().ports().settings->tiktokDownloadProfile().value_or(TikTokDownloadOptions{});
    d.appName = BrandConfig::current().displayName();
    return d;
}

QCoro::Task<> HomeMixedBatchImport::show(Stores stores, QPointer<QObject> view, Deps deps, QString initialText)
{
    const FormatPresetExtended preset = stores.presets()->state().currentConfig;
    auto showing = showMixedBatchImportDialog(view, dialogDeps(stores, view, deps), std::move(initialText), preset);
    co_await std::move(showing);
}

} // namespace korvel
