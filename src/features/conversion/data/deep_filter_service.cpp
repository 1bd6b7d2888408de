/*
 * Provides the path of the deep-filter engine, downloading it when no valid copy is installed.
 * ensure first asks existingPath, which accepts a file only if its size and digest pass, and
 * otherwise runs download. That fetches to a part file, makes it executable, moves it into place
 * and records its digest for the next check. Failures are logged and come back as none.
 */
#include "features/conversion/data/deep_filter_service.h"

#include "core/binaries/tool_archive.h"
#include "core/binaries/tool_digest_check.h"
#include "core/binaries/tools_folder.h"
#include "core/config/build_constants.h"
#include "core/logging/app_logger.h"
#include "features/conversion/data/pinned_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel {

DeepFilterRelease DeepFilterRelease::pinned() {
    // The version segment is written here, while the asset name and digest are build constants, so
    // they have to change together. The mirrors share the one digest, since they must deliver the
    // same file.
    const QString primary = QString::fromUtf8(build::kDeepFilterReleaseBase) + QStringLiteral("v0.5.6/") +
                            QString::fromUtf8(build::kDeepFilterAsset);
    return {QStringList{primary} + githubMirrorChain(primary), QString::fromUtf8(build::kDeepFilterSha256)};
}

DeepFilterService::DeepFilterService(QString binDir, DeepFilterRelease release, ToolsHttp http)
    : m_binDir(std::move(binDir))
    , m_release(std::move(release))
    , m_http(std::move(http)) {}

QString DeepFilterService::enginePath() const {
    return QDir(m_binDir).filePath(QStringLiteral("deep-filter"));
}

QCoro::Task<std::optional<QString>> DeepFilterService::existingPath() {
    // Also prepares the folder for download, which ensure calls only after this.
    QDir().mkpath(m_binDir);
    const QString path = enginePath();
    const QFileInfo engine(path);
    // The cheap tests come first, so a missing or truncated file is turned down without computing
    // a digest.
    if (!engine.isFile() || engine.size() < kMinBytes)
        co_return std::nullopt;
    const DigestVerdict verdict = co_await checkInstalledDigest(path);
    if (verdict.kind != DigestVerdict::Kind::valid) {
        appLogger().warning(QStringLiteral("[DeepFilter] The installed engine is not trusted: ") +
                            verdict.message.value_or(QStringLiteral("digest mismatch")));
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<std::optional<QString>> DeepFilterService::ensure(std::function<void(double)> progress) {
    const std::optional<QString> existing = co_await existingPath();
    if (existing)
        co_return existing;
    std::function<QCoro::Task<std::optional<QString>>()> work = [this, progress] { return download(progress); };
    co_return co_await m_download.run(std::move(work));
}

QCoro::Task<std::optional<QString>> DeepFilterService::download(std::function<void(double)> progress) {
    const QString target = enginePath();
    // Placed beside the target and so normally on the same file system, which an atomic rename
    // needs.
    const QString part = target + QStringLiteral(".part");
    PinnedDownload what{m_release.urls, m_release.sha256, kMinBytes};
    what.logTag = QStringLiteral("[DeepFilter]");
    const bool fetched = co_await fetchPinned(m_http, what, part, progress);
    if (!fetched) {
        appLogger().error(QStringLiteral("[DeepFilter] Could not download the engine from any source"));
        co_return std::nullopt;
    }
    try {
        // Set before the move, so the engine is already executable when it appears under its final
        // name.
        QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        installFileAtomically(part, target);
    } catch (const std::exception& error) {
        QFile::remove(part);
        appLogger().error(QStringLiteral("[DeepFilter] Could not install the engine: ") +
                          QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    // Recorded only once the file is in place. Without a record the call gives none even though
    // the engine file exists, as existingPath relies on the digest check.
    if (!co_await recordInstalledDigest(target)) {
        appLogger().error(QStringLiteral("[DeepFilter] Could not record the engine's digest"));
        co_return std::nullopt;
    }
    appLogger().info(QStringLiteral("[DeepFilter] Engine ready at ") + target);
    co_return target;
}

} // namespace korvel
