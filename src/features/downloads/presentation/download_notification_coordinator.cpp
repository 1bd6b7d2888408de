/*
 * Decides which finished downloads are announced, when, and as what message, and hands each
 * message to the in-app list and the desktop. A finished download without a group goes out
 * directly; one with a group starts a timer, and the message is built from the latest snapshot
 * once the group's statuses have stayed the same for the delay. Both paths end in one delivery
 * step that drops repeats by fingerprint. Snapshots have to be kept up to date, as groups are read
 * from them alone. Every coroutine checks after its waits that the coordinator has not been
 * disposed.
 */
#include "features/downloads/presentation/download_notification_coordinator.h"

#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/download_model/domain/services/download_texts.h"
#include "features/download_runtime/domain/runtime/disk_full_hint.h"
#include "features/download_runtime/domain/runtime/download_group_ids.h"
#include "features/downloads/presentation/download_providers.h"

namespace korvel {

namespace {

// Completes the keys of the disk-full title and hint texts.
const QString diskFullCode = QStringLiteral("diskFull");

bool failedForLackOfSpace(const DownloadEntity& row) {
    return row.status == DownloadStatus::failed &&
           DownloadErrorCodeX::fromStoredMessage(row.errorMessage) == DownloadErrorCode::diskFull;
}

// The playlist title of the first member, else its title, else its file name.
QString groupTitle(const DownloadEntity& first) {
    // Text of nothing but white space counts as missing, so a blank playlist title falls through
    // to the download's title.
    for (const auto& text : {first.playlistTitle, first.title}) {
        if (text && !text->trimmed().isEmpty())
            return text->trimmed();
    }
    return first.filename;
}

// A group carries no download id, so a click on its desktop toast opens home without a detail.
QMap<QString, QString> groupMetadata(const QString& key, const DownloadEntity& first) {
    QMap<QString, QString> metadata{{QStringLiteral("groupKey"), key}};
    const QString playlistId = first.playlistId.value_or(QString()).trimmed();
    if (!playlistId.isEmpty())
        metadata.insert(QStringLiteral("playlistId"), playlistId);
    const QString selection = first.sourceSelectionId.value_or(QString()).trimmed();
    if (!selection.isEmpty())
        metadata.insert(QStringLiteral("sourceSelectionId"), selection);
    return metadata;
}

} // namespace

// Covers only what the user reads. A message that differs just in folder or metadata counts as the
// same one.
QString DownloadNotificationMessage::fingerprint() const {
    return toString(type) + QLatin1Char('|') + title + QLatin1Char('|') + body;
}

DownloadNotificationCoordinator::DownloadNotificationCoordinator(DownloadNotificationPorts ports,
                                                                 std::shared_ptr<TimerSource> timers,
                                                                 QObject* parent)
    : QObject(parent)
    , m_texts(requiredPort(std::move(ports.texts), "DownloadNotificationCoordinator", "notification texts"))
    , m_inApp(requiredPort(std::move(ports.inApp), "DownloadNotificationCoordinator", "in-app notifications"))
    , m_desktop(
          requiredPort(std::move(ports.desktop), "DownloadNotificationCoordinator", "desktop notifications"))
    , m_conditions(requiredPort(std::move(ports.conditions), "DownloadNotificationCoordinator",
                                "notification conditions"))
    , m_sourceExecutions(std::move(ports.sourceExecutions))
    , m_timers(requiredPort(std::move(timers), "DownloadNotificationCoordinator", "timer source")) {}

DownloadNotificationCoordinator::~DownloadNotificationCoordinator() {
    dispose();
}

std::optional<QString> DownloadNotificationCoordinator::logicalGroupKey(const DownloadEntity& row) {
    // An ordinary playlist id does not form a group here; such rows are announced one by one
    // unless the second rule applies. The prefixes keep keys of the two kinds apart.
    const QString playlistId = row.playlistId.value_or(QString()).trimmed();
    if (!playlistId.isEmpty() && (DownloadGroupIds::isBatchDownloadGroupId(playlistId) ||
                                  DownloadGroupIds::isSourceExecutionGroupId(playlistId)))
        return QStringLiteral("playlist:") + playlistId;
    const QString selection = row.sourceSelectionId.value_or(QString()).trimmed();
    if (row.sourceKind == QStringLiteral("tiktok_post") && selection.startsWith(QStringLiteral("tiktok_post_")))
        return QStringLiteral("source:tiktok_post:") + selection;
    return std::nullopt;
}

bool DownloadNotificationCoordinator::enabled() const {
    // Asked again at each stage, so notifications turned off during a group's delay or a wait
    // still hold the message back.
    return !m_scope.ended() && m_conditions->notificationsEnabled();
}

QCoro::Task<bool> DownloadNotificationCoordinator::announcedBySourceExecution(qint64 id) const {
    // The local copy keeps the port alive until the answer comes, even if the coordinator is gone
    // by then.
    const std::shared_ptr<SourceExecutionAnnouncements> sourceExecutions = m_sourceExecutions;
    if (!sourceExecutions)
        co_return false;
    auto asking = sourceExecutions->announcesItself(id);
    co_return co_await std::move(asking);
}

QString DownloadNotificationCoordinator::text(const QString& key, const QMap<QString, QString>& arguments) const {
    return m_texts->text(key, arguments);
}

QCoro::Task<> DownloadNotificationCoordinator::handleTerminal(DownloadEntity row) {
    if (!enabled())
        co_return;
    if (const auto key = logicalGroupKey(row)) {
        scheduleGroup(*key);
        co_return;
    }
    co_await deliverSingle(std::move(row));
}

void DownloadNotificationCoordinator::scheduleGroup(const QString& key) {
    // Each call replaces the group's timer, so the full delay starts over with every member that
    // finishes.
    m_groupTimers.remove(key);
    m_groupSignatures.insert(key, signatureFor(key));
    m_groupTimers.insert(key, m_timers->singleShot(groupDelay, [this, life = Lifetime(m_scope), key] {
        if (!life)
            return;
        // Once the entry is gone, snapshot changes no longer restart this group; only another
        // finished member does.
        m_groupTimers.remove(key);
        m_groupSignatures.remove(key);
        detach(deliverGroup(key), this);
    }));
}

QString DownloadNotificationCoordinator::signatureFor(const QString& key) const {
    QList<const DownloadEntity*> members;
    for (const DownloadEntity& row : m_snapshot) {
        if (logicalGroupKey(row) == key)
            members.append(&row);
    }
    // Sorting by id keeps a mere reordering of the snapshot from looking like a change. Members 7
    // and 3 give the part for 3 first, then the one for 7.
    std::sort(members.begin(), members.end(), [](auto* a, auto* b) { return a->id < b->id; });
    QStringList parts;
    for (const DownloadEntity* row : members)
        parts << QString::number(row->id) + QLatin1Char(':') + toString(row->status);
    return parts.join(QLatin1Char('|'));
}

void DownloadNotificationCoordinator::updateSnapshot(const DownloadRecords& rows) {
    if (m_scope.ended())
        return;
    // Stored before the comparison below, since the signatures are computed from it.
    m_snapshot = rows;
    if (m_groupTimers.isEmpty())
        return;
    // The keys are copied because scheduling changes the timer map during the loop.
    const QStringList keys = m_groupTimers.keys();
    for (const QString& key : keys) {
        // A member that joins, leaves or changes status restarts the delay; progress alone does
        // not.
        if (signatureFor(key) != m_groupSignatures.value(key))
            scheduleGroup(key);
    }
}

QCoro::Task<> DownloadNotificationCoordinator::deliverGroup(QString key) {
    if (!enabled())
        co_return;
    // Copies, not pointers, because the snapshot can be replaced while the coroutine waits further
    // down.
    QList<DownloadEntity> members;
    for (const DownloadEntity& row : m_snapshot) {
        if (logicalGroupKey(row) == key)
            members.append(row);
    }
    // The members can have left the list during the delay.
    if (members.isEmpty())
        co_return;
    // An unfinished or recovering member announces the group itself later.
    for (const DownloadEntity& row : members) {
        if (!DownloadStatusFamily::isTerminal(row.status) || m_conditions->hasPendingRecovery(row.id))
            co_return;
    }
    // A group of one reads as an ordinary download, with the single message's id and its link to
    // the detail.
    if (members.size() == 1) {
        co_await deliverSingle(members.first());
        co_return;
    }
    const Lifetime life(m_scope);
    // Only the first member is asked, and its answer stands for the whole group.
    const bool owned = co_await announcedBySourceExecution(members.first().id);
    if (!life || owned)
        co_return;
    co_await deliver(groupMessage(key, members));
}

DownloadNotificationMessage DownloadNotificationCoordinator::groupMessage(const QString& key,
                                                                      const DownloadRecords& members) const {
    qint64 completed = 0, failed = 0, cancelled = 0;
    std::optional<QString> folder;
    bool diskFull = false;
    for (const DownloadEntity& row : members) {
        if (row.status == DownloadStatus::completed) {
            ++completed;
            // The folder is taken from completed members alone, the earliest in the list that
            // gives one.
            if (!folder)
                folder = row.savePath;
        }
        failed += row.status == DownloadStatus::failed;
        cancelled += row.status == DownloadStatus::cancelled;
        diskFull = diskFull || failedForLackOfSpace(row);
    }
    const qint64 total = members.size();
    const bool allCompleted = completed == total;
    const DownloadEntity& first = members.first();
    DownloadNotificationMessage message;
    message.id = QStringLiteral("download_group:") + key;
    // One member that did not complete is enough for the failed type, even when the text below
    // speaks of a partial success.
    message.type = allCompleted ? AppNotificationType::downloadComplete : AppNotificationType::downloadFailed;
    message.title = groupTitle(first);
    if (allCompleted) {
        message.body = text(QStringLiteral("playlistExecution.notificationCompleted"),
                            {{QStringLiteral("processed"), QString::number(completed)},
                             {QStringLiteral("total"), QString::number(total)}});
    } else if (completed == 0) {
        message.body = text(QStringLiteral("playlistExecution.notificationFailed"),
                            {{QStringLiteral("total"), QString::number(total)}});
    } else {
        // Of 5 members with 3 completed, 1 failed and 1 cancelled, processed is 3, total 5 and
        // remaining 2.
        message.body = text(QStringLiteral("playlistExecution.notificationCompletedWithErrors"),
                            {{QStringLiteral("processed"), QString::number(completed)},
                             {QStringLiteral("total"), QString::number(total)},
                             {QStringLiteral("remaining"), QString::number(failed + cancelled)}});
    }
    // One member that ran out of space is enough to put the hint on a line above the counts.
    if (diskFull)
        message.body = text(QStringLiteral("errorFeedback.hint.") + diskFullCode) + QLatin1Char('\n') + message.body;
    message.metadata = groupMetadata(key, first);
    message.folderPath = folder;
    message.succeeded = allCompleted;
    return message;
}

QCoro::Task<> DownloadNotificationCoordinator::deliverSingle(DownloadEntity row) {
    // Taken before the wait, so that a disposal during it is noticed before any member is used
    // again.
    const Lifetime life(m_scope);
    const bool owned = co_await announcedBySourceExecution(row.id);
    if (!life || owned)
        co_return;
    co_await deliver(singleMessage(row));
}

DownloadNotificationMessage DownloadNotificationCoordinator::singleMessage(const DownloadEntity& row) const {
    const bool completed = row.status == DownloadStatus::completed;
    const bool diskFull = failedForLackOfSpace(row);
    DownloadNotificationMessage message;
    // The id stays the same for a download, so a later outcome replaces the stored fingerprint
    // instead of adding a second one.
    message.id = QStringLiteral("download:") + QString::number(row.id);
    message.type = completed ? AppNotificationType::downloadComplete : AppNotificationType::downloadFailed;
    if (completed)
        message.title = text(QStringLiteral("notification.downloadCompleted"));
    else if (diskFull)
        message.title = text(QStringLiteral("errorFeedback.title.") + diskFullCode);
    else
        message.title = text(QStringLiteral("notification.downloadFailed"));
    message.body = row.filename;
    // The disk-full hint goes on its own line below the file name.
    if (diskFull) {
        const NamedTextLookup tr = [this](const QString& key, const QMap<QString, QString>& arguments) {
            return text(key, arguments);
        };
        message.body += QLatin1Char('\n') + diskFullHintFor(row.errorMessage, tr);
    }
    // The desktop toast reads this entry back to open the download's detail on a click.
    message.metadata.insert(QStringLiteral("downloadId"), QString::number(row.id));
    if (completed)
        message.folderPath = row.savePath;
    message.succeeded = completed;
    return message;
}

QCoro::Task<> DownloadNotificationCoordinator::deliver(DownloadNotificationMessage message) {
    if (!enabled())
        co_return;
    const QString fingerprint = message.fingerprint();
    const auto known = m_fingerprints.constFind(message.id);
    // The same text under the same id is dropped; a group whose counts changed since has another
    // body and goes out again.
    if (known != m_fingerprints.cend() && *known == fingerprint)
        co_return;
    // Stored before the first wait, so two deliveries of one message that
    // interleave deliver it once.
    if (known == m_fingerprints.cend()) {
        // At capacity the id that was first seen longest ago is forgotten, and its message could
        // then be delivered again. An id that only changes its text keeps its place in the order.
        if (m_fingerprintOrder.size() >= fingerprintCapacity)
            m_fingerprints.remove(m_fingerprintOrder.takeFirst());
        m_fingerprintOrder.append(message.id);
    }
    m_fingerprints.insert(message.id, fingerprint);

    const Lifetime life(m_scope);
    // Local copies keep both ports alive over the waits, even when the coordinator is destroyed in
    // between.
    const std::shared_ptr<DownloadInAppNotifications> inApp = m_inApp;
    const std::shared_ptr<DownloadSystemNotifications> desktop = m_desktop;
    // The in-app entry is made whether or not the window has focus; only the desktop toast depends
    // on that.
    auto adding = inApp->add(message);
    co_await std::move(adding);
    if (!life)
        co_return;
    bool focused = false;
    try {
        auto asking = desktop->isWindowFocused();
        focused = co_await std::move(asking);
    } catch (...) {
        // If the question fails, the window counts as unfocused, so the user gets a toast rather
        // than nothing.
        focused = false;
    }
    if (!life)
        co_return;
    if (focused) {
        // With the window in front no toast is shown, and one still up under this id from an
        // earlier delivery is taken down.
        auto dismissing = desktop->dismiss(message.id);
        co_await std::move(dismissing);
        co_return;
    }
    auto showing = desktop->show(std::move(message));
    co_await std::move(showing);
}

void DownloadNotificationCoordinator::dispose() {
    if (m_scope.ended())
        return;
    // Ended before the maps are cleared, so that timers and coroutines still under way find the
    // scope closed and stop. A second call, such as the destructor's after an explicit one, does
    // nothing.
    m_scope.end();
    m_groupTimers.clear();
    m_groupSignatures.clear();
    m_fingerprints.clear();
    m_fingerprintOrder.clear();
    m_snapshot.clear();
}

} // namespace korvel
