/*
 * Decides which queued rows start next, how long a site's circuit breaker holds them back, and
 * which start errors end a row for good. The functions keep no state; the caller supplies rows,
 * limits and breaker readings. The two recipe errors and shouldTerminallyFailQueuedStart agree
 * through the "code" entry of the error's data, so they must change together.
 */
#include "features/download_runtime/domain/runtime/queue_selection.h"

#include <algorithm>

namespace korvel {

int effectiveMaxConcurrent(int maxConcurrentDownloads) {
    // Only the upper end is capped: 25 gives 10, while zero or a negative setting passes through.
    return std::min(maxConcurrentDownloads, maxParallelDownloadSlots);
}

std::optional<std::chrono::seconds> breakerDispatchHold(bool probeInFlight, int remainingSeconds,
                                                        CircuitBreakerState state) {
    switch (state) {
    case CircuitBreakerState::closed:
        return std::nullopt;
    case CircuitBreakerState::open:
        // 30 s remaining gives 31 s; zero or less is raised to 1 first and gives 2 s.
        return std::chrono::seconds(std::max(remainingSeconds, 1) + 1);
    case CircuitBreakerState::halfOpen:
        if (probeInFlight)
            return std::chrono::seconds(5);
        return std::nullopt;
    }
    return std::nullopt;
}

QList<DownloadEntity> selectQueuedDownloadsForDispatch(const QSet<qint64>& daemonOwnedIds,
                                                       const DownloadRecords& rows,
                                                       const std::function<bool(const DownloadEntity&)>& held,
                                                       int limit) {
    if (limit < 1)
        return {};
    // Sorting indices copies only the rows finally selected and keeps the list position at hand
    // for the last tie-break.
    std::vector<qsizetype> eligible;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DownloadEntity& row = rows[i];
        // The held predicate may be empty, and it is asked only about queued rows the daemon does
        // not own.
        if (row.status == DownloadStatus::queued && !daemonOwnedIds.contains(row.id) && !(held && held(row)))
            eligible.push_back(i);
    }
    std::sort(eligible.begin(), eligible.end(), [&rows](qsizetype ia, qsizetype ib) {
        const DownloadEntity& a = rows[ia];
        const DownloadEntity& b = rows[ib];
        // Each key counts only when those before it tie: priority 5 without a queue position still
        // goes ahead of priority 1 at position 1.
        if (a.priority != b.priority)
            return a.priority > b.priority;
        if (a.queuePosition.has_value() != b.queuePosition.has_value())
            return a.queuePosition.has_value();
        if (a.queuePosition && *a.queuePosition != *b.queuePosition)
            return *a.queuePosition < *b.queuePosition;
        if (a.createdAt != b.createdAt)
            return a.createdAt > b.createdAt;
        // std::sort is not stable, so equal rows need this to keep their list order.
        return ia < ib;
    });
    QList<DownloadEntity> selected;
    for (qsizetype i = 0; i < qsizetype(eligible.size()) && i < limit; ++i)
        selected.append(rows[eligible[size_t(i)]]);
    return selected;
}

AppException browserRecipeMissing() {
    return AppException::download(QStringLiteral("The saved browser download recipe is missing."),
                                  std::nullopt, Json{{"code", browserRecipeMissingCode.toStdString()}});
}

AppException browserRecipeInvalid() {
    return AppException::download(QStringLiteral("The saved browser download recipe is invalid."),
                                  std::nullopt, Json{{"code", browserRecipeInvalidCode.toStdString()}});
}

bool shouldTerminallyFailQueuedStart(const std::exception_ptr& error) {
    if (!error)
        return false;
    // Rethrowing is the way to look inside an exception_ptr. Errors of another type or kind, or
    // without a string code, give false, which leaves the row queued.
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        if (e.kind() != AppException::Kind::download || !e.data().is_object())
            return false;
        const auto code = e.data().find("code");
        if (code == e.data().end() || !code->is_string())
            return false;
        const QString text = QString::fromStdString(code->get<std::string>());
        return text == browserRecipeMissingCode || text == browserRecipeInvalidCode;
    } catch (...) {
        return false;
    }
}

} // namespace korvel
