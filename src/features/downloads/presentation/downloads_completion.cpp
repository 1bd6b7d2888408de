// Completion actions of the downloads notifier: a completed download is
// sorted by the user's rules before it is announced, and completions count
// toward the one-time rating prompt.
#include "features/downloads/presentation/downloads_notifier.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_publication.h"
#include "features/download_runtime/domain/runtime/sorting_rule_service.h"
#include "features/downloads/domain/state/completed_file_scan.h"
#include "features/downloads/presentation/sorting_rules_notifier.h"

#include <QFileInfo>
#include <QPointer>

namespace korvel {

namespace {

// A completed download is first sorted and only then announced, so the notification gets the row
// with its final name and folder. Sorting moves the file, records the new place in the store and
// moves the file back if the store refuses. After an await the coroutines test a QPointer before
// using the notifier. The rating count is separate from this and lives in the preference store.
const QString moveNotRecordedKey = QStringLiteral("downloads.moveNotRecorded");
const QString moveNotRecordedText = QStringLiteral(
    "The file was moved, but Library could not save its new location. Move the file again from Download history.");
const QString ratingShownKey = QStringLiteral("rating_prompt_shown");
const QString ratingCountKey = QStringLiteral("rating_completed_count");
constexpr qint64 ratingThreshold = 10;

} // namespace

// Sorting runs even with notifications off; the switch only suppresses the announcement.
QCoro::Task<> DownloadsNotifier::completeDownload(DownloadEntity row, bool notificationsOn) {
    QPointer<DownloadsNotifier> self(this);
    const DownloadEntity sorted = co_await applyPostCompletionRules(row);
    if (!self || m_disposed || !notificationsOn)
        co_return;
    co_await m_notificationCoordinator->handleTerminal(sorted);
}

// Returns the row that matches where the file is. No rules, rules that failed to load, no matching
// rule and a failed move all give the row back unchanged, so sorting can't stop a completion.
QCoro::Task<DownloadEntity> DownloadsNotifier::applyPostCompletionRules(DownloadEntity row) {
    QPointer<DownloadsNotifier> self(this);
    const std::shared_ptr<SortingRulesNotifier> rules = m_deps.sortingRules;
    if (!rules)
        co_return row;
    const bool loaded = co_await rules->loaded();
    if (!self)
        co_return row;
    if (!loaded) {
        logLine(LogLevel::warning,
                QStringLiteral("Skipping post-completion sorting because rules failed to load: ") + rules->loadError());
        co_return row;
    }
    if (m_disposed)
        co_return row;
    const SortingRuleService service(m_deps.log);
    const std::optional<SortingRule> rule = service.findMatchingRule(row, rules->state());
    if (!rule)
        co_return row;
    const QString oldPath = downloadFilePath(row.savePath, row.filename);
    QString newPath;
    try {
        newPath = co_await service.applyRule(row, *rule);
    } catch (...) {
        if (self)
            logLine(LogLevel::error, QStringLiteral("Unexpected post-completion sorting failure: ") +
                                         LogError(std::current_exception()).text());
        co_return row;
    }
    // An equal path means that the rule left the file where it was, so there is no new location to
    // record.
    if (!self || newPath == oldPath)
        co_return row;
    DownloadEntity moved = row;
    const QFileInfo placed(newPath);
    moved.filename = placed.fileName();
    moved.savePath = placed.absolutePath();
    // Recorded even when the notifier was disposed meanwhile: the file has
    // already moved, and a row naming the old place would lose it.
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    const Result<std::monostate> recorded = co_await store->updateLocation(row.id, moved.filename, moved.savePath);
    if (recorded.isSuccess())
        co_return moved;
    if (self)
        logLine(LogLevel::error, QStringLiteral("DB updateLocation after sorting failed; restoring the file: ") +
                                     LogError(recorded.exceptionOrNull()).text());
    // The file goes back to the old path, which the store still names. An exception here means
    // that it stays at the new one.
    bool restored = true;
    try {
        co_await publishFileWithoutReplacement(newPath, oldPath);
    } catch (...) {
        restored = false;
    }
    // The returned row follows the file and not the store: the original after a rollback, the
    // moved one otherwise.
    if (restored || !self)
        co_return restored ? row : moved;
    logLine(LogLevel::error, QStringLiteral("Post-completion sorting rollback failed"));
    if (!m_disposed)
        publish(DownloadsState::Change::showing(UserText{moveNotRecordedKey, moveNotRecordedText, {}}));
    co_return moved;
}

// Counts completions until the prompt has been shown, then stops counting. A stored 8 becomes 9
// and returns; a stored 9 becomes 10, which is no longer below the threshold, so the flag is set
// and the callback runs.
void DownloadsNotifier::checkRatingTrigger() {
    const std::shared_ptr<PreferenceStore> preferences = m_deps.preferences;
    if (!preferences || preferences->getBool(ratingShownKey).value_or(false))
        return;
    const qint64 count = preferences->getInt(ratingCountKey).value_or(0) + 1;
    detach(preferences->setInt(ratingCountKey, count), this);
    if (count < ratingThreshold)
        return;
    detach(preferences->setBool(ratingShownKey, true), this);
    if (m_deps.onRatingTriggered)
        m_deps.onRatingTriggered();
}

} // namespace korvel
