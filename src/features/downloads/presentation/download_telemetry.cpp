/*
 * Turns what happens to a download row into breadcrumbs, usage events and failure reports. Free
 * functions build the payloads from the row, its run times and the engine's step record, reading
 * neither clock nor ports, and the DownloadTelemetry methods fetch those inputs and send the
 * result. Completion, cancellation and failure each take the row's step record by its id. A
 * failure goes further: its facts are gathered at once, then a detached coroutine adds the engine
 * version and the outcome of the report before recording them. The same key, built from row id and
 * creation time, goes into the events of a row so they can be joined.
 */
#include "features/downloads/presentation/download_telemetry.h"

#include "core/logging/pii_scrubber.h"
#include "core/network/breadcrumbs.h"
#include "core/services/analytics/usage_events.h"
#include "core/services/backend/backend_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/download_runtime/domain/runtime/retry_request.h"
#include "features/downloads/presentation/download_failure_reports.h"
#include "features/media_types/domain/vault_download_paths.h"
#include "features/support/domain/failure_facts_recorder.h"

namespace korvel {

namespace {

using Code = DownloadErrorCode;

// Counted in QString code units, before the ellipsis that truncateForTelemetry appends.
constexpr qsizetype telemetryTextLimit = 500;

// None when the start was never noted, so a missing measurement stays distinct from 0 ms.
// Fractions of a millisecond are dropped, and the result is negative when `to` lies before `from`.
std::optional<qint64> millisBetween(std::optional<Instant> from, Instant to) {
    if (!from)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - *from).count();
}

// An absent number becomes an invalid QVariant, so the event keeps the key with an empty value
// instead of losing it.
QVariant orNull(std::optional<qint64> value) {
    return value ? QVariant(*value) : QVariant();
}

// The match is case-sensitive, so a caller that wants to ignore case passes lowercased text and
// lowercase needles. Needles are read as Latin-1.
bool containsAny(const QString& text, std::initializer_list<const char*> needles) {
    return std::any_of(needles.begin(), needles.end(),
                       [&text](const char* needle) { return text.contains(QLatin1String(needle)); });
}

// The phase by code alone, without regard to the download method. Codes not named here fall to
// "extraction", and because of the default branch a newly added enumerator lands there without a
// compiler warning.
QString phaseOf(Code code) {
    switch (code) {
    case Code::networkOffline:
    case Code::networkTimeout:
    case Code::serverError:
    case Code::connectionRefused:
    case Code::sslError:
        return QStringLiteral("download");
    case Code::ffmpegError:
        return QStringLiteral("conversion");
    case Code::diskFull:
    case Code::permissionDenied:
    case Code::pathNotFound:
        return QStringLiteral("post_process");
    case Code::unknown:
        return QStringLiteral("unknown");
    default:
        return QStringLiteral("extraction");
    }
}

// What the breadcrumb and the error event say of the failure: the message
// with personal data scrubbed away.
QString telemetryErrorText(const DownloadEntity& row, const TextScrubber& scrub) {
    // A row without a message yields the word "unknown", which passes through the scrubber like
    // any other text.
    return scrub(row.errorMessage.value_or(QStringLiteral("unknown")));
}

QVariant jsonToVariant(const Json& value) {
    if (value.is_null())
        return QVariant();
    if (value.is_boolean())
        return value.get<bool>();
    // Integers are tested before numbers in general, since is_number() is true for them too: 3
    // stays a qint64, while 3.5 becomes a double.
    if (value.is_number_integer())
        return qint64(value.get<std::int64_t>());
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Only arrays and objects are left for this line in ordinary JSON; they travel as their
    // serialized text, so {"a":1} arrives as a string and not as a nested map.
    return QString::fromStdString(value.dump());
}

} // namespace

// Row 7 whose creation time counts 1500 clock ticks gets "7:1500". The tick is the clock's own
// unit, not necessarily a millisecond. A changed creation time would give the same row another key
// and break the link between its events.
QString buildDownloadTelemetryKey(Instant createdAt, qint64 id) {
    return QString::number(id) + QLatin1Char(':') + QString::number(createdAt.time_since_epoch().count());
}

