/*
 * Builds the ids that tie rows to a batch or a source playlist, and recognises or takes apart such
 * ids by their text alone. A selection id is a playlist id plus a marker and a shortened SHA-256
 * of the chosen URLs. The readers trim their input before testing it, while the batch builder uses
 * its text as given.
 */
#include "features/download_runtime/domain/runtime/download_group_ids.h"

#include "core/crypto/sha256.h"

#include <QRegularExpression>

namespace korvel::DownloadGroupIds {

namespace {

const QString kSelectionMarker = QStringLiteral("__sel_");

} // namespace

QString batchDownloadGroupId(const QString& text) {
    return QStringLiteral("batch_") + text;
}

bool isBatchDownloadGroupId(const QString& id) {
    return id.trimmed().startsWith(QLatin1String("batch_"));
}

// The bare prefix is no id: "yt_" fails and "yt_a" passes.
bool isYouTubeSourcePlaylistId(const QString& id) {
    const QString trimmed = id.trimmed();
    return trimmed.startsWith(QLatin1String("yt_")) && trimmed.size() > 3;
}

bool isSourcePlaylistSelectionId(const QString& id) {
    return isYouTubeSourcePlaylistId(id) && id.trimmed().contains(kSelectionMarker);
}

// Takes any non-empty base but demands the full suffix. "yt_PL1__sel_ab" passes the looser
// selection test above and fails here.
bool isSourceExecutionGroupId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^.+__sel_[0-9a-f]{16}$"));
    return pattern.match(id.trimmed()).hasMatch();
}

bool isDownloadSourceGroupId(const QString& id) {
    return isYouTubeSourcePlaylistId(id) || isBatchDownloadGroupId(id) || isSourceExecutionGroupId(id);
}

// Cuts at the marker without checking the digits, so "yt_PL1__sel_ab" gives "yt_PL1". An id
// without the "yt_" prefix comes back whole, only trimmed.
QString canonicalYouTubeSourcePlaylistId(const QString& id) {
    const QString trimmed = id.trimmed();
    const qsizetype marker = trimmed.indexOf(kSelectionMarker);
    if (isYouTubeSourcePlaylistId(trimmed) && marker > 0)
        return trimmed.left(marker);
    return trimmed;
}

std::optional<QString> stableSourceIdForSelection(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^(yt_.+)__sel_[0-9a-f]{16}$"));
    const auto match = pattern.match(id.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString sourcePlaylistSelectionId(const QString& playlistId, const QStringList& urls) {
    const QString trimmed = playlistId.trimmed();
    QString selection;
    bool anyUrl = false;
    for (const QString& url : urls) {
        const QString item = url.trimmed();
        if (item.isEmpty())
            continue;
        anyUrl = true;
        // Literal backslash sequences, not control characters: stored ids depend on them.
        selection += QString::number(item.size()) + QStringLiteral("\\0") + item + QStringLiteral("\\x1f");
    }
    // An id that already carries a marker is returned as it is, so a second call adds no second
    // suffix.
    if (trimmed.isEmpty() || !anyUrl || trimmed.contains(kSelectionMarker))
        return trimmed;
    const QByteArray utf8 = selection.toUtf8();
    const std::string digest = crypto::sha256Hex(std::string_view(utf8.constData(), size_t(utf8.size())));
    // The patterns above accept exactly 16 digits, so this length must change together with them.
    return trimmed + kSelectionMarker + QString::fromLatin1(digest.substr(0, 16));
}

} // namespace korvel::DownloadGroupIds
