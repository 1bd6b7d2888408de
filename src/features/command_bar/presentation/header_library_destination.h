#pragma once

#include "features/library/domain/library_destination_choice.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <optional>

namespace korvel {

// The library destination as the header's location control shows and
// stores it, for a brand whose downloads are organised in a library (Dunvale).
class HeaderLibraryDestination {
public:
    virtual ~HeaderLibraryDestination() = default;
    // The default download collection; none is the Library Root.
    virtual std::optional<QString> collectionId() const = 0;
    virtual QString label() const = 0;
    // Stores the default collection (none: the Library Root); may throw.
    virtual QCoro::Task<> commit(std::optional<QString> collectionId) = 0;
};

// The destination dialog and the error the location control shows.
class HeaderLibraryDialogs {
public:
    virtual ~HeaderLibraryDialogs() = default;
    // The destination dialog, given whether the configuration has its own
    // folder, the current collection and the control's rectangle (none when
    // it has no size yet); none when it was dismissed or could not be shown.
    virtual QCoro::Task<std::optional<LibraryDestinationChoice>> choose(QPointer<QObject> view,
                                                                        bool hasOwnFolder,
                                                                        std::optional<QString> collectionId,
                                                                        std::optional<QRectF> anchor) = 0;
    virtual void showError(const QString& message) = 0;
};

} // namespace korvel
