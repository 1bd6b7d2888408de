#include "features/browser/data/browser_artifact_verifier.h"

#include "features/browser/domain/browser_release_error.h"

#include <QFile>
#include <filesystem>

namespace korvel::browser {

namespace fs = std::filesystem;

namespace {
constexpr int kMaxPortableExecutables = 1000;

bool isPortableExecutable(const fs::path& path) {
    const QString extension = QString::fromStdString(path.extension().string()).toLower();
    return extension == QLatin1String(".exe") || extension == QLatin1String(".dll");
}
} // namespace

UnavailableBrowserArtifactVerifier::UnavailableBrowserArtifactVerifier(QString publisherName)
    : m_publisherName(std::move(publisherName)) {}

void UnavailableBrowserArtifactVerifier::verify(const QString&) {
    if (m_publisherName.trimmed().isEmpty())
        throw BrowserReleaseError("browser_publisher_not_configured");
    throw BrowserReleaseError("browser_authenticode_untrusted");
}

bool verifyPortableExecutables(const QString& releaseFolder, BrowserArtifactVerifier& verifier,
                               const std::function<bool()>& cancelled) {
    int count = 0;
    const fs::path root(QFile::encodeName(releaseFolder).toStdString());
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!fs::is_regular_file(entry.symlink_status()) || !isPortableExecutable(entry.path()))
            continue;
        if (++count > kMaxPortableExecutables)
            throw BrowserReleaseError("browser_pe_inventory_too_large");
        verifier.verify(QFile::decodeName(QByteArray::fromStdString(entry.path().string())));
        if (cancelled && cancelled())
            return false;
    }
    if (count == 0)
        throw BrowserReleaseError("browser_executable_missing");
    return true;
}

} // namespace korvel::browser
