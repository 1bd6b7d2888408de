/*
 * Translates an execution's states, intents and selection modes to and from their stored names,
 * and answers questions about a session from its fields. The name readers never fail: an unknown
 * name falls back to a fixed member. isTerminal is the shared dividing line: before it a session
 * may report a partial control failure, after it a retry may be offered. That failure travels as
 * JSON inside errorSummary, written by toStoredSummary and read back by fromStoredSummary, so the
 * two must agree on keys and types.
 */
#include "features/download_model/domain/entities/playlist_execution_session.h"

#include "core/utils/enum_names.h"
#include "core/utils/json.h"

namespace korvel {

namespace {

// In declaration order; "awaitingChoice" keeps its member name.
constexpr EnumNameTable<PlaylistExecutionState, 10> kStates{{"enumerating", "preparing", "queueing", "active", "completed",
                                                             "completed_with_errors", "needs_attention", "awaitingChoice",
                                                             "cancelled", "failed"}};

} // namespace

QString toWireName(PlaylistExecutionState state)
{
    return enumName(kStates, state);
}

// The fallback is a terminal state, so a row with an unknown name reports no control failure and
// does offer a retry.
PlaylistExecutionState playlistExecutionStateFromWire(const QString& name)
{
    return enumFromName(kStates, name).value_or(PlaylistExecutionState::failed);
}

// needsAttention counts as ended although something is left to do; awaitingChoice does not, so
// such an execution can still report a control failure.
bool isTerminal(PlaylistExecutionState state)
{
    switch (state) {
    case PlaylistExecutionState::completed:
    case PlaylistExecutionState::completedWithErrors:
    case PlaylistExecutionState::needsAttention:
    case PlaylistExecutionState::cancelled:
    case PlaylistExecutionState::failed:
        return true;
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

// An unknown name reads as run, so it neither pauses nor cancels anything.
PlaylistExecutionControlIntent playlistExecutionControlIntentFromWire(const QString& name)
{
    if (name == QLatin1String("pause"))
        return PlaylistExecutionControlIntent::pause;
    if (name == QLatin1String("cancel"))
        return PlaylistExecutionControlIntent::cancel;
    return PlaylistExecutionControlIntent::run;
}

QString toWireName(PlaylistExecutionSelectionMode mode)
{
    return mode == PlaylistExecutionSelectionMode::entirePlaylist ? QStringLiteral("entire_playlist")
                                                                  : QStringLiteral("explicit");
}

// Anything unknown reads as the explicit selection, so a damaged name cannot widen an execution to
// the whole source.
PlaylistExecutionSelectionMode playlistExecutionSelectionModeFromWire(const QString& name)
{
    return name == QLatin1String("entire_playlist") ? PlaylistExecutionSelectionMode::entirePlaylist
                                                    : PlaylistExecutionSelectionMode::explicitSelection;
}

QString PlaylistExecutionControlFailure::toStoredSummary() const
{
    Json json = Json::object();
    json["localizationKey"] = "batchOps.partialFailure";
    json["succeeded"] = succeeded;
    json["failed"] = failed;
    if (previousErrorSummary)
        json["previousErrorSummary"] = toStdString(*previousErrorSummary);
    return toQString(json.dump());
}

std::optional<PlaylistExecutionControlFailure>
PlaylistExecutionControlFailure::fromStoredSummary(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The text may be an ordinary error message rather than JSON. The object check has to come
    // first, because value() throws on any other JSON type.
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_object() || json.value("localizationKey", Json()) != "batchOps.partialFailure")
        return std::nullopt;
    // A missing key becomes null: that refuses the summary for either count, but just means no
    // earlier summary for the last one.
    const Json succeeded = json.value("succeeded", Json());
    const Json failed = json.value("failed", Json());
    const Json previous = json.value("previousErrorSummary", Json());
    // The type checks stand before get(), which would throw on null or text. At least one refusal
    // is required, so succeeded 3 with failed 0 is no failure, while 0 with 1 is.
    if (!succeeded.is_number_integer() || !failed.is_number_integer() || succeeded.get<qint64>() < 0 ||
        failed.get<qint64>() < 1 || !(previous.is_null() || previous.is_string()))
        return std::nullopt;
    PlaylistExecutionControlFailure failure{succeeded.get<qint64>(), failed.get<qint64>(), std::nullopt};
    if (previous.is_string())
        failure.previousErrorSummary = jsonString(previous);
    return failure;
}

bool PlaylistExecutionSession::isHeroSingleRequest() const
{
    return sourceKind == QLatin1String("single_media") && id.startsWith(QLatin1String("hero-"));
}

std::optional<PlaylistExecutionControlFailure> PlaylistExecutionSession::controlFailure() const
{
    if (isTerminal(state))
        return std::nullopt;
    return PlaylistExecutionControlFailure::fromStoredSummary(errorSummary);
}

bool PlaylistExecutionSession::shouldOfferRetry(bool hasRetryableItems) const
{
    // Unfinished organization is offered for retry whatever the state, even while the execution
    // runs or after it completed cleanly.
    if (organizationState == QLatin1String("needs_attention"))
        return true;
    if (!isTerminal(state))
        return false;
    return hasRetryableItems || state != PlaylistExecutionState::completed;
}

// Tests organization first, as shouldOfferRetry does, so the offer and its target agree. It does
// not check that a retry applies: a running execution also gets failedItems.
PlaylistExecutionRetryTarget PlaylistExecutionSession::retryTarget() const
{
    if (organizationState == QLatin1String("needs_attention"))
        return PlaylistExecutionRetryTarget::organization;
    return state == PlaylistExecutionState::cancelled ? PlaylistExecutionRetryTarget::cancelledItems
                                                      : PlaylistExecutionRetryTarget::failedItems;
}

QString PlaylistExecutionSession::downloadGroupId() const
{
    if (isHeroSingleRequest())
        return QStringLiteral("single_") + id;
    const QString playlist = sourcePlaylistId.value_or(QString()).trimmed();
    if (playlist.isEmpty())
        return QStringLiteral("batch_") + id;
    QString hex;
    // Keeps the hex digits of the id, then cuts or zero-pads them to exactly 16. For playlist
    // "PL9" and id "Ab-12x" the digits are "Ab12" and the result is "PL9__sel_ab12000000000000".
    for (const QChar c : id)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            hex += c;
    hex = hex.leftJustified(16, QLatin1Char('0'), true).toLower();
    return playlist + QStringLiteral("__sel_") + hex;
}

} // namespace korvel
