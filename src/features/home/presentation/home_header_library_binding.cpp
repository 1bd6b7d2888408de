#include "features/home/presentation/home_header_library_binding.h"

#include "core/config/brand_config.h"
#include "core/utils/required_port.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "features/command_bar/presentation/library_destination_dialog_model.h"
#include "features/library/domain/library_repository.h"
#include "features/library/presentation/download_collection_destination_notifier.h"

namespace korvel {

QCoro::Task<std::optional<LibraryDestinationChoice>>
chooseLibraryDestination(LibraryDestinationSources library, std::function<QCoro::Task<bool>(QPointer<QObject>)> confirm,
                         QPointer<QObject> view, bool hasOwnFolder, std::optional<QString> collectionId,
                         std::optional<QRectF> anchor)
{
    LibraryDestinationDialogDeps dialog;
    dialog.ensureRootConfirmed = [confirm, view] { return confirm(view); };
    const std::shared_ptr<LibraryRepository> repository = library.repository();
    dialog.collections = [repository] { return repository->getCollections(); };
    dialog.rootLabel = DownloadCollectionDestinationNotifier::rootLabel(*library.root());
    return showLibraryDestinationDialog(std::move(view), std::move(dialog), hasOwnFolder, std::move(collectionId),
                                        true, anchor);
}

std::unique_ptr<HomeHeaderLibraryBinding> HomeHeaderLibraryBinding::bind(const BrandConfig& brand,
                                                                         CurrentValue<DownloadCollectionDestinationNotifier> destination,
                                                                         LibraryDestinationSources sources,
                                                                         AutomationRowModel& row,
                                                                         std::shared_ptr<HeaderLibraryPrompts> prompts)
{
    requiredPort(prompts, "HomeHeaderLibraryBinding", "HeaderLibraryPrompts");
    if (!brand.offersLibraryDestinations())
        return nullptr;
    HeaderLibraryDestination library;
    library.collectionId = [destination] { return destination()->collectionId(); };
    library.label = [destination] { return destination()->label(); };
    library.commit = [destination](std::optional<QString> collectionId) {
        return destination()->commit(std::move(collectionId));
    };
    library.choose = [sources = std::move(sources), prompts](
                         QPointer<QObject> view, bool hasOwnFolder, std::optional<QString> collectionId,
                         std::optional<QRectF> anchor) {
        return chooseLibraryDestination(
            sources, [prompts](QPointer<QObject> asking) { return prompts->ensureRootConfirmed(std::move(asking)); },
            std::move(view), hasOwnFolder, std::move(collectionId), anchor);
    };
    library.showError = [prompts](const QString& message) { prompts->showError(message); };
    row.setLibraryDestination(std::move(library));
    return std::unique_ptr<HomeHeaderLibraryBinding>(new HomeHeaderLibraryBinding(destination, row));
}

HomeHeaderLibraryBinding::HomeHeaderLibraryBinding(CurrentValue<DownloadCollectionDestinationNotifier> destination,
                                                   AutomationRowModel& row)
    : m_destination(destination), m_row(&row)
{
    m_listener = m_destination.listen([this] {
        // Read the new destination after the old one has gone, never inside its drop.
        QMetaObject::invokeMethod(this, &HomeHeaderLibraryBinding::follow, Qt::QueuedConnection);
    });
    follow();
}

HomeHeaderLibraryBinding::~HomeHeaderLibraryBinding()
{
    m_destination.unlisten(m_listener);
}

void HomeHeaderLibraryBinding::follow()
{
    disconnect(m_labelChanges);
    if (!m_row)
        return;
    const std::shared_ptr<DownloadCollectionDestinationNotifier> destination = m_destination();
    m_labelChanges = connect(destination.get(), &DownloadCollectionDestinationNotifier::changed, m_row.get(),
                             &AutomationRowModel::libraryDestinationChanged);
    m_row->libraryDestinationChanged();
}

} // namespace korvel
