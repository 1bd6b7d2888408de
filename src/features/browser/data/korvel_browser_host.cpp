#include "features/browser/data/korvel_browser_host.h"

#include "features/browser/domain/browser_release_error.h"

#include <QProcess>
#include <stdexcept>

namespace korvel::browser {

bool SystemKorvelBrowserHost::supported() const {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QString SystemKorvelBrowserHost::installRoot() const {
    const QString base = qEnvironmentVariable("LOCALAPPDATA").trimmed();
    if (base.isEmpty())
        throw BrowserReleaseError("browser_install_root_unavailable");
    return base + QStringLiteral("/Tovanel/Korvel Browser/Application");
}

void SystemKorvelBrowserHost::start(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        throw std::runtime_error("the companion browser could not be started: " +
                                 process.errorString().toStdString());
}

} // namespace korvel::browser
