#pragma once

#include "core/binaries/binary_type.h"
#include "core/binaries/verify_hook.h"
#include "core/platform/clock.h"

#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace korvel {

class TimerSource;

// A one-dir build that we refuse to install; the message is shown as the download's error.
class BundleRejected final : public std::runtime_error {
public:
    explicit BundleRejected(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// "<tools folder>/TOOL.bundles": one folder per unpacked one-dir build.
QString bundlesPath(const QString& binDir, BinaryType type);
// "<tools folder>/TOOL.bundle": names the live build folder and its program.
QString bundlePointerPath(const QString& binDir, BinaryType type);
// Whether "_internal/base_library.zip" lies beside a build's program.
bool bundleRuntimeIntact(const QString& programPath);
// The program named by a valid bundle pointer (it need not exist); none without one.
std::optional<QString> bundleProgramFromPointer(const QString& binDir, BinaryType type);
// Whether a path lies inside the tool's bundles folder.
bool isInsideBundles(const QString& binDir, BinaryType type, const QString& path);

// Unpacks a one-dir build into a new folder of the bundles folder named by
// the install time, checks its shape, runs `verify` on the staged program and
// publishes it through the bundle pointer. Answers the installed program.
// Refusals throw BundleRejected; no staging folder is left behind.
QCoro::Task<QString> installBundle(QString archivePath, QString binDir, BinaryType type, VerifyHook verify,
                                   std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers);

} // namespace korvel
