#pragma once

#include <QString>
#include <stdexcept>

namespace korvel {

// A release tarball that the install refuses to put in place; the text says why.
class UpdatePackageRefused final : public std::runtime_error {
public:
    explicit UpdatePackageRefused(const QString& reason);
    QString reason() const { return QString::fromUtf8(what()); }
};

// Unpacks a release tarball (tar under gzip or xz, one top folder) into the
// new folder `into` and answers the unpacked top folder. The package is
// refused, and nothing of it is left, when an entry leaves that folder (an
// absolute name, "..", a second top folder), is a hard link, a device or a
// pipe, is a symbolic link that points outside the folder, when the contents
// exceed the size limit, or when `program` (relative to the top folder) is
// not a runnable file in it. Modes keep their execute bits, never set-id or
// write bits for others. Blocking: call it from a worker thread.
QString unpackReleaseTarball(const QString& packagePath, const QString& into, const QString& program);

} // namespace korvel