// One body for each row still in a slot-occupying status, in the order of the rows; the list is
// empty when there is none. The phase is the row's stored status, so this has to read the rows
// before recovery rewrites that status.
QList<QVariantMap> buildStartupInterruptions(const DownloadRecords& rows) {
    QList<QVariantMap> bodies;
    for (const DownloadEntity& row : rows) {
        if (!DownloadStatusFamily::occupiesSlot(row.status))
            continue;
        bodies.append({{QStringLiteral("method"), row.downloadMethod},
                       {QStringLiteral("platform"), row.platform},
                       {QStringLiteral("download_key"), buildDownloadTelemetryKey(row.createdAt, row.id)},
                       {QStringLiteral("phase"), toString(row.status)},
                       {QStringLiteral("attempt_index"), row.retryCount},
                       {QStringLiteral("downloaded_bytes"), row.downloadedBytes},
                       {QStringLiteral("total_bytes"), row.totalBytes}});
    }
    return bodies;
}

// The error event and the failure report both get their code here, so the two agree on one row.
DownloadErrorCode resolveTelemetryErrorCode(const DownloadEntity& row) {
    return storedFailureCode(row);
}

QString classifyDownloadErrorPhase(const DownloadEntity& row, DownloadErrorCode code) {
    // The yt-dlp engine meets these while downloading, not while extracting.
    static const QSet<Code> downloadTime{Code::loginRequired,     Code::botWall,       Code::accessDenied,
                                         Code::formatUnavailable, Code::cookieDbLocked, Code::jsRuntimeUnavailable,
                                         Code::potUnavailable,    Code::browserContextRequired};
    // A loginRequired failure of a yt-dlp row is therefore "download", while the same code on a
    // row of another method falls through to phaseOf and gives "extraction".
    if (row.isYtdlpDownload() && downloadTime.contains(code))
        return QStringLiteral("download");
    return phaseOf(code);
}

// A text of 620 units comes back as its first 500 plus the ellipsis, 501 in all; one of exactly
// 500 is returned unchanged.
QString truncateForTelemetry(const QString& text) {
    return text.size() <= telemetryTextLimit ? text : text.left(telemetryTextLimit) + QStringLiteral("…");
}

// The message is scrubbed first and shortened afterwards. The other way round, the cut could leave
// half of a personal value that the scrubber no longer recognizes.
QVariantMap buildDownloadErrorEvent(const DownloadEntity& row, bool terminal, const TextScrubber& scrub) {
    const DownloadErrorCode code = resolveTelemetryErrorCode(row);
    return {{QStringLiteral("method"), row.downloadMethod},
            {QStringLiteral("error"), truncateForTelemetry(telemetryErrorText(row, scrub))},
            {QStringLiteral("error_code"), toString(code)},
            {QStringLiteral("error_phase"), classifyDownloadErrorPhase(row, code)},
            {QStringLiteral("platform"), row.platform},
            {QStringLiteral("download_key"), buildDownloadTelemetryKey(row.createdAt, row.id)},
            {QStringLiteral("attempt_index"), row.retryCount},
            {QStringLiteral("terminal"), terminal}};
}

