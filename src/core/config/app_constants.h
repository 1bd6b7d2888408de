#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

namespace korvel {

struct PackageInfo {
    QString version;
    QString buildNumber;
};

// Reads the running application's package information; may throw.
using PackageInfoReader = std::function<QCoro::Task<PackageInfo>()>;

// Process-wide values of the brand and the installed package.
class AppConstants {
public:
    static QString appName();
    static QString databaseName();
    static QString version();
    static QString buildNumber();
    // False until init has read a non-empty version.
    static bool installedVersionKnown();
    // The platform word of this build in the maker's backend: update offers,
    // device registration and reports name the system the build runs on.
    static QString platform();

    // Takes the version and build number from the package information (by
    // default the installed record beside this program) when its version is
    // not blank; any error leaves the values as they were.
    static QCoro::Task<> init(PackageInfoReader reader = {});
    // The package information compiled into this build.
    static PackageInfo builtPackageInfo();
    // An installed package records its version in "version.json" beside the
    // program ({"version": ..., "build_number": ...}); a release made from
    // the same build under another version says so there. Without a readable
    // record, the compiled information.
    static PackageInfo packageInfoIn(const QString& programFolder);

    // Back to the placeholders (tests).
    static void resetForTesting();
};

} // namespace korvel
