#pragma once

#include "core/errors/result.h"
#include "features/command_bar/presentation/command_bar_view_values.h"
#include "features/command_bar/presentation/dialog_host.h"
#include "features/library/domain/library_collection.h"
#include "features/library/domain/library_destination_choice.h"

#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

// The library destination popover: the Library Root, every collection in
// tree order and, when allowed, a folder elsewhere on the computer. Ends
// with the tapped entry or none.
class LibraryDestinationDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the location control")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QList<korvel::LibraryDestinationEntry> entries READ entries CONSTANT)
public:
    struct Entry {
        LibraryDestinationChoice choice;
        QString label;
        int depth = 0;
    };

    LibraryDestinationDialogModel(QString rootLabel, const QList<LibraryCollection>& collections, bool hasOwnFolder,
                                  std::optional<QString> currentCollectionId, bool allowComputerFolder,
                                  QObject* parent = nullptr);

    QString title() const;
    QList<LibraryDestinationEntry> entries() const;
    const QList<Entry>& entryList() const { return m_entries; }
    const std::optional<LibraryDestinationChoice>& result() const { return m_result; }
    Q_INVOKABLE void choose(int index);

private:
    QList<Entry> m_entries;
    std::optional<LibraryDestinationChoice> m_selected;
    std::optional<LibraryDestinationChoice> m_result;
};

// The library as the popover lists it.
class LibraryDestinationListing {
public:
    virtual ~LibraryDestinationListing() = default;
    // True once the Library Root is confirmed, asking the user if needed.
    virtual QCoro::Task<bool> ensureRootConfirmed() = 0;
    virtual QCoro::Task<Result<QList<LibraryCollection>>> collections() = 0;
    virtual QString rootLabel() const = 0;
};

// Makes sure the Library Root is confirmed (none when it is not, or the view
// has gone), then shows the popover under `anchor` (centred without one).
// Throws when the collections cannot be read, and std::invalid_argument
// without a library.
QCoro::Task<std::optional<LibraryDestinationChoice>>
showLibraryDestinationDialog(QPointer<QObject> view, std::shared_ptr<LibraryDestinationListing> library,
                             bool hasOwnFolder, std::optional<QString> currentCollectionId,
                             bool allowComputerFolder = true, std::optional<QRectF> anchor = {});

} // namespace korvel