// Insertion order matters, because QVariantMap::insert replaces an existing key: the engine's
// output can override the base fields above it, while the fields inserted after the loop override
// the engine's.
QVariantMap buildDownloadCompleteEvent(const DownloadEntity& row, const DownloadRunTimes& times, Instant now,
                                       const EngineStepRecord& engine, std::optional<qint64> maxStallMs) {
    QVariantMap event{{QStringLiteral("method"), row.downloadMethod},
                      {QStringLiteral("size_bytes"), row.totalBytes},
                      {QStringLiteral("platform"), row.platform},
                      {QStringLiteral("duration_ms"), orNull(millisBetween(times.startedAt, now))},
                      {QStringLiteral("post_process_ms"), orNull(millisBetween(times.postProcessFirstStartedAt, now))},
                      {QStringLiteral("attempt_index"), row.retryCount}};
    const Json& output = engine.output;
    // This key is present in each completion event, with an empty value when the engine named no
    // encoder or gave no object.
    event.insert(QStringLiteral("encoder_used"),
                 output.is_object() && output.contains("encoder_used") ? jsonToVariant(output["encoder_used"]) : QVariant());
    if (output.is_object()) {
        for (auto it = output.begin(); it != output.end(); ++it) {
            // encoder_used is already in the map, and other null values are left out instead of
            // being sent empty.
            if (it.key() != "encoder_used" && !it.value().is_null())
                event.insert(QString::fromStdString(it.key()), jsonToVariant(it.value()));
        }
    }
    const QString key = buildDownloadTelemetryKey(row.createdAt, row.id);
    if (!key.isEmpty())
        event.insert(QStringLiteral("download_key"), key);
    // Sent only when both times are known and in order, which keeps a negative duration out. A
    // start at 1000 ms and first bytes at 1250 ms give 250.
    if (times.startedAt && times.firstBytesAt && *times.firstBytesAt >= *times.startedAt)
        event.insert(QStringLiteral("first_byte_ms"), *millisBetween(times.startedAt, *times.firstBytesAt));
    if (engine.keptRead)
        event.insert(QStringLiteral("kept_read"), *engine.keptRead);
    // Unlike kept_read, which is left out when unknown, this key is always there and empty when
    // nothing was measured.
    event.insert(QStringLiteral("max_stall_ms"), orNull(maxStallMs));
    // The two counters go out only together with a delivery mode, so zeros are not reported for a
    // run that recorded none.
    if (engine.delivery) {
        event.insert(QStringLiteral("delivery_mode"), *engine.delivery);
        event.insert(QStringLiteral("frame_guard_decodes"), engine.frameGuardDecodes);
        event.insert(QStringLiteral("digest_native_failures"), engine.digestNativeFailures);
    }
    return event;
}

// The phase comes from `previous`, the status the caller passes for the time before the cancel,
// and not from row.status.
QVariantMap buildDownloadCancelEvent(const DownloadEntity& row, DownloadStatus previous, const DownloadRunTimes& times,
                                     Instant now, const EngineStepRecord& engine) {
    QVariantMap event{{QStringLiteral("method"), row.downloadMethod},
                      {QStringLiteral("platform"), row.platform},
                      {QStringLiteral("download_key"), buildDownloadTelemetryKey(row.createdAt, row.id)},
                      {QStringLiteral("phase"), toString(previous)},
                      {QStringLiteral("elapsed_ms"), orNull(millisBetween(times.startedAt, now))},
                      {QStringLiteral("attempt_index"), row.retryCount},
                      {QStringLiteral("downloaded_bytes"), row.downloadedBytes},
                      {QStringLiteral("total_bytes"), row.totalBytes}};
    // Engine output is added only for a cancel during conversion, and only these two keys of it; a
    // cancel in another status sends the base fields alone.
    if (previous == DownloadStatus::converting && engine.output.is_object()) {
        for (const char* name : {"encoder_used", "output_tuple"}) {
            if (engine.output.contains(name))
                event.insert(QString::fromLatin1(name), jsonToVariant(engine.output[name]));
        }
    }
    return event;
}

