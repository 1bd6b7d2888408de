#pragma once

#include "features/library/domain/library_destination_choice.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <optional>

namespace korvel {

// The library destination as the header's location control uses it, for a
// brand whose downloads are organised in a library (Dunvale).
struct HeaderLibraryDestination {
    // The default download collection; none is the Library Root.
    std::function<std::optional<QString>()> collectionId;
    std::function<QString()> label;
    // Stores the default collection (none: the Library Root); may throw.
    std::function<QCoro::Task<>(std::optional<QString>)> commit;
    // The destination dialog, given whether the configuration has its own
    // folder, the current collection and the control's rectangle (none when
    // it has no size yet); none when it was dismissed or could not be shown.
    std::function<QCoro::Task<std::optional<LibraryDestinationChoice>>(
        QPointer<QObject> view, bool hasOwnFolder, std::optional<QString> collectionId, std::optional<QRectF> anchor)>
        choose;
    std::function<void(const QString&)> showError;
};

} // namespace korvel
