#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

struct YtDlpPluginPackage;

// Keeps the app's yt-dlp plug-ins in "yt-dlp-plugins/<package>" of the
// tools folder, where a managed yt-dlp looks beside itself and any other
// yt-dlp finds them on its Python path. Every use checks the installed files
// against the shipped ones byte for byte; a package that differs, is
// missing a file or holds anything else is replaced whole, so yt-dlp never
// runs code the app did not ship.
class YtDlpPluginInstaller final {
public:
    static constexpr const char* kPluginsFolder = "yt-dlp-plugins";

    explicit YtDlpPluginInstaller(QString toolsFolder);

    // The package folder to put on yt-dlp's Python path. Throws
    // YtDlpException (unknown) when it cannot be installed, or when the
    // plug-ins folder is a link or belongs to another user.
    QCoro::Task<QString> ensureInstalled(const YtDlpPluginPackage& package) const;
    // The same, blocking; for worker threads.
    QString install(const YtDlpPluginPackage& package) const;

private:
    QString m_toolsFolder;
};

} // namespace korvel
