/*
 * Classifies group ids, ignoring surrounding spaces, and reduces YouTube ids to the part before
 * the selection marker. The kinds overlap: "yt_abc__sel_0123456789abcdef" is both a YouTube source
 * playlist and an execution group.
 */
#include "features/downloads/domain/state/download_group_ids.h"

#include <QRegularExpression>

namespace korvel::DownloadGroupIds {

namespace {
const QString selectionMarker = QStringLiteral("__sel_");
}

bool isBatchDownloadGroupId(const QString& id) {
    return id.trimmed().startsWith(QLatin1String("batch_"));
}

bool isYouTubeSourcePlaylistId(const QString& id) {
    const QString text = id.trimmed();
    return text.startsWith(QLatin1String("yt_")) && text.size() > 3;
}

bool isSourceExecutionGroupId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^.+__sel_[0-9a-f]{16}$"));
    return pattern.match(id.trimmed()).hasMatch();
}

bool isDownloadSourceGroupId(const QString& id) {
    return isYouTubeSourcePlaylistId(id) || isBatchDownloadGroupId(id) || isSourceExecutionGroupId(id);
}

QString canonicalYouTubeSourcePlaylistId(const QString& id) {
    const QString text = id.trimmed();
    if (!isYouTubeSourcePlaylistId(text))
        return text;
    // The marker alone decides the cut, without a check of the digits after it: in "yt_abc__sel_x"
    // it stands at 6, which leaves "yt_abc".
    const qsizetype at = text.indexOf(selectionMarker);
    return at > 0 ? text.left(at) : text;
}

} // namespace korvel::DownloadGroupIds
