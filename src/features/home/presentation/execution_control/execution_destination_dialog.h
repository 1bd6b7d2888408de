#pragma once

#include "features/library/domain/library_destination_choice.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

namespace korvel {

// The library destination dialog for an execution whose library folder
// could not be made: the root or a collection, opened on the given
// collection; none when dismissed, or when the brand files into no library.
class ExecutionDestinationDialog {
public:
    virtual ~ExecutionDestinationDialog() = default;

    virtual QCoro::Task<std::optional<LibraryDestinationChoice>>
    chooseLibraryDestination(QPointer<QObject> view, std::optional<QString> initial) = 0;
};

} // namespace korvel
