/*
 * Ties the header's location control to the media library. bind() hands the row two adapters, one
 * that reads and stores the default collection and one that opens the popover and shows errors,
 * and the row works with these directly. The binding itself only relays changes: follow() connects
 * the destination notifier in place to the row, and runs again whenever that notifier is replaced.
 * The adapters resolve the notifier and the root through CurrentValue when they are asked, so a
 * replacement needs no new adapters.
 */
#include "features/home/presentation/home_header_library_binding.h"

#include "core/config/brand_config.h"
#include "core/utils/required_port.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "features/command_bar/presentation/library_destination_dialog_model.h"
#include "features/library/domain/library_repository.h"
#include "features/library/presentation/download_collection_destination_notifier.h"

namespace korvel {

namespace {

// The media library as the popover lists it, the root confirmed through `confirm`.
class HeaderLibraryListing final : public LibraryDestinationListing {
public:
    // The repository is resolved once, for as long as this listing lives; the root is resolved at
    // each read.
    HeaderLibraryListing(const LibraryDestinationSources& library,
                         std::function<QCoro::Task<bool>(QPointer<QObject>)> confirm, QPointer<QObject> view)
        : m_repository(library.repository()),
          m_root(library.root),
          m_confirm(std::move(confirm)), m_view(std::move(view))
    {
    }

    QCoro::Task<bool> ensureRootConfirmed() override { return m_confirm(m_view); }
    QCoro::Task<Result<QList<LibraryCollection>>> collections() override { return m_repository->getCollections(); }
    // Read when the popover opens, after a confirmation that may have moved it.
    QString rootPath() const override { return *m_root(); }
    QCoro::Task<Result<LibraryCollection>> createCollection(QString name, std::optional<QString> parentId) override
    {
        // The root is read again here, so a collection made after the root has moved goes under
        // the new one.
        return m_repository->createCollection(rootPath(), std::move(name), std::move(parentId));
    }

private:
    std::shared_ptr<LibraryRepository> m_repository;
    CurrentValue<QString> m_root;
    std::function<QCoro::Task<bool>(QPointer<QObject>)> m_confirm;
    QPointer<QObject> m_view;
};

// The default collection as the library's destination notifier in place now holds it.
class CollectionHeaderDestination final : public HeaderLibraryDestination {
public:
    // Keeps the CurrentValue, not the notifier: each call resolves it afresh, so the row can hold
    // this object while the notifier is replaced.
    explicit CollectionHeaderDestination(CurrentValue<DownloadCollectionDestinationNotifier> destination)
        : m_destination(destination)
    {
    }

    std::optional<QString> collectionId() const override { return m_destination()->collectionId(); }
    QString label() const override { return m_destination()->label(); }
    QCoro::Task<> commit(std::optional<QString> collectionId) override
    {
        return m_destination()->commit(std::move(collectionId));
    }

private:
    CurrentValue<DownloadCollectionDestinationNotifier> m_destination;
};

// The popover over the library, and the errors, through the header's prompts.
class PromptedHeaderLibraryDialogs final : public HeaderLibraryDialogs {
public:
    PromptedHeaderLibraryDialogs(LibraryDestinationSources sources, std::shared_ptr<HeaderLibraryPrompts> prompts)
        : m_sources(std::move(sources)), m_prompts(std::move(prompts))
    {
    }

    QCoro::Task<std::optional<LibraryDestinationChoice>> choose(QPointer<QObject> view, bool hasOwnFolder,
                                                                 std::optional<QString> collectionId,
                                                                 std::optional<QRectF> anchor) override
    {
        // The lambda takes its own share of the prompts rather than `this`, so the confirmation
        // does not depend on this object while the popover is open.
        const std::shared_ptr<HeaderLibraryPrompts> prompts = m_prompts;
        return chooseLibraryDestination(
            m_sources, [prompts](QPointer<QObject> asking) { return prompts->ensureRootConfirmed(std::move(asking)); },
            std::move(view), hasOwnFolder, std::move(collectionId), anchor);
    }
    void showError(const QString& message) override { m_prompts->showError(message); }

private:
    LibraryDestinationSources m_sources;
    std::shared_ptr<HeaderLibraryPrompts> m_prompts;
};

} // namespace

QCoro::Task<std::optional<LibraryDestinationChoice>>
chooseLibraryDestination(LibraryDestinationSources library, std::function<QCoro::Task<bool>(QPointer<QObject>)> confirm,
                         QPointer<QObject> view, bool hasOwnFolder, std::optional<QString> collectionId,
                         std::optional<QRectF> anchor)
{
    // `view` is copied into the listing first, because the next call moves it away.
    auto listing = std::make_shared<HeaderLibraryListing>(library, std::move(confirm), view);
    return showLibraryDestinationDialog(std::move(view), std::move(listing), hasOwnFolder, std::move(collectionId),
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
    // The row has its destination before the binding is made, since the constructor already tells
    // it of a change.
    row.setLibraryDestination(std::make_shared<CollectionHeaderDestination>(destination),
                              std::make_shared<PromptedHeaderLibraryDialogs>(std::move(sources), std::move(prompts)));
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<HomeHeaderLibraryBinding>(new HomeHeaderLibraryBinding(destination, row));
}

HomeHeaderLibraryBinding::HomeHeaderLibraryBinding(CurrentValue<DownloadCollectionDestinationNotifier> destination,
                                                   AutomationRowModel& row)
    : m_destination(destination), m_row(&row)
{
    // A queued call still pending when the binding is destroyed is dropped by Qt.
    m_listener = m_destination.listen([this] {
        // Read the new destination after the old one has gone, never inside its drop.
        QMetaObject::invokeMethod(this, &HomeHeaderLibraryBinding::follow, Qt::QueuedConnection);
    });
    // The first notifier is followed at once, without waiting for the listener.
    follow();
}

HomeHeaderLibraryBinding::~HomeHeaderLibraryBinding()
{
    // The listener captures `this`, so it must not outlast the binding.
    m_destination.unlisten(m_listener);
}

void HomeHeaderLibraryBinding::follow()
{
    // Without this, a notifier still alive elsewhere would go on updating the row beside its
    // successor. On the first run the connection is empty and nothing happens.
    disconnect(m_labelChanges);
    if (!m_row)
        return;
    const std::shared_ptr<DownloadCollectionDestinationNotifier> destination = m_destination();
    m_labelChanges = connect(destination.get(), &DownloadCollectionDestinationNotifier::changed, m_row.get(),
                             &AutomationRowModel::libraryDestinationChanged);
    // A new notifier may hold another collection without having signalled it, so the row is told
    // once by hand.
    m_row->libraryDestinationChanged();
}

} // namespace korvel
