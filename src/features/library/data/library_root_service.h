#pragma once

#include "features/library/data/library_sync.h"
#include "features/library/domain/library_roots.h"

#include <memory>

namespace korvel {

class AppDatabase;
class LibraryWorkQueue;
class ProcessWorkAdmissionGate;

// Whether the folder downloads are saved into is confirmed as the Library
// Root, and its confirmation. The confirmed root lives in the database's
// app settings, so it goes with the library it describes.
class LibraryRootService final : public LibraryRoots {
public:
    static const QString confirmedRootKey;
    static const QString rootOperationKey;

    // `homeFolder` is the user's home; it cannot itself be the root. A
    // change holds the gate's exclusive lease when there is a gate, and
    // takes its turn in the library's queue.
    LibraryRootService(std::shared_ptr<AppDatabase> database, std::optional<QString> homeFolder,
                       std::shared_ptr<ProcessWorkAdmissionGate> gate = {},
                       std::shared_ptr<LibraryWorkQueue> queue = {},
                       std::shared_ptr<LibrarySync> sync = systemLibrarySync());

    QCoro::Task<bool> isConfirmed(QString folder) const override;
    QCoro::Task<std::optional<QString>> confirmedRoot() const override;
    QCoro::Task<Result<Done>> confirm(QString folder) const override;
    // Moves the library to the new folder: by copying it there (verified,
    // stored paths rewritten; the old files stay), or by starting an empty
    // library there. A pending move is finished instead, towards its own
    // folder only.
    QCoro::Task<Result<Done>> changeRoot(bool copy, QString folder) const override;

    // The comparable form of a root folder.
    static QString identity(const QString& folder);

private:
    std::shared_ptr<AppDatabase> m_database;
    std::optional<QString> m_homeFolder;
    std::shared_ptr<ProcessWorkAdmissionGate> m_gate;
    std::shared_ptr<LibraryWorkQueue> m_queue;
    std::shared_ptr<LibrarySync> m_sync;
};

} // namespace korvel
