#pragma once

#include <QString>

namespace korvel {

class BuildInfo {
public:
    // The source commit of this build.
    static QString sourceSha();
    static bool isFullSha(const QString& sha);
    // The first 9 characters of a full commit id, else "".
    static QString shortSourceSha(const QString& sha = sourceSha());
    // "v1.2.3+45 (abcdef123)" as the about section shows it.
    static QString aboutVersionText(const QString& version, const QString& buildNumber, const QString& sha);
    // The identifier the native engine must report as its ABI text.
    static QString buildId();
};

} // namespace korvel
