#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <variant>

namespace korvel {

// The confirmation of the folder downloads are saved into as the Library
// Root, and the moves of the library to another folder.
class LibraryRoots {
public:
    using Done = std::monostate;
    virtual ~LibraryRoots() = default;

    // False while a root move is pending.
    virtual QCoro::Task<bool> isConfirmed(QString folder) const = 0;
    virtual QCoro::Task<std::optional<QString>> confirmedRoot() const = 0;
    // Makes the folder the confirmed root after checking that it is a safe,
    // writable place and that no library lives elsewhere.
    virtual QCoro::Task<Result<Done>> confirm(QString folder) const = 0;
    // Moves the library to the new folder: by copying it there, or by
    // starting an empty library there. A pending move is finished instead.
    virtual QCoro::Task<Result<Done>> changeRoot(bool copy, QString folder) const = 0;
};

} // namespace korvel
