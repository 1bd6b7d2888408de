#pragma once

#include <QString>
#include <optional>

namespace korvel {

class DatabaseSession;

// The steps of a Library Root change, run on the database worker. Its
// progress is kept in the root operation setting, so a move cut short is
// finished when the user picks the same new folder again.
namespace LibraryRootMove {
void confirmRoot(DatabaseSession& s, const QString& candidate, const std::optional<QString>& home);
void changeRoot(DatabaseSession& s, bool copy, const QString& folder, const std::optional<QString>& home);
bool isPending(DatabaseSession& s);
// Marks the assets the library had set aside as available or missing again.
void restoreDetachedAssets(DatabaseSession& s);
} // namespace LibraryRootMove

} // namespace korvel
