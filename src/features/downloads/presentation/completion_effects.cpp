/*
 * Handles what follows a completed download: complete() passes the row through the sorting rules
 * and hands the result to the notification coordinator, while countTowardRating() counts
 * completions separately. The coroutines may resume after stop() or after this object is gone, so
 * they hold local copies of the shared pointers they wait on and consult two lifetimes: `alive`
 * follows the object, and `running` also ends with stop(). A file move and its database record are
 * kept in step by moving the file back when recording fails.
 */
#include "features/downloads/presentation/completion_effects.h"

#include "features/downloads/presentation/required_log.h"
#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/domain/runtime/sorting_rule_service.h"
#include "features/downloads/domain/state/completed_file_scan.h"
#include "features/downloads/presentation/download_notification_coordinator.h"
#include "features/downloads/presentation/sorting_rules_notifier.h"

#include <QFileInfo>

namespace korvel {

namespace {

const QString moveNotRecordedKey = QStringLiteral("downloads.moveNotRecorded");
const QString moveNotRecordedText = QStringLiteral(
    "The file was moved, but Library could not save its new location. Move the file again from Download history.");
const QString ratingShownKey = QStringLiteral("rating_prompt_shown");
const QString ratingCountKey = QStringLiteral("rating_completed_count");
constexpr qint64 ratingThreshold = 10;

} // namespace

CompletionEffects::CompletionEffects(Deps deps, DownloadNotificationCoordinator& notifications, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_notifications(notifications) {
    // Both are later used without a null check, whereas sortingRules and preferences may be null.
    requiredPort(m_deps.ratingPrompt, "CompletionEffects", "rating prompt");
    requireLog(m_deps.log, "CompletionEffects");
}

// Coroutines already under way see `running` end but `alive` hold, so they can still log and
// finish recording a move.
void CompletionEffects::stop() {
    m_running.end();
}

void CompletionEffects::logLine(LogLevel level, const QString& line) const {
    m_deps.log(level, line);
}

QCoro::Task<> CompletionEffects::complete(DownloadEntity row, bool notificationsOn) {
    const Lifetime running(m_running);
    const DownloadEntity sorted = co_await applySortingRules(row);
    // The sorting has been done by now even with notifications off; only the announcement is
    // dropped.
    if (!running || !notificationsOn)
        co_return;
    co_await m_notifications.handleTerminal(sorted);
}

QCoro::Task<DownloadEntity> CompletionEffects::applySortingRules(DownloadEntity row) {
    const Lifetime alive(this);
    const Lifetime running(m_running);
    const std::shared_ptr<SortingRulesNotifier> rules = m_deps.sortingRules;
    if (!rules)
        co_return row;
    const bool loaded = co_await rules->loaded();
    // Checked before logLine, which reads a member. `running` is tested only further down, so a
    // failed load is logged even after stop().
    if (!alive)
        co_return row;
    if (!loaded) {
        logLine(LogLevel::warning,
                QStringLiteral("Skipping post-completion sorting because rules failed to load: ") + rules->loadError());
        co_return row;
    }
    if (!running)
        co_return row;
    const SortingRuleService service(m_deps.log);
    const std::optional<SortingRule> rule = service.findMatchingRule(row, rules->state());
    if (!rule)
        co_return row;
    // Needed twice: an equal new path means that nothing moved, and a rollback needs it as its
    // destination.
    const QString oldPath = downloadFilePath(row.savePath, row.filename);
    QString newPath;
    // A failing rule does not stop the completion; the row goes on unsorted and can still be
    // announced.
    try {
        newPath = co_await service.applyRule(row, *rule);
    } catch (...) {
        if (alive)
            logLine(LogLevel::error, QStringLiteral("Unexpected post-completion sorting failure: ") +
                                         LogError(std::current_exception()).text());
        co_return row;
    }
    if (!alive || newPath == oldPath)
        co_return row;
    DownloadEntity moved = row;
    const QFileInfo placed(newPath);
    moved.filename = placed.fileName();
    moved.savePath = placed.absolutePath();
    // Recorded even after stop(): the file has already moved, and a row
    // naming the old place would lose it.
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    const Result<std::monostate> recorded = co_await store->updateLocation(row.id, moved.filename, moved.savePath);
    if (recorded.isSuccess())
        co_return moved;
    if (alive)
        logLine(LogLevel::error, QStringLiteral("DB updateLocation after sorting failed; restoring the file: ") +
                                     LogError(recorded.exceptionOrNull()).text());
    bool restored = true;
    try {
        co_await publishFileWithoutReplacement(newPath, oldPath);
    } catch (...) {
        // The file could not be put back, so the row returned below has to name the new path.
        restored = false;
    }
    if (restored || !alive)
        co_return restored ? row : moved;
    logLine(LogLevel::error, QStringLiteral("Post-completion sorting rollback failed"));
    // The user is told only while running, but the log line above is written after stop() too.
    if (running)
        Q_EMIT failed(UserText{moveNotRecordedKey, moveNotRecordedText, {}});
    co_return moved;
}

void CompletionEffects::countTowardRating() {
    const std::shared_ptr<PreferenceStore> preferences = m_deps.preferences;
    if (!preferences || preferences->getBool(ratingShownKey).value_or(false))
        return;
    // A stored count of 8 becomes 9 and returns below; 9 becomes 10, which reaches the threshold
    // and offers the prompt.
    const qint64 count = preferences->getInt(ratingCountKey).value_or(0) + 1;
    detach(preferences->setInt(ratingCountKey, count), this);
    if (count < ratingThreshold)
        return;
    // Set along with the offer, whatever the user then answers; once it is stored, the check at
    // the top ends the counting.
    detach(preferences->setBool(ratingShownKey, true), this);
    m_deps.ratingPrompt->offer();
}

} // namespace korvel
