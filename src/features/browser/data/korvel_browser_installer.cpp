#include "features/browser/data/korvel_browser_installer.h"

#include "core/crypto/sha256.h"
#include "core/utils/required_port.h"
#include "features/browser/data/browser_artifact_source.h"
#include "features/browser/data/browser_artifact_verifier.h"
#include "features/browser/domain/browser_install_codes.h"
#include "features/browser/domain/browser_release_error.h"
#include "features/browser/domain/browser_release_order.h"
#include "features/browser/data/browser_release_extraction.h"
#include "features/browser/data/browser_release_inventory.h"
#include "features/browser/data/korvel_browser_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QUrl>
#include <QtConcurrent>
#include <qcorofuture.h>
#include <stdexcept>

namespace korvel::browser {

namespace {
using State = KorvelBrowserInstallState;
using Phase = KorvelBrowserInstallPhase;

constexpr qint64 kMinExecutableBytes = 1 << 20;

struct InstallCancelled final : std::runtime_error {
    InstallCancelled()
        : std::runtime_error("the install was cancelled") {}
};

// Runs file work on a worker thread; the failure's text comes back as a
// BrowserReleaseError so its code survives the thread change.
QCoro::Task<> offThread(std::function<void()> work) {
    QFuture<std::optional<QString>> running = QtConcurrent::run([work]() -> std::optional<QString> {
        try {
            work();
            return std::nullopt;
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    });
    const std::optional<QString> failure = co_await std::move(running);
    if (failure)
        throw BrowserReleaseError(*failure);
}

State readyFor(const InstalledBrowser& release) {
    State state;
    state.phase = Phase::ready;
    state.version = release.version;
    state.releaseSequence = release.releaseSequence;
    state.executablePath = release.executable;
    return state;
}

State phaseOnly(Phase phase) {
    State state;
    state.phase = phase;
    return state;
}

// What an install leaves behind unless it handed it over: the partial
// archive and the staging folder, removed however the install ends.
struct InstallLeftovers {
    QString archive;
    QString staging;
    ~InstallLeftovers() {
        if (!archive.isEmpty())
            QFile::remove(archive);
        if (!staging.isEmpty())
            QDir(staging).removeRecursively();
    }
};
} // namespace

KorvelBrowserInstaller::KorvelBrowserInstaller(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {
    m_collaborators.host = requiredPort(std::move(m_collaborators.host), "KorvelBrowserInstaller", "KorvelBrowserHost");
}

QString KorvelBrowserInstaller::validatedLaunchUrl(const QString& url) {
    const QUrl parsed(url.trimmed());
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.authority().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw std::invalid_argument("Invalid argument (url): Expected an HTTP(S) URL: " + url.toStdString());
    return parsed.toString(QUrl::FullyEncoded);
}

QStringList KorvelBrowserInstaller::developmentLaunchArguments(const QString& executable) {
    const QDir folder = QFileInfo(executable).absoluteDir();
    const QString extension = QDir::cleanPath(
        folder.absolutePath() + QStringLiteral("/../../chrome/browser/resources/korvel_media_tools"));
    return {QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
            QStringLiteral("--user-data-dir=") +
                folder.filePath(QStringLiteral("korvel-youtube-extension-dev-profile")),
            QStringLiteral("--disable-extensions-except=") + extension,
            QStringLiteral("--load-extension=") + extension};
}

void KorvelBrowserInstaller::cancel() {
    m_cancelled = true;
    if (m_collaborators.source)
        m_collaborators.source->cancel();
}

std::optional<InstalledBrowser> KorvelBrowserInstaller::installedUnderDefaultRoot() const {
    try {
        return readCurrentInstallation(m_collaborators.host->installRoot());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<> KorvelBrowserInstaller::verifyInstalled(InstalledBrowser release) {
    const Lifetime life(m_scope);
    const QString folder = QFileInfo(release.executable).absolutePath();
    const QString digest = authenticateInventory(folder, m_collaborators.source->verifier());
    std::function<void()> check = [folder, version = release.version, sequence = release.releaseSequence,
                                   digest] { verifyExtractedInventory(folder, version, sequence, digest); };
    co_await offThread(std::move(check));
    if (!life)
        throw InstallCancelled();
    verifyPortableExecutables(folder, *m_collaborators.verifier, {});
}

QCoro::Task<std::optional<InstalledBrowser>>
KorvelBrowserInstaller::verifiedFallback(std::optional<InstalledBrowser> current, QString root) {
    if (!current && !root.isEmpty())
        current = readCurrentInstallation(root);
    if (!current)
        co_return std::nullopt;
    bool verified = false;
    try {
        co_await verifyInstalled(*current);
        verified = true;
    } catch (const std::exception&) {
    }
    co_return verified ? current : std::nullopt;
}

QCoro::Task<> KorvelBrowserInstaller::install(std::function<void(const KorvelBrowserInstallState&)> publish,
                                              std::function<bool()> listening) {
    if (!listening)
        listening = [] { return true; };
    const State last = co_await runInstall(publish, listening);
    publish(last);
}

QCoro::Task<KorvelBrowserInstallState>
KorvelBrowserInstaller::runInstall(const std::function<void(const KorvelBrowserInstallState&)>& publish,
                                   const std::function<bool()>& listening) {
    const Lifetime life(m_scope);
    if (!m_collaborators.host->supported())
        co_return phaseOnly(Phase::unsupported);
    m_cancelled = false;
    publish(phaseOnly(Phase::checking));

    InstallLeftovers leftovers;
    std::optional<InstalledBrowser> current;
    QString root;
    std::optional<QString> failure;
    try {
        const KorvelBrowserArtifactManifest manifest = co_await m_collaborators.source->fetchManifest();
        if (!life || m_cancelled || !listening())
            throw InstallCancelled();
        root = m_collaborators.host->installRoot();
        current = readCurrentInstallation(root);
        if (current) {
            const int order = compareReleases(manifest.version, manifest.releaseSequence, current->version,
                                              current->releaseSequence);
            if (order < 0)
                throw BrowserReleaseError("browser_release_rollback_rejected");
            if (order == 0) {
                co_await verifyInstalled(*current);
                if (!life || m_cancelled || !listening())
                    throw InstallCancelled();
                co_return readyFor(*current);
            }
        }
        const QDir rootFolder(root);
        if (!rootFolder.mkpath(QStringLiteral("downloads")) || !rootFolder.mkpath(QStringLiteral("versions")))
            throw std::runtime_error("cannot create the install folders");
        leftovers.archive = rootFolder.filePath(QStringLiteral("downloads/") + manifest.version +
                                                QStringLiteral(".zip.partial"));
        QFile::remove(leftovers.archive);

        BrowserDownloadReply reply = co_await m_collaborators.source->openDownload(manifest.downloadUrl);
        if (!life || m_cancelled || !listening())
            throw InstallCancelled();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            reply->readAll();
            throw std::runtime_error(QStringLiteral("browser_archive_http_%1").arg(status).toStdString());
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != manifest.sizeBytes)
            throw BrowserReleaseError("browser_archive_length_mismatch");

        State progress;
        progress.phase = Phase::downloading;
        progress.totalBytes = manifest.sizeBytes;
        progress.version = manifest.version;
        {
            QFile archive(leftovers.archive);
            if (!archive.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                throw std::runtime_error("cannot write the release archive");
            for (;;) {
                const QByteArray chunk = co_await m_collaborators.source->nextChunk(*reply);
                if (!life || m_cancelled || !listening())
                    throw InstallCancelled();
                if (chunk.isEmpty())
                    break;
                progress.downloadedBytes += chunk.size();
                if (progress.downloadedBytes > manifest.sizeBytes)
                    throw BrowserReleaseError("browser_archive_too_large");
                if (archive.write(chunk) != chunk.size())
                    throw std::runtime_error("cannot write the release archive");
                publish(progress);
            }
            if (!archive.flush())
                throw std::runtime_error("cannot write the release archive");
        }
        if (progress.downloadedBytes != manifest.sizeBytes)
            throw BrowserReleaseError("browser_archive_incomplete");
        if (QString::fromStdString(
                crypto::sha256FileHex(QFile::encodeName(leftovers.archive).toStdString())) != manifest.sha256)
            throw BrowserReleaseError("browser_archive_sha256_mismatch");
        progress.phase = Phase::installing;
        publish(progress);

        const QString directory = releaseDirectoryName(manifest.version, manifest.releaseSequence);
        const QString staging = rootFolder.filePath(
            QStringLiteral("versions/.") + directory + QLatin1Char('.') +
            QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".staging"));
        QDir(staging).removeRecursively();
        if (!QDir().mkpath(staging))
            throw std::runtime_error("cannot create the staging folder");
        leftovers.staging = staging;
        std::function<void()> extraction = [archive = leftovers.archive, staging] {
            extractValidatedZip(archive, staging);
        };
        co_await offThread(std::move(extraction));
        if (!life || m_cancelled || !listening())
            throw InstallCancelled();
        const QString digest = authenticateInventory(staging, m_collaborators.source->verifier());
        std::function<void()> check = [staging, version = manifest.version,
                                       sequence = manifest.releaseSequence, digest] {
            verifyExtractedInventory(staging, version, sequence, digest);
        };
        co_await offThread(std::move(check));
        if (!life || m_cancelled || !listening())
            throw InstallCancelled();
        const QFileInfo executable(staging + QLatin1Char('/') + QLatin1String(kBrowserExecutableName));
        if (!executable.isFile() || executable.size() < kMinExecutableBytes)
            throw BrowserReleaseError("browser_executable_missing");
        if (!verifyPortableExecutables(staging, *m_collaborators.verifier,
                                       [this, &listening] { return m_cancelled || !listening(); }))
            throw InstallCancelled();

        const QString final = rootFolder.filePath(QStringLiteral("versions/") + directory);
        if (QFileInfo::exists(final)) {
            if (!directoriesMatch(final, staging))
                throw BrowserReleaseError("browser_version_directory_conflict");
        } else {
            if (!QDir().rename(staging, final))
                throw std::runtime_error("cannot promote the release folder");
            leftovers.staging.clear();
        }
        const InstalledBrowser installed{manifest.version,
                                         manifest.releaseSequence,
                                         directory,
                                         releaseExecutable(root, directory),
                                         {},
                                         {},
                                         {}};
        writeCurrentPointer(root, installed, current);
        QStringList keep{directory};
        if (current)
            keep << current->directory;
        removeObsoleteVersions(root, keep);
        State ready = readyFor(installed);
        ready.downloadedBytes = progress.downloadedBytes;
        ready.totalBytes = manifest.sizeBytes;
        co_return ready;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }

    if (!life)
        co_return phaseOnly(Phase::notInstalled);
    const std::optional<InstalledBrowser> fallback = co_await verifiedFallback(current, root);
    if (!life)
        co_return phaseOnly(Phase::notInstalled);
    State outcome = fallback ? readyFor(*fallback) : phaseOnly(Phase::notInstalled);
    if (m_cancelled || !listening())
        co_return outcome;
    outcome.phase = Phase::error;
    outcome.errorCode = browserInstallErrorCode(*failure);
    co_return outcome;
}

QCoro::Task<KorvelBrowserInstallState> KorvelBrowserInstaller::inspect() {
    const Lifetime life(m_scope);
    m_cancelled = false;
    if (!m_collaborators.host->supported())
        co_return phaseOnly(Phase::unsupported);
    QString root;
    std::optional<InstalledBrowser> installed;
    std::optional<QString> unreadable;
    try {
        root = m_collaborators.host->installRoot();
        installed = readCurrentInstallation(root);
    } catch (const std::exception& error) {
        unreadable = QString::fromUtf8(error.what());
    }
    if (unreadable) {
        State failed = phaseOnly(Phase::error);
        failed.errorCode = browserInstallErrorCode(*unreadable);
        co_return failed;
    }
    if (!installed) {
        const std::optional<QString> development = m_collaborators.host->developmentExecutable();
        if (!development)
            co_return phaseOnly(Phase::notInstalled);
        State ready = phaseOnly(Phase::ready);
        ready.version = QStringLiteral("development");
        ready.executablePath = *development;
        co_return ready;
    }
    QString failure;
    try {
        co_await verifyInstalled(*installed);
        co_return readyFor(*installed);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!life)
        co_return phaseOnly(Phase::notInstalled);
    State failed = phaseOnly(Phase::error);
    failed.errorCode = browserInstallErrorCode(failure);
    const std::optional<InstalledBrowser> previous = resolvePreviousInstallation(root, *installed);
    if (!previous)
        co_return failed;
    bool rolledBack = false;
    try {
        co_await verifyInstalled(*previous);
        writeCurrentPointer(root, *previous, std::nullopt);
        rolledBack = true;
    } catch (const std::exception&) {
    }
    co_return rolledBack ? readyFor(*previous) : failed;
}

QCoro::Task<KorvelBrowserInstallState>
KorvelBrowserInstaller::checkForUpdate(KorvelBrowserInstallState state) {
    m_cancelled = false;
    if (!m_collaborators.host->supported())
        co_return phaseOnly(Phase::unsupported);
    if (state.phase != Phase::ready || !state.version || !state.executablePath ||
        *state.version == QLatin1String("development"))
        co_return state;
    const std::shared_ptr<HttpKorvelBrowserArtifactSource> source = m_collaborators.source;
    QString failure;
    try {
        const KorvelBrowserArtifactManifest manifest = co_await source->fetchManifest();
        if (compareReleases(manifest.version, manifest.releaseSequence, *state.version,
                            state.releaseSequence) <= 0)
            co_return state;
        State available = phaseOnly(Phase::updateAvailable);
        available.version = state.version;
        available.releaseSequence = state.releaseSequence;
        available.executablePath = state.executablePath;
        available.availableVersion = manifest.version;
        available.availableReleaseSequence = manifest.releaseSequence;
        co_return available;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    State checked = phaseOnly(Phase::ready);
    checked.version = state.version;
    checked.releaseSequence = state.releaseSequence;
    checked.executablePath = state.executablePath;
    checked.updateErrorCode = browserInstallErrorCode(failure);
    co_return checked;
}

QCoro::Task<> KorvelBrowserInstaller::open(std::optional<QString> url) {
    const Lifetime life(m_scope);
    m_cancelled = false;
    const bool withUrl = url && !url->trimmed().isEmpty();
    const QString launchUrl = withUrl ? validatedLaunchUrl(*url) : QString();
    if (!m_collaborators.host->supported())
        throw BrowserReleaseError("browser_not_installed");
    const std::optional<InstalledBrowser> installed = installedUnderDefaultRoot();
    QString executable;
    QStringList arguments;
    if (!installed) {
        const std::optional<QString> development = m_collaborators.host->developmentExecutable();
        if (!development)
            throw BrowserReleaseError("browser_not_installed");
        executable = *development;
        arguments = developmentLaunchArguments(executable);
    } else {
        co_await verifyInstalled(*installed);
        if (!life)
            co_return;
        executable = installed->executable;
    }
    if (withUrl)
        arguments << launchUrl;
    m_collaborators.host->start(executable, arguments, QFileInfo(executable).absolutePath());
}

} // namespace korvel::browser
