#pragma once

#include <QString>

namespace korvel {

class LibrarySync;

// The copy of a whole library into another folder, run on a pool thread.
namespace LibraryRootCopy {
// Copies every folder and file (a file through a hidden part file renamed
// into place, over what a cut-short copy left there), waits until the
// target's file system has it on disk through `sync`, and checks that both trees hold the
// same folders and file sizes. A link anywhere fails before anything is
// copied. The original files are never changed.
void copyAndVerify(const QString& from, const QString& to, LibrarySync& sync);
// The hidden name a file is copied under until it is complete.
bool isPartName(const QString& name);
} // namespace LibraryRootCopy

} // namespace korvel
