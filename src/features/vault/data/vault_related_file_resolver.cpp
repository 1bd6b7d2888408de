/*
 * Finds the files that belong to one download and the reasons why it cannot be vaulted. It starts
 * from the primary file, adds its neighbours with the same stem and gives each a role by its
 * suffix. Reasons are collected as blockers instead of thrown, so several can be reported
 * together; only a missing primary file ends the search early.
 */
#include "features/vault/data/vault_related_file_resolver.h"

#include <QDir>
#include <QFileInfo>

namespace korvel::vault {

namespace {

// Expects a lower-case suffix without its leading dot. Subtitles are judged by the last part, so
// "en.srt" is accepted, but images by the whole suffix: "jpg" is a thumbnail and "en.jpg" is
// unrecognized.
std::optional<VaultObjectRole> vaultCompanionRole(const QString& suffix) {
    if (suffix == QStringLiteral("info.json") || suffix == QStringLiteral("description"))
        return VaultObjectRole::sidecar;
    const QString last = suffix.section(QLatin1Char('.'), -1);
    for (const char* subtitle : {"srt", "vtt", "ass", "lrc"})
        if (last == QLatin1String(subtitle))
            return VaultObjectRole::subtitle;
    for (const char* image : {"jpg", "jpeg", "png", "webp"})
        if (suffix == QLatin1String(image))
            return VaultObjectRole::thumbnail;
    return std::nullopt;
}

// "a.b.mp4" gives "a.b." and ".clip" gives ".clip.", since a dot at the start does not begin an
// extension. The closing dot keeps "clip2.srt" from matching "clip.mp4".
QString vaultStemPrefix(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? fileName.left(dot) : fileName) + QLatin1Char('.');
}

} // namespace

QString toString(VaultBlockerReason reason) {
    switch (reason) {
    case VaultBlockerReason::primaryFileMissing:
        return QStringLiteral("primaryFileMissing");
    case VaultBlockerReason::galleryMultiOutput:
        return QStringLiteral("galleryMultiOutput");
    case VaultBlockerReason::conversionHistory:
        return QStringLiteral("conversionHistory");
    case VaultBlockerReason::unrecognizedCompanion:
        return QStringLiteral("unrecognizedCompanion");
    case VaultBlockerReason::daemonOwned:
        return QStringLiteral("daemonOwned");
    }
    return {};
}

VaultRelatedFileResolver::VaultRelatedFileResolver(Io io)
    : m_io(std::move(io)) {}

bool VaultRelatedFileResolver::regularFileExists(const QString& path) {
    return QFileInfo(path).isFile();
}

QStringList VaultRelatedFileResolver::regularFilesIn(const QString& folder) {
    QStringList paths;
    const QDir dir(folder);
    // Links are left out, so a linked companion is neither collected nor reported. Sorting by name
    // keeps the order of the result stable.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

QCoro::Task<VaultResolution> VaultRelatedFileResolver::resolve(qint64 downloadId, QString method, QString fileName,
                                                               QString directory) const {
    // The copy lives in the coroutine, so the callables remain usable after the await even if the
    // resolver is gone.
    const Io io = m_io;
    VaultResolution resolution;
    const QString primary = QDir(directory).filePath(fileName);
    if (!io.fileExists(primary)) {
        resolution.blockers.append(VaultBlockerReason::primaryFileMissing);
        co_return resolution;
    }
    resolution.files.append({primary, VaultObjectRole::primary});
    if (method == QStringLiteral("gallery"))
        resolution.blockers.append(VaultBlockerReason::galleryMultiOutput);
    auto awaiting = io.countConversionJobsLinkedTo(downloadId, primary);
    if (co_await std::move(awaiting) > 0)
        resolution.blockers.append(VaultBlockerReason::conversionHistory);
    const QString prefix = vaultStemPrefix(fileName);
    bool unrecognized = false;
    for (const QString& path : io.listFiles(directory)) {
        const QString name = QFileInfo(path).fileName();
        if (name == fileName || !name.startsWith(prefix))
            continue;
        const auto role = vaultCompanionRole(name.mid(prefix.size()).toLower());
        if (role)
            resolution.files.append({path, *role});
        else
            unrecognized = true;
    }
    // However many unknown companions there are, the blocker is added once.
    if (unrecognized)
        resolution.blockers.append(VaultBlockerReason::unrecognizedCompanion);
    co_return resolution;
}

} // namespace korvel::vault
