#pragma once

#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// Fingerprints ({"name", "bytes", "sha256"}) of the files a checkpoint
// journal trusts, and their comparison with the files on disk. Unchanged
// files (same device, inode, size and times) are not hashed again.
namespace CheckpointFingerprints {

// Whether the name may stand in a journal: a clean relative path outside the state folder.
bool isSafeName(const QString& name);
// A list of the one entry (built outside coroutines, where GCC 12 mis-builds braced lists).
Json listOf(const Json& entry);
// 1 to 256 entries of the exact shape, names safe and distinct.
bool isValidList(const Json& list);

// Throws StateError "Invalid checkpoint assets", "Invalid checkpoint asset
// path", "Checkpoint asset is empty" or the changed-while-hashing error.
QCoro::Task<Json> take(QString folder, QStringList names);
// None when the recorded files are intact in the folder, else a short reason.
QCoro::Task<std::optional<QString>> mismatch(QString folder, Json recorded);

// The cached digest of a file whose identity did not change, or none.
QCoro::Task<std::optional<QString>> provenDigestOf(QString path);
QCoro::Task<> rememberProvenDigest(QStringList paths, QString sha256);

// Bytes read for hashing by this process so far.
qint64 hashedBytes();

} // namespace CheckpointFingerprints

} // namespace korvel
