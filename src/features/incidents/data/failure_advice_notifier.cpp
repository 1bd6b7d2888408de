/*
 * Follows each failure card from its first showing to the outcome of a retry, and keeps the advice
 * that proved useless. cardShown records the time, cardRetried turns it into a pending retry, and
 * observe waits for that download to fail again before it asks disprovenBy for a record. adviceFor
 * then weighs the stored record in for later cards. Disproven records and reported keys are saved
 * in the preferences; showing times and pending retries live in memory and end with the process.
 */
#include "features/incidents/data/failure_advice_notifier.h"

#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/incidents/data/incident_rows.h"

#include <QCoreApplication>

namespace korvel {

namespace {

// The separators keep neighbouring parts apart: without them "ab" with "c" and "a" with "bc" would
// give the same key.
QString shownKey(const QString& downloadKey, const QString& errorCode, const QString& adviceId)
{
    return downloadKey + QLatin1Char('|') + errorCode + QLatin1Char('|') + adviceId;
}

} // namespace

FailureAdviceNotifier::FailureAdviceNotifier(std::shared_ptr<PreferenceStore> preferences,
                                             std::shared_ptr<AdviceEvents> events,
                                             std::shared_ptr<const PublishedAdvice> published, QString appVersion,
                                             std::shared_ptr<const Clock> clock, QObject* parent)
    : StateNotifier(FailureAdviceState{}, parent)
    , m_preferences(requiredPort(std::move(preferences), "FailureAdviceNotifier", "preferences"))
    , m_events(requiredPort(std::move(events), "FailureAdviceNotifier", "advice events"))
    , m_published(requiredPort(std::move(published), "FailureAdviceNotifier", "published advice"))
    , m_appVersion(std::move(appVersion))
    , m_clock(requiredPort(std::move(clock), "FailureAdviceNotifier", "clock"))
{
    // Runs last because it needs both the preferences and the application version.
    load();
}

// Absent text or anything but a JSON object leaves the empty state.
void FailureAdviceNotifier::load()
{
    const std::optional<QString> stored = m_preferences->getString(QString::fromLatin1(storageKey));
    if (!stored)
        return;
    const Json json = parseJsonLenient(stored->toUtf8());
    if (!json.is_object())
        return;
    FailureAdviceState loaded;
    if (const auto list = json.find("disproven"); list != json.end() && list->is_array()) {
        for (const Json& item : *list) {
            const std::optional<DisprovenAdvice> record = DisprovenAdvice::tryParse(item);
            // Entries are judged one by one, so a malformed one does not cost the others. Records
            // of another version are skipped here and vanish from the store at the next save.
            if (record && record->appVersion == m_appVersion)
                loaded.disproven.insert(record->errorCode, *record);
        }
    }
    if (const auto list = json.find("reported"); list != json.end() && list->is_array()) {
        for (const Json& item : *list) {
            // Keeps the saved order, oldest first, which the trimming in cardShown relies on.
            if (item.is_string())
                m_reported.append(jsonString(item));
        }
    }
    setState(std::move(loaded));
}

// Writes both lists as one value, so a change to either stores the other again as well.
void FailureAdviceNotifier::save()
{
    Json disproven = Json::array();
    for (const DisprovenAdvice& record : state().disproven) {
        if (record.appVersion == m_appVersion)
            disproven.push_back(record.toJson());
    }
    Json reported = Json::array();
    for (const QString& key : m_reported)
        reported.push_back(toStdString(key));
    const Json json{{"disproven", disproven}, {"reported", reported}};
    // The write is queued with the store, which finishes it before it goes;
    // a task holding the store itself would keep it, and its writes, past
    // the owner that let it go.
    detach(m_preferences->setString(QString::fromLatin1(storageKey), QString::fromStdString(json.dump())),
           QCoreApplication::instance());
}

void FailureAdviceNotifier::cardShown(const QString& adviceId, const QString& downloadKey, const QString& errorCode)
{
    const QString key = shownKey(downloadKey, errorCode, adviceId);
    // Only the first showing sets the time; drawing the card again must not restart the wait that
    // a retry is measured by.
    if (!m_shown.contains(key))
        m_shown.insert(key, m_clock->now());
    // Leaves the advice out, unlike the key above: a download that fails with one error and shows
    // advice a, then b, gets two showing times but one event.
    const QString reportKey = downloadKey + QLatin1Char('|') + errorCode;
    if (m_reported.contains(reportKey))
        return;
    m_reported.append(reportKey);
    // With 201 keys the single oldest one is removed, leaving 200. A pair dropped this way is
    // reported again if its card returns.
    if (m_reported.size() > maxReported)
        m_reported.remove(0, m_reported.size() - maxReported);
    // Saved before the event is sent, so an event that fails is not tried again for this pair.
    save();
    try {
        m_events->track(QStringLiteral("failure_advice_shown"), {{QStringLiteral("download_key"), downloadKey},
                                                              {QStringLiteral("error_code"), errorCode},
                                                              {QStringLiteral("advice_id"), adviceId}});
    } catch (...) {
        appLogger().debug(QStringLiteral("Failure advice event not sent"));
    }
}

std::optional<Instant> FailureAdviceNotifier::firstShownAt(const QString& adviceId, const QString& downloadKey,
                                                           const QString& errorCode) const
{
    const auto found = m_shown.constFind(shownKey(downloadKey, errorCode, adviceId));
    if (found == m_shown.cend())
        return std::nullopt;
    return *found;
}

void FailureAdviceNotifier::cardRetried(qint64 downloadId, const QString& adviceId, const QString& downloadKey,
                                        const QString& errorCode)
{
    const Instant now = m_clock->now();
    // Without a recorded showing the time falls back to now, which makes the wait zero.
    const Instant shownAt = firstShownAt(adviceId, downloadKey, errorCode).value_or(now);
    // Replaces an earlier pending retry of the same download and starts with left as false.
    m_pending.insert(downloadId, Pending{false, CardRetry{downloadKey, errorCode, adviceId, shownAt, now}});
}

void FailureAdviceNotifier::cardRetryRefused(qint64 downloadId)
{
    // A refused retry never starts, so a later failure must not be taken for its outcome.
    m_pending.remove(downloadId);
}

void FailureAdviceNotifier::observe(const DownloadRecords& downloads)
{
    if (m_pending.isEmpty())
        return;
    // Works on a copy of the keys because the loop removes entries from the hash.
    const QList<qint64> ids = m_pending.keys();
    for (const qint64 id : ids) {
        const auto download = std::find_if(downloads.begin(), downloads.end(),
                                           [id](const DownloadEntity& d) { return d.id == id; });
        // A download that is gone, completed or cancelled ends the wait without a lesson.
        if (download == downloads.end() || download->status == DownloadStatus::completed
            || download->status == DownloadStatus::cancelled) {
            m_pending.remove(id);
            continue;
        }
        Pending& pending = m_pending[id];
        if (download->status != DownloadStatus::failed) {
            // Marks that the retry really began. The sequence failed, running, failed is ignored
            // at first, marked here, then judged below.
            pending.left = true;
            continue;
        }
        // Still failed from before the retry began: nothing to learn yet.
        if (!pending.left)
            continue;
        // Copied before the removal, which invalidates the reference pending.
        const CardRetry retry = pending.retry;
        // Removed before the judgement, so one retry is judged once even when no record comes of
        // it.
        m_pending.remove(id);
        const QString code = failedRowOf(*download).code;
        const std::optional<DisprovenAdvice> record = disprovenBy(
            retry, m_appVersion, code, m_clock->now(), m_published->adviceFor(code));
        if (!record)
            continue;
        FailureAdviceState next = state();
        // Replaces an older record of the same error code.
        next.disproven.insert(record->errorCode, *record);
        setState(std::move(next));
        save();
    }
}

CardAdvice FailureAdviceNotifier::adviceFor(const std::optional<QString>& defaultId, const QString& downloadKey,
                                            const QString& errorCode) const
{
    // Looked up by error code alone, so a record learnt from one download is also put forward for
    // others.
    const auto disproven = state().disproven.constFind(errorCode);
    return cardAdvice(m_appVersion, defaultId,
                      disproven == state().disproven.cend() ? std::nullopt : std::optional(*disproven), downloadKey,
                      errorCode, m_published->adviceFor(errorCode));
}

} // namespace korvel
