/*
 * Converts execution states and control intents to and from their wire names, and derives the
 * group id that ties downloads to an execution. Unknown names never fail: a state reads as failed
 * and an intent as run.
 */
#include "features/home/domain/playlist_execution_session.h"

#include <array>
#include <utility>

namespace korvel {

namespace {

// One table serves both directions, so a new state needs one row here and a larger array size.
const std::array<std::pair<PlaylistExecutionState, const char*>, 10> kStates{{
    {PlaylistExecutionState::enumerating, "enumerating"},
    {PlaylistExecutionState::preparing, "preparing"},
    {PlaylistExecutionState::queueing, "queueing"},
    {PlaylistExecutionState::active, "active"},
    {PlaylistExecutionState::completed, "completed"},
    {PlaylistExecutionState::completedWithErrors, "completed_with_errors"},
    {PlaylistExecutionState::needsAttention, "needs_attention"},
    {PlaylistExecutionState::awaitingChoice, "awaiting_choice"},
    {PlaylistExecutionState::cancelled, "cancelled"},
    {PlaylistExecutionState::failed, "failed"},
}};

} // namespace

QString toWireName(PlaylistExecutionState state)
{
    for (const auto& [value, name] : kStates)
        if (value == state)
            return QLatin1String(name);
    return QStringLiteral("failed");
}

PlaylistExecutionState playlistExecutionStateFromWire(const QString& name)
{
    // The match is exact, including case.
    for (const auto& [value, wire] : kStates)
        if (name == QLatin1String(wire))
            return value;
    return PlaylistExecutionState::failed;
}

bool isTerminal(PlaylistExecutionState state)
{
    switch (state) {
    case PlaylistExecutionState::completed:
    case PlaylistExecutionState::completedWithErrors:
    case PlaylistExecutionState::needsAttention:
    case PlaylistExecutionState::cancelled:
    case PlaylistExecutionState::failed:
        return true;
    // The default covers the states still under way, awaitingChoice among them; a new state counts
    // as not terminal until it is listed above.
    default:
        return false;
    }
}

QString toWireName(PlaylistExecutionControlIntent intent)
{
    switch (intent) {
    case PlaylistExecutionControlIntent::pause:
        return QStringLiteral("pause");
    case PlaylistExecutionControlIntent::cancel:
        return QStringLiteral("cancel");
    case PlaylistExecutionControlIntent::run:
        break;
    }
    return QStringLiteral("run");
}

PlaylistExecutionControlIntent playlistExecutionControlIntentFromWire(const QString& name)
{
    if (name == QLatin1String("pause"))
        return PlaylistExecutionControlIntent::pause;
    if (name == QLatin1String("cancel"))
        return PlaylistExecutionControlIntent::cancel;
    return PlaylistExecutionControlIntent::run;
}

// The projection compares this text with a download's playlistId, so a changed format would detach
// downloads already tagged with the old one. The single media case comes first and wins even when
// a source playlist is set: id hero-12 gives single_hero-12.
QString PlaylistExecutionSession::downloadGroupId() const
{
    if (sourceKind == QLatin1String("single_media") && id.startsWith(QLatin1String("hero-")))
        return QStringLiteral("single_") + id;
    const QString playlist = sourcePlaylistId.value_or(QString()).trimmed();
    // A missing or blank playlist id leaves only the execution's own id to group by.
    if (playlist.isEmpty())
        return QStringLiteral("batch_") + id;
    QString hex;
    for (const QChar c : id)
        if (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            hex += c;
    // Pads with zeros or cuts to exactly 16 characters. Id 3F2A-91 under playlist PL1 gives
    // PL1__sel_3f2a910000000000, and an id with 32 hex digits keeps its first 16.
    hex = hex.leftJustified(16, QLatin1Char('0'), true).toLower();
    return playlist + QStringLiteral("__sel_") + hex;
}

} // namespace korvel