QString buildDownloadErrorMetadata(const DownloadEntity& row, DownloadErrorCode code) {
    // The detail parsed out of the stored message, else the whole message, else an empty string,
    // with which all the text flags below are false.
    const QString detail = row.errorMessage
                               ? DownloadErrorCodeX::detailFromStoredMessage(row.errorMessage).value_or(*row.errorMessage)
                               : QString();
    // Lowercased for the matching only, as the needles are lowercase: "HTTP Error 403" then meets
    // "http error 403". The excerpt keeps the original case.
    const QString probe = detail.toLower();
    const QString url = row.url.toLower();
    // Decided before the login flag, which it suppresses: "Sign in to confirm you're not a bot"
    // contains the login phrase "sign in to confirm" as well, but is to count as a bot wall only.
    const bool botWall = probe.contains(QLatin1String("not a bot"));
    const Json metadata{
        {"download_method", row.downloadMethod.toStdString()},
        {"quality_label", row.qualityLabel.value_or(QString()).toStdString()},
        {"is_ytdlp", row.isYtdlpDownload()},
        {"is_youtube", row.platform == QLatin1String("youtube") || url.contains(QLatin1String("youtube.com")) ||
                           url.contains(QLatin1String("youtu.be"))},
        {"has_source_url", !row.sourceUrl.isEmpty()},
        {"downloaded_bytes", row.downloadedBytes},
        {"total_bytes", row.totalBytes},
        {"has_playlist_context", row.playlistId.has_value()},
        // yt-dlp downloads every URL in HTTP chunks.
        {"has_http_chunking", row.isYtdlpDownload()},
        {"looks_like_http_403", containsAny(probe, {"http error 403", "403: forbidden", "http_403_forbidden", "status 403"})},
        {"looks_like_bot_wall", botWall},
        {"looks_like_login_required",
         !botWall && containsAny(probe, {"login required", "sign in to confirm", "requested authentication"})},
        {"looks_like_cookie_db_locked", containsAny(probe, {"cookie database", "could not copy chrome cookie",
                                                            "failed to decrypt with dpapi", "cookies.sqlite"})},
        {"looks_like_js_runtime_issue",
         containsAny(probe, {"n challenge solving failed", "signature solving failed", "external javascript runtime",
                             "no usable javascript runtime", "deno:"})},
        {"looks_like_format_unavailable",
         containsAny(probe, {"format is not available", "requested format is not available"})},
        {"has_raw_ytdlp_error", probe.contains(QLatin1String("raw yt-dlp error"))},
        {"error_detail_excerpt", truncateForTelemetry(detail).toStdString()},
        {"error_phase", phaseOf(code).toStdString()},
        {"error_code", toString(code).toStdString()}};
    return QString::fromStdString(metadata.dump());
}

// The methods below use these pointers without a null test, so each one, including both inside
// `facts`, passes through requiredPort before it is stored.
DownloadTelemetry::DownloadTelemetry(std::shared_ptr<UsageEvents> events,
                                     std::shared_ptr<Breadcrumbs> breadcrumbs,
                                     std::shared_ptr<DownloadFailureReports> failureReports,
                                     std::shared_ptr<EngineStepRecords> engineStats, FailureFactsPorts facts,
                                     std::shared_ptr<const Clock> clock)
    : m_events(requiredPort(std::move(events), "DownloadTelemetry", "usage events"))
    , m_breadcrumbs(requiredPort(std::move(breadcrumbs), "DownloadTelemetry", "breadcrumbs"))
    , m_failureReports(requiredPort(std::move(failureReports), "DownloadTelemetry", "failure reports"))
    , m_engineStats(requiredPort(std::move(engineStats), "DownloadTelemetry", "engine stats"))
    , m_facts{requiredPort(std::move(facts.recorder), "DownloadTelemetry", "failure facts"),
              requiredPort(std::move(facts.context), "DownloadTelemetry", "failure facts context")}
    , m_clock(requiredPort(std::move(clock), "DownloadTelemetry", "clock")) {}

// Leaves a breadcrumb only; the first usage event of a row comes with downloadStarted.
void DownloadTelemetry::downloadAdded(const DownloadEntity& row) {
    m_breadcrumbs->addBreadcrumb(
        QStringLiteral("Download added"),
        Json{{"status", toString(row.status).toStdString()}, {"method", row.downloadMethod.toStdString()}});
}

void DownloadTelemetry::downloadStarted(const DownloadEntity& row, const std::optional<RetryNote>& note) {
    QVariantMap event{{QStringLiteral("method"), row.downloadMethod},
                      {QStringLiteral("platform"), row.platform},
                      {QStringLiteral("download_key"), buildDownloadTelemetryKey(row.createdAt, row.id)},
                      {QStringLiteral("attempt_index"), row.retryCount}};
    // Without a note the event has no retry_source key at all, which tells a plain start from a
    // retry. The advice id is optional even within a note.
    if (note) {
        event.insert(QStringLiteral("retry_source"), retrySourceTelemetryName(note->source));
        if (note->adviceId)
            event.insert(QStringLiteral("advice_id"), *note->adviceId);
    }
    m_events->track(QStringLiteral("download_start"), event);
}

void DownloadTelemetry::downloadCompleted(const DownloadEntity& row, const DownloadRunTimes& times) {
    m_breadcrumbs->addBreadcrumb(
        QStringLiteral("Download completed"),
        Json{{"bytes", row.totalBytes}, {"method", row.downloadMethod.toStdString()}});
    m_events->track(QStringLiteral("download_complete"),
                    buildDownloadCompleteEvent(row, times, m_clock->now(), m_engineStats->take(row.id),
                                               times.maxStallMs));
}

