#pragma once

#include <QString>
#include <optional>

namespace korvel {

class DatabaseSession;

// The database steps of a Library Root change. Its
// progress is kept in the root operation setting, so a move cut short is
// finished when the user picks the same new folder again.
namespace LibraryRootMove {
void confirmRoot(DatabaseSession& s, const QString& candidate, const std::optional<QString>& home);
// The library's move from one root to another, its record at "copying".
struct CopyPlan {
    QString oldRoot;
    QString newRoot;
};
// Makes every change that needs no copy; otherwise answers the copy to make.
std::optional<CopyPlan> beginChange(DatabaseSession& s, bool copy, const QString& folder,
                                    const std::optional<QString>& home);
// After a verified copy: the record at "copied", then the switch.
void finishCopy(DatabaseSession& s, const CopyPlan& plan);
// After a failed copy: no move pending; what was copied stays.
void abandonCopy(DatabaseSession& s);
bool isPending(DatabaseSession& s);
// Marks the assets the library had set aside as available or missing again.
void restoreDetachedAssets(DatabaseSession& s);
} // namespace LibraryRootMove

} // namespace korvel
