#pragma once

#include <QString>

namespace korvel::test {

// The release tarball of this build under `version`, made by the build's
// CPack as `make package VERSION=<version>` makes it, in `folder`; its path,
// or empty when cpack failed (its output is then in the test's log).
QString makeReleaseTarball(const QString& version, const QString& folder);

// Unpacks the tarball into `folder` with the system's tar; the release's own
// folder, or empty.
QString unpackRelease(const QString& tarball, const QString& folder);

// The release manifest that offers `version` for Linux with the package at
// `url` and its digest and size.
QByteArray releaseManifest(const QString& version, const QString& url, const QByteArray& package);

// The process whose program is `program`, or 0.
qint64 processRunning(const QString& program);

} // namespace korvel::test