void DownloadTelemetry::downloadCancelled(const DownloadEntity& row, const DownloadRunTimes& times,
                                          DownloadStatus previous) {
    m_events->track(
        QStringLiteral("download_cancel"),
        buildDownloadCancelEvent(row, previous, times, m_clock->now(), m_engineStats->take(row.id)));
}

namespace {

using FactsPorts = DownloadTelemetry::FailureFactsPorts;

// The facts take the engine version and whether the backend accepted the
// report; nobody waits for either.
QCoro::Task<> reportAndRecord(std::shared_ptr<DownloadFailureReports> reports, FactsPorts ports,
                              DownloadErrorReport report, FailureFacts facts) {
    // The parameters are taken by value because this coroutine is detached and may outlive both
    // its caller and the DownloadTelemetry object; references would dangle after the first
    // suspension. The facts are recorded last, since they need both awaited answers, and an
    // exception from an earlier step skips the later ones.
    auto reading = ports.context->installedEngine();
    facts.engine = co_await std::move(reading);
    auto submitting = reports->submit(std::move(report));
    facts.reported = co_await std::move(submitting);
    auto recording = ports.recorder->recordFailure(std::move(facts));
    co_await std::move(recording);
}

// For failures that are not submitted as a report: `reported` keeps the value factsOf gave it, and
// only the engine version is filled in.
QCoro::Task<> recordUnreported(FactsPorts ports, FailureFacts facts) {
    auto reading = ports.context->installedEngine();
    facts.engine = co_await std::move(reading);
    auto recording = ports.recorder->recordFailure(std::move(facts));
    co_await std::move(recording);
}

} // namespace

void DownloadTelemetry::downloadFailed(const DownloadEntity& row, const DownloadRunTimes&, bool recovering) {
    // The error event carries no engine fields, so the result is discarded.
    m_engineStats->take(row.id);
    const DownloadErrorCode code = resolveTelemetryErrorCode(row);
    m_breadcrumbs->addBreadcrumb(QStringLiteral("Download failed"),
                                 Json{{"error", telemetryErrorText(row, scrubString).toStdString()},
                                      {"method", row.downloadMethod.toStdString()}});
    // `terminal` is the reverse of `recovering`: a failure that is still being recovered from is
    // sent with false.
    m_events->track(QStringLiteral("download_error"), buildDownloadErrorEvent(row, !recovering, scrubString));
    // What is downloaded into the vault is private: its failures are not reported.
    if (VaultDownloadDestination::looksLikeInboxPath(row.savePath))
        return;
    DownloadErrorReport report;
    report.errorCode = toString(code);
    report.errorMessage = row.errorMessage.value_or(QStringLiteral("unknown"));
    report.errorPhase = classifyDownloadErrorPhase(row, code);
    report.metadata = buildDownloadErrorMetadata(row, code);
    report.platform = row.platform;
    // Built in a statement of its own, before `report` is moved away below, because it reads
    // report.errorPhase.
    FailureFacts facts = factsOf(row, code, report.errorPhase);
    detach(reportAndRecord(m_failureReports, m_facts, std::move(report), std::move(facts)), nullptr);
}

// Tells only the failure facts, with the phase fixed to "extraction" and the code given by the
// caller instead of the one stored in the row.
void DownloadTelemetry::extractionFailed(const DownloadEntity& row, DownloadErrorCode code) {
    detach(recordUnreported(m_facts, factsOf(row, code, QStringLiteral("extraction"))), nullptr);
}

// Time and proxy are read here, at the moment of the failure, because they may have changed by the
// time the coroutines finish waiting. The values are positional, so they must follow the field
// order of FailureFacts.
FailureFacts DownloadTelemetry::factsOf(const DownloadEntity& row, DownloadErrorCode code, const QString& phase) const {
    return FailureFacts{QString::number(row.id), row.platform,  toString(code), phase, m_clock->now(),
                        std::nullopt,            m_facts.context->proxyInUseNow(), false};
}

} // namespace korvel
