/*
 * Holds the composer's decisions as plain functions without state or signals: the caller passes
 * the rows, the current time and the flags, and gets back the failure to offer, whether a send may
 * start, or the analytics properties of a send result.
 */
#include "features/support/presentation/messages_composer_rules.h"

#include "core/errors/app_exception.h"

namespace korvel {

std::optional<FailedRow> attachableFailure(const QList<FailedRow>& rows,
                                           const std::optional<QString>& dismissedId, Instant now) {
    const Instant oldest = now - std::chrono::hours(24);
    std::optional<FailedRow> newest;
    for (const FailedRow& row : rows) {
        // An empty optional equals no id, so while nothing is dismissed only the age can rule a
        // row out.
        if (row.id == dismissedId || row.at < oldest)
            continue;
        if (!newest || row.at > newest->at)
            newest = row;
    }
    return newest;
}

bool composerCanSend(const QString& text, bool hasCard, bool sending) {
    return !sending && (!text.trimmed().isEmpty() || hasCard);
}

QVariantMap sendResultProperties(const std::exception_ptr& failure, bool hasCard, bool logChip,
                                 const QString& kind, qsizetype timeZoneNameLength) {
    QVariantMap properties{
        {QStringLiteral("outcome"), failure ? QStringLiteral("failed") : QStringLiteral("ok")},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("has_card"), hasCard},
        {QStringLiteral("has_log"), logChip},
        {QStringLiteral("tz_len"), timeZoneNameLength}};
    if (!failure)
        return properties;
    // These defaults stand for a failure that is not a network AppException.
    int status = 0;
    QString code = QStringLiteral("not_network");
    // An exception_ptr shows its type only when rethrown; the catch-all below keeps every other
    // exception from leaving this function.
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        if (e.kind() == AppException::Kind::network) {
            status = e.statusCode().value_or(0);
            const QString backendCode =
                e.data().is_string() ? QString::fromStdString(e.data().get<std::string>()) : QString();
            // A code of 41 characters is reported as empty, not cut short.
            code = backendCode.size() <= 40 ? backendCode : QString();
        }
    } catch (...) {
    }
    properties.insert(QStringLiteral("status"), status);
    properties.insert(QStringLiteral("code"), code);
    return properties;
}

} // namespace korvel
