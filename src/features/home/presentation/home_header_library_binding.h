#pragma once

#include "core/providers/current_value.h"
#include "features/library/domain/library_destination_choice.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class AutomationRowModel;
class BrandConfig;
class DownloadCollectionDestinationNotifier;
class LibraryRepository;

// The media library as the destination popover finds it when it opens.
struct LibraryDestinationSources {
    CurrentValue<LibraryRepository> repository;
    CurrentValue<QString> root;

    // The home wiring fills them from the container.
    static LibraryDestinationSources of(ProviderContainer& container);
};

// The library destination popover: the Library Root confirmed first through
// `confirm`, then the root, its collections and a folder on the computer to
// choose from.
QCoro::Task<std::optional<LibraryDestinationChoice>>
chooseLibraryDestination(LibraryDestinationSources library, std::function<QCoro::Task<bool>(QPointer<QObject>)> confirm,
                         QPointer<QObject> view, bool hasOwnFolder, std::optional<QString> collectionId,
                         std::optional<QRectF> anchor = {});

// The questions and messages of the header's location control.
class HeaderLibraryPrompts {
public:
    virtual ~HeaderLibraryPrompts() = default;
    // True once the Library Root is confirmed, asking the user if needed.
    virtual QCoro::Task<bool> ensureRootConfirmed(QPointer<QObject> view) = 0;
    virtual void showError(const QString& message) = 0;
};

// The header's location control over the media library, for a brand whose
// downloads are organised in it: the control shows the default collection,
// its popover lists the library once the root is confirmed, and a choice is
// stored as the new default. The destination is made again when the Library
// Root changes; the binding follows it.
class HomeHeaderLibraryBinding final : public QObject {
    Q_OBJECT
public:
    // None for a brand without library destinations: its control keeps the
    // save-location edit. Throws std::invalid_argument without prompts, whatever the brand.
    static std::unique_ptr<HomeHeaderLibraryBinding> bind(const BrandConfig& brand,
                                                          CurrentValue<DownloadCollectionDestinationNotifier> destination,
                                                          LibraryDestinationSources sources, AutomationRowModel& row,
                                                          std::shared_ptr<HeaderLibraryPrompts> prompts);
    ~HomeHeaderLibraryBinding() override;

private:
    HomeHeaderLibraryBinding(CurrentValue<DownloadCollectionDestinationNotifier> destination, AutomationRowModel& row);
    void follow();

    CurrentValue<DownloadCollectionDestinationNotifier> m_destination;
    QPointer<AutomationRowModel> m_row;
    int m_listener = -1;
    QMetaObject::Connection m_labelChanges;
};

} // namespace korvel
