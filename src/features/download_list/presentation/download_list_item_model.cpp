/*
 * Turns the assembled list of downloads into the rows a Qt view draws, putting off the costly part
 * of a single download's row until a view reads it. Input goes from setInput through the assembler
 * to take, which applies either a patch of the shown items or a fresh list; both ways end in
 * settle, where slots, places and live rows are brought in line with the new order. Rows are owned
 * by slot and listed by place as plain pointers, and a null pointer stands for a row still to be
 * made. Stalls, recovery attempts, theme and progress reach the rows outside an assembly, and a
 * counter, m_flags, tells when a parked row is out of date.
 */
#include "features/download_list/presentation/download_list_item_model.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/blank_text.h"
#include "core/utils/format/formatters.h"
#include "core/utils/list_change_runs.h"
#include "features/download_list/domain/grid_card_values.h"
#include "features/download_list/presentation/card_values.h"
#include "features/download_list/presentation/rows_replaced_in_sight.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/download_list/domain/list_order.h"

#include <QVariantList>
#include <algorithm>
#include <numeric>
#include <set>

namespace korvel {

namespace {

// One test for both sides of live progress: withLiveProgress lays numbers over the downloads that
// pass it, and addLive lists the same ones for onProgress to watch.
bool canProgress(DownloadStatus status) { return DownloadRowPlaces::showsLiveProgress(status); }

// The card values of a kind, empty for a row of another kind.
template <typename Values>
Values cardOf(const CardValues::Card& card) {
    const auto* values = std::get_if<Values>(&card);
    return values ? *values : Values{};
}

} // namespace

// Keeps liveIds and liveShown in step, one entry in each per download, because onProgress finds a
// download's index in the first and reads its last drawn numbers at that index in the second. The
// download passed in already carries its live numbers, so the snapshot records what the row really
// shows.
void DownloadListItemModel::addLive(Row& row, const DownloadEntity& download) {
    if (!canProgress(download.status))
        return;
    row.liveIds.append(download.id);
    row.liveShown.append(DownloadProgressSnapshot::fromDownload(download));
}

namespace {

// Whether the rows that stay keep their order, each at its own place.
bool keptInOrder(const QList<int>& keptOrder) {
    // Starts below the first place so that a row kept at 0 still counts as a rise. Kept places 0,
    // -1, 2 are in order, while 1, 0 are not, as 0 is not above 1.
    int place = -1;
    for (const int next : keptOrder) {
        // A negative place marks a row that goes, which says nothing about the order of the
        // others.
        if (next < 0)
            continue;
        if (next <= place)
            return false;
        place = next;
    }
    return true;
}

// The places of a list whose rows stay where they are.
DownloadRowPlacement unmoved(const DownloadRowSlots& shown, const QHash<qint64, int>& live) {
    // Gives a placement in which row i stays at i, so three rows get the kept order 0, 1, 2. The
    // identity map is not filled in: settle replaces the one it holds only when a placement brings
    // another.
    DownloadRowPlacement placement;
    placement.ofRows = shown.ofRows;
    placement.keptOrder = QList<int>(shown.ofRows.size());
    std::iota(placement.keptOrder.begin(), placement.keptOrder.end(), 0);
    placement.count = shown.count;
    placement.unique = shown.unique;
    placement.liveRowById = live;
    placement.madeAtOnce = shown.madeAtOnce;
    placement.epoch = shown.epoch;
    return placement;
}

// An absent text becomes an empty string and not an invalid QVariant, so a string property in QML
// is not handed undefined.
QVariant optionalText(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(QString()); }

// Makes its formatter on each call, so the default locale of that moment is used. The cards
// receive this function by pointer through their context in rowFor.
QString localDateTime(const QDateTime& at) {
    const Formatters formatters(
        QLocale(),
        [](const QString& key, const QMap<QString, QString>& arguments) {
            // The formatter hands its arguments over as a map, while the translation takes a list
            // of name and value pairs.
            AppLocalizations::NamedArgs named;
            for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
                named.append({it.key(), it.value()});
            return AppLocalizations::tr(key, {}, named);
        },
        nullptr);
    return formatters.formatDateTime(at);
}

} // namespace

// Both the progress registry and the assembly runner may be null. Without the first, rows show the
// numbers of their items; without the second, assembleInput does its work at once in the caller's
// own call.
DownloadListItemModel::DownloadListItemModel(std::shared_ptr<DownloadProgressRegistry> progress, Brand brand,
                                             std::shared_ptr<DownloadAssemblyRunner> assemblies, QObject* parent)
    : QAbstractListModel(parent)
    , m_progress(std::move(progress))
    , m_brand(brand)
    , m_palette(DownloadListPalette::of(brand, false))
    , m_assemblies(std::move(assemblies)) {
    // The listener captures this, so the destructor has to take it back under the id kept here.
    if (m_progress)
        m_progressListener = m_progress->addListener([this] { onProgress(); });
    // Rows take their texts when they are built: a new language builds them again.
    AppLocalizations::followLanguage(this, [this] { redrawAll(); });
}

// Waits for a running assembly before the members go, which blocks for as long as that job takes;
// a model that never started one passes straight through. The listener is then removed, since the
// registry is shared and may live longer than the model its lambda points to.
DownloadListItemModel::~DownloadListItemModel() {
    m_running.waitForFinished();
    if (m_progress)
        m_progress->removeListener(m_progressListener);
}

// RowRole belongs here because rowValues copies the stall text and the restart offer into the
// row's record.
const QList<int>& DownloadListItemModel::stallRoles() {
    static const QList<int> roles{StallTextRole, StallRestartRole, RowRole};
    return roles;
}

// The answer on restarting has three states: no entry in the map is passed on as unknown, which
// differs from a stored false.
std::optional<DownloadStallLineView> DownloadListItemModel::stallLineFor(const DownloadEntity& download) const {
    const auto stall = m_stalls.find(download.id);
    if (stall == m_stalls.end())
        return std::nullopt;
    const auto answer = m_stallRestartSupported.constFind(download.id);
    return DownloadStallLine::present(download, stall->second,
                                      answer == m_stallRestartSupported.cend() ? std::nullopt
                                                                               : std::optional<bool>(*answer));
}

// Finds the ids whose stall is new, different or gone before the old map is replaced. With 1 and 2
// held and an input of an unchanged 2 and a new 3, the ids 1 and 3 are refreshed.
void DownloadListItemModel::setStalls(const std::map<qint64, DownloadStall>& stalls) {
    std::set<qint64> changed;
    for (const auto& [id, stall] : stalls) {
        const auto before = m_stalls.find(id);
        if (before == m_stalls.end() || !(before->second == stall))
            changed.insert(id);
    }
    for (const auto& entry : m_stalls) {
        if (!stalls.contains(entry.first))
            changed.insert(entry.first);
    }
    // Has to come before the refreshes, since stallLineFor reads the stall from this map.
    m_stalls = stalls;
    // Steps the counter once per call, however many ids changed. Parked rows hold the count they
    // were made under, and resolved makes them again when it differs.
    m_flags += changed.empty() ? 0 : 1;
    for (const qint64 id : changed)
        refreshStallLine(id);
}

// Passing no value forgets the answer and brings the download back to unknown. The counter steps
// here even when the answer is the same as before.
void DownloadListItemModel::setStallRestartSupported(qint64 id, std::optional<bool> supported) {
    if (supported)
        m_stallRestartSupported.insert(id, *supported);
    else
        m_stallRestartSupported.remove(id);
    ++m_flags;
    refreshStallLine(id);
}

void DownloadListItemModel::refreshStallLine(qint64 id) {
    // A row no view read takes its stall line once it is read.
    const int r = singleRow(id);
    // Covers a download without a row of its own, such as one that is parked, along with a row
    // still to be made.
    if (r < 0 || !m_rows[r])
        return;
    const auto* single = std::get_if<SingleItem>(&m_items.at(r));
    if (!single)
        return;
    auto line = stallLineFor(single->download);
    // A changed stall can still give the same line, and then the view is told nothing.
    if (line == m_rows[r]->stall)
        return;
    m_rows[r]->stall = std::move(line);
    Q_EMIT dataChanged(index(r), index(r), stallRoles());
}

// A download without a recorded attempt passes none on, so the label can tell that from an attempt
// number.
QString DownloadListItemModel::recoveryLabelFor(const DownloadEntity& download) const {
    const auto attempt = m_recoveryAttempts.constFind(download.id);
    return GridCards::recoveryLabel(download, attempt == m_recoveryAttempts.cend() ? std::nullopt
                                                                                  : std::optional<int>(*attempt));
}

// Gathers the ids whose attempt moved or which left the map, stores the new map, and only then
// works out labels, because recoveryLabelFor reads the stored one.
void DownloadListItemModel::setRecoveryAttempts(const QMap<qint64, int>& attempts) {
    QSet<qint64> touched;
    for (auto it = attempts.cbegin(); it != attempts.cend(); ++it) {
        if (m_recoveryAttempts.value(it.key(), 0) != it.value())
            touched.insert(it.key());
    }
    for (auto it = m_recoveryAttempts.cbegin(); it != m_recoveryAttempts.cend(); ++it) {
        if (!attempts.contains(it.key()))
            touched.insert(it.key());
    }
    m_recoveryAttempts = attempts;
    m_flags += touched.isEmpty() ? 0 : 1;
    for (const qint64 id : std::as_const(touched)) {
        const int r = singleRow(id);
        // Leaves a null pointer for a download without a row, a row still to be made, or an item
        // that is not a single download, so one check below covers the three.
        const auto* single = r < 0 || !m_rows[r] ? nullptr : std::get_if<SingleItem>(&m_items.at(r));
        if (!single)
            continue;
        QString label = recoveryLabelFor(single->download);
        if (label == m_rows[r]->recoveryLabel)
            continue;
        m_rows[r]->recoveryLabel = std::move(label);
        // The label has a role of its own and is not part of the record behind RowRole, so no
        // other role needs reading again.
        Q_EMIT dataChanged(index(r), index(r), {RecoveryLabelRole});
    }
}

const QList<int>& DownloadListItemModel::progressRoles() {
    // The cards' own records that carry live progress too: a tile's fill, a
    // group's bar.
    static const QList<int> roles{ProgressRole,           ShowsProgressRole, StatusTextRole, MetadataTextRole,
                                  AccessibilityLabelRole, RowRole,           TileRole,       GroupCardRole};
    return roles;
}

// Runs one assembly at a time. An input that comes meanwhile waits in m_next and takes the place
// of one already waiting: with A running, B and then C leave C to be assembled next, and B is
// never shown.
void DownloadListItemModel::setInput(const DownloadListAssemblyInput& input, const QSet<qint64>& waitingForSlotIds,
                                     const QSet<qint64>& fileMissingIds) {
    Given given{input, waitingForSlotIds, fileMissingIds};
    if (m_assembling) {
        m_next = std::move(given);
        return;
    }
    assembleInput(std::move(given));
}

// Starts an assembly of the given input, either at once or through the runner. In both cases the
// rows and the model's flag sets change no earlier than in take.
void DownloadListItemModel::assembleInput(Given given) {
    // Items are edited in place only while every row is where its identity
    // says and the assembler last gave what the rows show; a patch makes
    // again the rows whose flags moved.
    const bool mayPatch = m_slots.unique && m_assemblerShown;
    // The flags the rows now show go along with the new ones, so that the two can be compared for
    // rows whose flags moved.
    DownloadRowFlags shownFlags{m_waitingForSlot, m_fileMissing};
    DownloadRowFlags flags{given.waitingForSlotIds, given.fileMissingIds};
    // Here the items and identities are moved out, which leaves the model's own lists empty until
    // take puts them back within the same statement. Nothing may read them in between.
    if (!m_assemblies) {
        // At once, the assembler edits the shown items themselves.
        take(assemble({m_assembler, given.input, std::exchange(m_items, {}), std::exchange(m_identities, {}), mayPatch,
                       m_slots, std::move(shownFlags), std::move(flags)}),
             given);
        return;
    }
    // Off the main thread it edits copies; the rows keep the shown ones until then.
    DownloadAssemblyJob job{m_assembler, given.input, m_items,        m_identities,
                            mayPatch,    m_slots,     std::move(shownFlags), std::move(flags)};
    m_running = m_assemblies->run(std::move(job));
    // Stays set until the finished assembly is delivered, even when the job ended at once and its
    // delivery is only queued. An input that arrives in that gap therefore waits in m_next and
    // does not start a second job.
    m_assembling = true;
    // Clears the running mark first, because assembled may go straight on to start the next
    // assembly.
    auto done = [this, given = std::move(given)](DownloadAssembly assembly) {
        m_assembling = false;
        assembled(std::move(assembly), given);
    };
    if (!m_running.isFinished()) {
        // Naming this as the context brings the continuation to the model's own thread, where rows
        // may be changed and signals sent to views.
        m_running.then(this, std::move(done));
        return;
    }
    // An assembly that ended at once is taken in a task of its own, not in
    // the one whose change gave the input.
    QMetaObject::invokeMethod(
        this, [done = std::move(done), assembly = m_running.result()]() mutable { done(std::move(assembly)); },
        Qt::QueuedConnection);
}

// An assembly overtaken by a newer input is dropped without being shown, and the waiting input is
// assembled in its place.
void DownloadListItemModel::assembled(DownloadAssembly assembly, const Given& given) {
    if (!m_next) {
        take(std::move(assembly), given);
        return;
    }
    // The assembler now stands at a list the rows never showed, so a patch against its state would
    // not fit them. Clearing this makes the next assembly give a fresh list.
    m_assemblerShown = false;
    Given next = std::move(*m_next);
    // Were the waiting input left in place, the assembly started from it would find it again and
    // be dropped in turn, without end.
    m_next.reset();
    assembleInput(std::move(next));
}

// Makes a finished assembly the shown state: flags first, then the placement, then the rows. The
// flags must be stored before rows are made, since rowFor and unreadRowFor read them from the
// model.
void DownloadListItemModel::take(DownloadAssembly assembly, const Given& given) {
    // Compared before the sets are overwritten below, as both the counter and the redraw of a
    // fresh list depend on the answer.
    const bool flagsMoved = m_waitingForSlot != given.waitingForSlotIds || m_fileMissing != given.fileMissingIds;
    // What is remembered about groups with missing files was worked out from the old set.
    if (m_fileMissing != given.fileMissingIds)
        m_groupMissing.missingChanged();
    m_waitingForSlot = given.waitingForSlotIds;
    m_fileMissing = given.fileMissingIds;
    m_flags += flagsMoved ? 1 : 0;
    // Lets pruneParked hold on to as many rows out of the list as there are downloads in all, so
    // filtering a long list and going back need not make every row anew.
    m_keepParked = given.input.allDownloads.size();
    m_assemblerShown = true;
    DownloadListAssembler::Update& update = assembly.update;
    // A redraw during the assembly, after a theme change for instance, runs settle and steps the
    // epoch. The placement made from the older slots would then name the wrong ones.
    DownloadRowPlacement placement = std::move(assembly.placement);
    // Placed from slots that moved since: placed again from the current ones.
    if (placement.epoch != m_slots.epoch) {
        placement = update.patched ? DownloadRowPlaces::placePatch(m_slots, update.patch, assembly.items,
                                                                   assembly.identities)
                                   : DownloadRowPlaces::place(m_slots, m_identities, update.fresh.items,
                                                              update.fresh.identities);
    }
    // A patch leaves the shown items edited; a fresh list leaves them as
    // they were, and only a list assembled at once handed its own over.
    if (update.patched) {
        // The edited items go in before applyPatch, which makes replaced rows from them. The old
        // lists are held until the rows are done and then let go.
        QList<DownloadListItem> shownItems = std::exchange(m_items, std::move(assembly.items));
        QList<DownloadItemKey> shownIdentities = std::exchange(m_identities, std::move(assembly.identities));
        applyPatch(update.patch, std::move(placement));
        letGo(std::move(shownItems), std::move(shownIdentities));
    } else {
        // At once, the model's lists were moved into the job. They come back unedited here,
        // because apply compares each kept row with the item it had.
        if (!m_assemblies) {
            m_items = std::move(assembly.items);
            m_identities = std::move(assembly.identities);
        }
        // Moved flags ask for a redraw: they are not part of the items, so comparing items would
        // find nothing changed.
        apply(std::move(update.fresh.items), std::move(update.fresh.identities), std::move(placement), flagsMoved);
    }
}

// The suppressed ids enter a row through its context and not through its item, so a new set has to
// draw every row again. An equal set returns early and spares that work.
void DownloadListItemModel::setSignInSuppressed(const QSet<qint64>& ids) {
    if (m_signInSuppressed == ids)
        return;
    m_signInSuppressed = ids;
    redrawAll();
}

void DownloadListItemModel::setCompact(bool compact) {
    if (m_compact == compact)
        return;
    m_compact = compact;
    redrawAll();
}

// Colours are copied into each look when it is built, so a new palette shows only after a redraw.
// The signal follows once the rows already have the new colours.
void DownloadListItemModel::setDark(bool dark) {
    if (m_palette.dark == dark)
        return;
    m_palette = DownloadListPalette::of(m_brand, dark);
    redrawAll();
    Q_EMIT darkChanged();
}

QString DownloadListItemModel::identityAt(int row) const {
    return row >= 0 && row < m_identities.size() ? m_identities.at(row).text() : QString();
}

// Gives the first of the downloads an item stands for. The result is empty for a row out of range
// and for an item without downloads, such as a playlist session that has none yet.
std::optional<DownloadEntity> DownloadListItemModel::downloadAt(int row) const {
    if (row < 0 || row >= m_items.size())
        return std::nullopt;
    const QList<DownloadEntity> downloads = DownloadListItems::downloadsFor(m_items.at(row));
    if (downloads.isEmpty())
        return std::nullopt;
    return downloads.first();
}

// Counts the listed rows and not the items: while a change is applied the items are swapped as a
// whole, but a view must see the count that its insert and remove signals have reached. A valid
// parent has no children in a flat list.
int DownloadListItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Takes the item by value and returns it with the registry's latest numbers laid over its running
// downloads. The model's stored items keep the numbers they were assembled with.
DownloadListItem DownloadListItemModel::withLiveProgress(DownloadListItem item) const {
    if (!m_progress)
        return item;
    const auto liveSnapshot = [this](const DownloadEntity& d) -> std::optional<DownloadProgressSnapshot> {
        if (!canProgress(d.status))
            return std::nullopt;
        const auto snapshot = m_progress->snapshotFor(d.id);
        // A snapshot that names another download is treated as none.
        return snapshot && snapshot->downloadId == d.id ? snapshot : std::nullopt;
    };
    // Only byte counts and speed are laid over. The status stays the item's own, so a change of
    // status reaches a row through a new input.
    const auto show = [](DownloadEntity& d, const DownloadProgressSnapshot& snapshot) {
        d.downloadedBytes = snapshot.downloadedBytes;
        d.totalBytes = snapshot.totalBytes;
        d.speed = snapshot.speed;
    };
    const auto live = [&](DownloadEntity& d) {
        if (const auto snapshot = liveSnapshot(d))
            show(d, *snapshot);
    };
    if (auto* single = std::get_if<SingleItem>(&item)) {
        // The shared record stays as it is; a running download gets its own.
        if (const auto snapshot = liveSnapshot(*single->download)) {
            DownloadEntity shown = *single->download;
            show(shown, *snapshot);
            single->download = std::move(shown);
        }
    } else if (auto* group = itemIf<GroupedItem>(item)) {
        std::for_each(group->downloads.begin(), group->downloads.end(), live);
    } else if (auto* session = itemIf<PlaylistSessionItem>(item)) {
        std::for_each(session->downloads.begin(), session->downloads.end(), live);
    } else if (auto* execution = itemIf<PlaylistExecutionListItem>(item)) {
        std::for_each(execution->downloads.begin(), execution->downloads.end(), live);
    }
    return item;
}

// Builds a complete row, look included, from an item with its live progress. Each kind fills its
// own part, and a shared ending gives rows other than singles their common colours and label.
DownloadListItemModel::Row DownloadListItemModel::rowFor(const DownloadListItem& source,
                                                         const DownloadItemKey& identity) const {
    using namespace DownloadListHelpers;
    const DownloadListItem item = withLiveProgress(source);
    Row row;
    row.identity = identity;
    row.look = std::make_shared<Look>();
    Look& look = *row.look;
    const CardValues::Context cards{m_palette, m_compact, &localDateTime, m_brand};
    // Serves both grouped items and playlist sessions that have downloads, so the two draw alike
    // and carry the same kind. The downloads are passed apart from the group, as a session's come
    // from the session itself.
    const auto groupRow = [&](const DownloadRecords& downloads, const GroupedItem& group) {
        QList<qint64> memberIds;
        memberIds.reserve(downloads.size());
        for (const DownloadEntity& d : downloads)
            memberIds.append(d.id);
        // Asked by identity as well as by member ids, so an answer can be remembered per row; take
        // discards those answers when the set of missing files changes.
        row.fileMissing = m_groupMissing.anyMissing(row.identity, memberIds, m_fileMissing);
        look.card = CardValues::group(group, row.fileMissing, cards);
        row.kind = QStringLiteral("group");
        look.stacked = true;
        DownloadRowView& v = look.view;
        const DownloadStatus status = group.aggregateStatus();
        v.title = trimmedOr(group.title, QString());
        // A blank title falls back to the first member's title, and that one to the member's file
        // name without its extension.
        if (v.title.isEmpty() && !downloads.isEmpty())
            v.title = trimmedOr(downloads.first().title, downloads.first().filenameWithoutExtension());
        v.statusColor = statusColor(m_palette, status);
        v.statusIcon = statusIcon(status);
        v.statusRing = status == DownloadStatus::downloading;
        v.statusLaneText = AppLocalizations::tr(DownloadStatusX::displayLabelKey(status));
        v.progress = aggregateDeterminateProgress(downloads);
        // Without a determinate progress the bar is hidden, and ProgressRole then gives -1.
        v.showsProgress = v.progress.has_value();
        v.progressColor = m_palette.tone.statusActive;
        v.railVisible = DownloadStatusX::isActive(status) || status == DownloadStatus::paused;
        v.thumbnail = playlistRepresentativeThumbnail(downloads);
        v.fileIcon = QStringLiteral("playlist_play");
        v.fileTypeColor = v.statusColor;
        v.thumbnailOpacity = 1.0;
        v.accessibilityLabel = v.title + QStringLiteral(", ") + v.statusLaneText;
        look.subtitle = AppLocalizations::trPlural(QStringLiteral("rightPanel.playlistTab.itemCount"), group.count(),
                                                  {{QStringLiteral("count"), QString::number(group.count())}});
        for (const DownloadEntity& d : downloads) {
            addLive(row, d);
        }
    };
    if (const auto* single = std::get_if<SingleItem>(&item)) {
        const DownloadEntity& d = single->download;
        DownloadRowContext context;
        context.brand = m_brand;
        context.compact = m_compact;
        context.waitingForSlot = m_waitingForSlot.contains(d.id);
        context.fileMissing = m_fileMissing.contains(d.id);
        context.signInSuppressed = m_signInSuppressed.contains(d.id);
        row.kind = QStringLiteral("single");
        look.view = DownloadRowPresenter::present(d, context, m_palette);
        row.downloadId = d.id;
        row.fileMissing = context.fileMissing;
        look.card = CardValues::single(d, look.view.shown);
        row.stall = stallLineFor(d);
        row.recoveryLabel = recoveryLabelFor(d);
        addLive(row, d);
    } else if (const auto* group = itemIf<GroupedItem>(item)) {
        groupRow(group->downloads, *group);
    } else if (const auto* session = itemIf<PlaylistSessionItem>(item)) {
        // A session with downloads is drawn as a group. One without any gets a kind of its own and
        // can be cancelled, and its title falls back to a translated one when blank.
        const GroupedItem group = session->asGroup();
        if (!session->downloads.isEmpty()) {
            groupRow(session->downloads, group);
        } else {
            look.card = CardValues::group(group, false, cards);
            row.kind = QStringLiteral("session");
            look.stacked = true;
            look.cancellable = true;
            look.view.title = trimmedOr(session->session.title, AppLocalizations::tr(QStringLiteral("youtubePlaylist.title")));
            look.view.statusLaneText = playlistSessionStatusLabel(session->session);
            look.view.fileIcon = QStringLiteral("playlist_play");
        }
    } else if (const auto* extraction = itemIf<ExtractionProvisionalItem>(item)) {
        row.kind = QStringLiteral("extraction");
        look.view.title = trimmedOr(extraction->title, extractionSourceLabel(extraction->url));
        look.subtitle = trimmedOr(extraction->uploader, extractionDisplayUrl(extraction->url));
        look.view.statusLaneText = extractionPhaseLabel(extraction->phase);
        look.view.thumbnail = extraction->thumbnail;
        look.view.fileIcon = QStringLiteral("movie_creation");
        // Once the extraction reaches its handoff phase the row no longer offers to cancel it.
        look.cancellable = extraction->phase != ExtractionProvisionalPhase::handoff;
        look.card = CardValues::extraction(*extraction);
    } else if (const auto* execution = itemIf<PlaylistExecutionListItem>(item)) {
        row.kind = QStringLiteral("execution");
        look.stacked = true;
        look.card = CardValues::execution(*execution, cards);
        // The summary may be missing, so its first title is read only when there is one; the
        // session's title stands in for a missing or blank one.
        look.view.title = trimmedOr(execution->summary ? execution->summary->firstTitle : std::nullopt,
                                   execution->session->title);
        look.view.thumbnail = execution->session->thumbnail;
        look.view.fileIcon = QStringLiteral("playlist_play");
        look.view.progress = aggregateDeterminateProgress(execution->downloads);
        look.view.showsProgress = look.view.progress.has_value();
        for (const DownloadEntity& d : execution->downloads) {
            addLive(row, d);
        }
    }
    // Single downloads are left out because the presenter has already given them their label and
    // colours.
    if (row.kind != QStringLiteral("single")) {
        look.view.accessibilityLabel = look.view.title + QStringLiteral(", ") + look.view.statusLaneText;
        // A group keeps the colour of its status. Kinds that set none still hold an invalid colour
        // at this point and take the active tone.
        if (!look.view.statusColor.isValid())
            look.view.statusColor = m_palette.tone.statusActive;
        look.view.fileTypeColor = look.view.statusColor;
        look.view.progressColor = m_palette.tone.statusActive;
    }
    return row;
}

// Tells whether two rows draw the same, so that a view is not told of a change it would not see.
// The ids of live downloads are not compared here: the callers that put a row in place of another
// check them alongside.
bool DownloadListItemModel::sameRow(const Row& a, const Row& b) {
    if (a.identity != b.identity || a.kind != b.kind || a.fileMissing != b.fileMissing || !a.look != !b.look ||
        a.stall != b.stall || a.recoveryLabel != b.recoveryLabel)
        return false;
    // Both rows are without a look, so what they would be built from is compared: the record and
    // the live numbers.
    if (!a.look)
        return a.unread == b.unread && a.liveShown == b.liveShown;
    const Look& p = *a.look;
    const Look& q = *b.look;
    const DownloadRowView& x = p.view;
    const DownloadRowView& y = q.view;
    return p.subtitle == q.subtitle && p.cancellable == q.cancellable && x.shown == y.shown && x.title == y.title &&
           x.statusLaneText == y.statusLaneText && x.statusColor == y.statusColor && x.progress == y.progress &&
           x.metadataText == y.metadataText && x.primaryAction == y.primaryAction && x.thumbnail == y.thumbnail &&
           x.primaryLabel == y.primaryLabel && x.accessibilityLabel == y.accessibilityLabel &&
           x.background == y.background && p.card == q.card;
}

// Makes a light row for a single download, leaving the look to readRow. Items of other kinds get
// their complete row, so a row without a look is a single download.
DownloadListItemModel::Row DownloadListItemModel::unreadRowFor(const DownloadListItem& source,
                                                               const DownloadItemKey& identity) const {
    const auto* single = std::get_if<SingleItem>(&source);
    if (!single)
        return rowFor(source, identity);
    // The fields rowFor gives a single download, without its look.
    const DownloadListItem item = withLiveProgress(source);
    const DownloadEntity& d = std::get<SingleItem>(item).download;
    Row row;
    row.identity = identity;
    row.kind = QStringLiteral("single");
    row.downloadId = d.id;
    row.fileMissing = m_fileMissing.contains(d.id);
    // This is the record the item holds, not the copy with live numbers. resolved asks whether it
    // is the same record as the item's, and readRow lays live progress over it when it builds the
    // look.
    row.unread = single->download;
    row.stall = stallLineFor(d);
    row.recoveryLabel = recoveryLabelFor(d);
    // Stamps the row with the present count, which lets resolved see later whether any flag has
    // moved since.
    row.flags = m_flags;
    addLive(row, d);
    return row;
}

// Gives the row at a place, making it if needed. It finds the row through the slot, so the slots
// and the items must describe the same list; between a swap of the items and settle they do not.
DownloadListItemModel::Row& DownloadListItemModel::resolved(int r) const {
    if (Row* row = m_rows[r])
        return *row;
    std::unique_ptr<Row>& held = m_slotRows[size_t(m_slots.ofRows[r])];
    const auto* single = std::get_if<SingleItem>(&m_items.at(r));
    // A row already held by the slot serves again only if it is an unread single made from the
    // same record under the same flags, with no live downloads. Otherwise something it was made
    // from may have moved on.
    const bool asItWas = held && single && !held->look && held->flags == m_flags && held->liveIds.isEmpty() &&
                         held->unread.isSameRecord(single->download);
    if (!asItWas) {
        Row made = unreadRowFor(m_items.at(r), m_identities.at(r));
        // Assigning into the held row keeps its address, so a pointer to it stays valid.
        if (held)
            *held = std::move(made);
        else
            held = std::make_unique<Row>(std::move(made));
    }
    m_rows[r] = held.get();
    return *held;
}

// Builds the look on the first read and keeps it. Only the look is taken from the complete row, as
// the light one already holds the other fields.
const DownloadListItemModel::Row& DownloadListItemModel::readRow(int r) const {
    Row& row = resolved(r);
    if (!row.look)
        row.look = rowFor(SingleItem{row.unread}, row.identity).look;
    return row;
}

// Keeps the state of the row it follows: one with a look gets a complete successor, and an unread
// one stays light, so a change costs little for rows no view asked for.
DownloadListItemModel::Row DownloadListItemModel::nextRowFor(const Row& shown, const DownloadListItem& item,
                                                             const DownloadItemKey& identity) const {
    return shown.look ? rowFor(item, identity) : unreadRowFor(item, identity);
}

// Goes from identity to slot to place. The result is -1 both for an identity without a slot and
// for a parked one, whose slot is still known but has no place.
int DownloadListItemModel::indexOfIdentity(const QString& identity) const {
    const int slot = m_slots.slotOfIdentity.value(DownloadItemKey::ofText(identity), -1);
    return slot < 0 ? -1 : m_places[size_t(slot)];
}

// Looks up the download's own key, so it answers for a download that has a row to itself. Callers
// still check that the item there is a single one.
int DownloadListItemModel::singleRow(qint64 id) const {
    const int slot = m_slots.slotOfIdentity.value(DownloadItemKey::ofDownload(id), -1);
    return slot < 0 ? -1 : m_places[size_t(slot)];
}

// Ends each way of applying a change, once m_rows and m_items hold the new list. It takes over the
// new slots and works out the places again, after which rows can be looked up and made.
void DownloadListItemModel::settle(DownloadRowPlacement placement) {
    // From here data may make unread rows again, as items and slots are about to agree before
    // anything reads them.
    m_moving = false;
    // Done while ofRows still names the old slots. A slot that the new list does not use keeps -1
    // and is parked with its row.
    for (const int slot : std::as_const(m_slots.ofRows))
        m_places[size_t(slot)] = -1;
    if (placement.slotOfIdentity)
        m_slots.slotOfIdentity = std::move(*placement.slotOfIdentity);
    m_slots.count = placement.count;
    m_slots.unique = placement.unique;
    m_slots.ofRows = std::move(placement.ofRows);
    // Marks placements worked out from the earlier slots as outdated, which take checks when an
    // assembly comes back.
    ++m_slots.epoch;
    m_places.resize(size_t(m_slots.count), -1);
    // New slots begin without a row. Growing the vector moves the owning pointers but not the rows
    // themselves, so the plain pointers in m_rows still hold.
    m_slotRows.resize(size_t(m_slots.count));
    // Turns the list round: with slots 4 and 2 in rows 0 and 1, place 4 becomes 0 and place 2
    // becomes 1.
    for (int i = 0; i < m_slots.ofRows.size(); ++i)
        m_places[size_t(m_slots.ofRows[i])] = i;
    m_liveRowById = std::move(placement.liveRowById);
    m_slots.liveRowById = m_liveRowById;
    m_slots.madeAtOnce = placement.madeAtOnce;
    // Runs after the new places are set and before rows are made, since it may number the slots
    // again.
    pruneParked();
    m_groupMissing.keepOnly(m_slots.slotOfIdentity);
    // The few rows whose progress moves, and those that stand for more
    // than one download, are made at once, as a report or a member tells
    // what changed.
    for (const int r : std::as_const(m_liveRowById))
        resolved(r);
    for (const int r : std::as_const(placement.madeAtOnce))
        resolved(r);
}

// Passes the replaced lists to the runner to be released. Without a runner they end with this
// call.
void DownloadListItemModel::letGo(QList<DownloadListItem> items, QList<DownloadItemKey> identities) {
    if (m_assemblies)
        m_assemblies->release({std::move(items), std::move(identities)});
}

// Drops parked rows once there are more of them than both the number of downloads and the number
// of listed rows. With 100 rows listed and 500 downloads, 600 slots are kept as they are, while
// 601 leave 501 parked and bring the count back to 100.
void DownloadListItemModel::pruneParked() {
    const qsizetype listed = m_rows.size();
    if (m_slots.count - listed <= std::max(m_keepParked, listed))
        return;
    // The rows that stay take the slots of their places.
    std::vector<std::unique_ptr<Row>> rows(static_cast<size_t>(listed));
    DownloadItemKeyHash<int> slotOfIdentity;
    slotOfIdentity.reserve(listed);
    QList<int>& ofRows = m_slots.ofRows;
    for (int i = 0; i < listed; ++i) {
        // Moves the owner and not the row, so the pointers in m_rows stay good.
        rows[size_t(i)] = std::move(m_slotRows[size_t(ofRows[i])]);
        // When two rows share an identity the map names the slot of one of them, and only that row
        // writes an entry, so the lookup goes on finding the same row.
        if (m_slots.slotOfIdentity.value(m_identities.at(i), -1) == ofRows[i])
            slotOfIdentity.insert(m_identities.at(i), i);
        // Overwrites an entry the loop has finished reading, so the list can be renumbered in
        // place.
        ofRows[i] = i;
    }
    // The parked rows were left behind in the old vector and are destroyed here.
    m_slotRows = std::move(rows);
    m_places.resize(static_cast<size_t>(listed));
    std::iota(m_places.begin(), m_places.end(), 0);
    m_slots.slotOfIdentity = std::move(slotOfIdentity);
    m_slots.count = int(listed);
}

// Sends the shown items through apply again with nothing moved, for changes the items do not
// carry. Stepping the counter first makes parked rows stale too.
void DownloadListItemModel::redrawAll() {
    ++m_flags;
    apply(m_items, m_identities, unmoved(m_slots, m_liveRowById), true);
}

// Brings the rows to a new list in steps a view can follow: removals, one layout change,
// insertions, and then the changed rows. keptOrder holds, for each current row, its place in the
// new list or a negative number if it goes.
void DownloadListItemModel::apply(QList<DownloadListItem> newItems, QList<DownloadItemKey> identities,
                                  DownloadRowPlacement placement, bool redraw) {
    // Read only: the model's items share this list once it is applied.
    const QList<DownloadListItem>& items = newItems;
    const int before = int(m_rows.size());
    // Until settle, items, slots and rows describe different lists. With this set, data gives
    // nothing for an unread row and does not make it from the wrong item.
    m_moving = true;
    // Too many separate runs would cost a view more than a coarser change. Rows still in order are
    // then told singly around the part in sight, and a list that was also reordered is reset.
    if (changeRuns(placement.keptOrder, int(items.size())) > kMostChangeRuns) {
        if (keptInOrder(placement.keptOrder))
            applyAroundSight(std::move(newItems), std::move(identities), std::move(placement), redraw);
        else
            applyWhole(std::move(newItems), std::move(identities), std::move(placement), redraw);
        return;
    }
    // A copy that the steps below trim and sort; the placement itself goes on to settle.
    QList<int> keptOrder = placement.keptOrder;
    // The current item of each row as rows go and move; the items
    // themselves stay where they are until the new ones replace them.
    std::vector<int> itemOf(size_t(m_rows.size()));
    std::iota(itemOf.begin(), itemOf.end(), 0);

    // Removals, from the end so earlier indexes stay valid.
    // The runs go from a copy: each removal trims `keptOrder` behind the walk.
    forEachGoingRunFromTheEnd(QList<int>(keptOrder), [&](int first, int last) {
        // For kept places 0, -1, -1, 1 this removes rows 1 to 2, which leaves the kept places 0, 1
        // and the items 0, 3. The three lists must shrink together, as they share one index.
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        itemOf.erase(itemOf.begin() + first, itemOf.begin() + last + 1);
        keptOrder.remove(first, last - first + 1);
        endRemoveRows();
    });

    // Kept rows that swapped places: one layout change puts them in order.
    if (!std::is_sorted(keptOrder.cbegin(), keptOrder.cend())) {
        // Persistent indexes are read after this signal and changed before layoutChanged, the
        // order Qt asks for so that selections and current items follow their rows.
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList persistent = persistentIndexList();
        // The new places are distinct: laying the rows out by them sorts them.
        std::vector<int> byPlace(size_t(items.size()), -1);
        // No negative places are left after the removals, so each kept row can be filed under its
        // place. For places 2 and 0 this gives the order 1, 0: the second row comes first.
        for (int i = 0; i < keptOrder.size(); ++i)
            byPlace[size_t(keptOrder[i])] = i;
        std::vector<int> order;
        order.reserve(size_t(m_rows.size()));
        for (const int row : byPlace) {
            if (row >= 0)
                order.push_back(row);
        }
        // The reverse of the order just found: from a row's index before the layout change to its
        // index after it, as the persistent indexes need.
        QList<int> newIndexOf(m_rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            newIndexOf[order[i]] = int(i);
        reorderInPlace(m_rows, order);
        // The old item of each row has to move with it, or the comparison below would set a row
        // against another's item.
        std::vector<int> movedItems(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            movedItems[i] = itemOf[size_t(order[i])];
        itemOf = std::move(movedItems);
        QModelIndexList moved;
        for (const QModelIndex& index : persistent)
            moved.append(index.isValid() ? createIndex(newIndexOf[index.row()], index.column()) : index);
        changePersistentIndexList(persistent, moved);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // Insertions in ascending order, runs at a time; kept rows, now in
    // their order, change in place. The new items become the model's as a
    // whole (a shared copy), and the kept ones are compared with the items
    // they had. A kept row no view read takes its new item once it is read.
    QList<DownloadListItem> kept = std::exchange(m_items, items);
    // Held until the end, as letGo hands the old items and identities on together.
    QList<DownloadItemKey> shownIdentities = std::exchange(m_identities, identities);
    // The layout change moved the rows but not this list. Sorted, its entry k is again the place
    // of the k-th kept row, which matches itemOf.
    std::sort(keptOrder.begin(), keptOrder.end());
    qsizetype k = 0; // the next kept row
    // Runs of rows that changed, told once every row is at its place.
    std::vector<std::pair<int, int>> changed;
    // Joins neighbouring rows into one run: rows 3, 4 and 6 become the runs 3 to 4 and 6 to 6.
    const auto tellChanged = [&changed](int i) {
        if (!changed.empty() && changed.back().second == i - 1)
            changed.back().second = i;
        else
            changed.emplace_back(i, i);
    };
    // Walks the new places from the front. Each row before i is already in its final place, so a
    // kept row's new index is also its current one.
    for (int i = 0; i < items.size();) {
        if (k < keptOrder.size() && keptOrder[k] == i) {
            // An unchanged item draws the same row, unless the theme or a flag moved.
            Row* shown = m_rows[i];
            if (redraw || !(items[i] == kept.at(itemOf[size_t(k)]))) {
                // An unread row is not made just to be compared. It is told as changed, and
                // resolved checks it against its new item when it is read.
                Row row = shown ? nextRowFor(*shown, items[i], std::as_const(identities)[i]) : Row{};
                if (!shown) {
                    tellChanged(i);
                } else if (!sameRow(row, *shown) || row.liveIds != shown->liveIds) {
                    *shown = std::move(row);
                    tellChanged(i);
                }
            }
            ++k;
            ++i;
            continue;
        }
        // Every item up to the next kept row is new.
        const int last = k < keptOrder.size() ? keptOrder[k] - 1 : int(items.size()) - 1;
        // Inserts null rows, to be made in settle or when a view reads them.
        beginInsertRows({}, i, last);
        m_rows.insert(i, last - i + 1, nullptr);
        endInsertRows();
        i = last + 1;
    }
    // Must come before the signals below, since a view reads rows as soon as it hears of a change.
    settle(std::move(placement));
    for (const auto& [first, last] : changed)
        Q_EMIT dataChanged(index(first), index(last));
    letGo(std::move(kept), std::move(shownIdentities));
    if (before != m_rows.size())
        Q_EMIT countChanged();
    Q_EMIT itemsSettled();
}

// Keeps a range that starts at 0 or later and does not end before it starts: -1 and -1 become 0
// and 0. The end may lie beyond the list, so applyAroundSight clamps both against the row count.
void DownloadListItemModel::setRowsInSight(int first, int last) {
    m_firstInSight = std::max(0, first);
    m_lastInSight = std::max(m_firstInSight, last);
}

// Removes a run and saves the pointers of its kept rows under their new places, from where
// insertRows brings them back. An empty range does nothing, so callers need not check for one.
void DownloadListItemModel::removeRows(int first, int last, const QList<int>& keptOrder, QList<Row*>& kept) {
    if (first > last)
        return;
    beginRemoveRows({}, first, last);
    // Rows that stay go over to their new places, to come back there.
    for (int r = first; r <= last; ++r) {
        if (keptOrder[r] >= 0)
            kept[keptOrder[r]] = m_rows[r];
    }
    m_rows.remove(first, last - first + 1);
    endRemoveRows();
}

// Puts in the rows for the new places from first to last, taken from a list indexed by new place.
// The rows before first must already be in their final places.
void DownloadListItemModel::insertRows(int first, int last, const QList<Row*>& rows) {
    if (first > last)
        return;
    beginInsertRows({}, first, last);
    m_rows.insert(first, last - first + 1, nullptr);
    std::copy(rows.cbegin() + first, rows.cbegin() + last + 1, m_rows.begin() + first);
    endInsertRows();
}

// Applies a large change whose kept rows stay in order. Rows near the part in sight are told run
// by run, while those beyond are removed and inserted in blocks, so the number of signals follows
// what is in sight and not the length of the list.
void DownloadListItemModel::applyAroundSight(QList<DownloadListItem> items, QList<DownloadItemKey> identities,
                                             DownloadRowPlacement placement, bool redraw) {
    const QList<int>& keptOrder = placement.keptOrder;
    const int before = int(m_rows.size());
    // The current rows told one by one: those in sight and those beyond
    // them that a view may keep ready, each made now if no view read it.
    const int first = std::clamp(m_firstInSight - kBeyondSight, 0, before);
    // One past the last row told singly. The lower bound is first, so a range beyond a shortened
    // list comes out empty and not reversed.
    const int end = std::clamp(m_lastInSight + 1 + kBeyondSight, first, before);
    QList<Row*> rows(items.size(), nullptr);
    // For each new place, the current row that goes there, or -1 for a new item. It leads to the
    // old item that a kept row is compared with.
    std::vector<int> shownAt(size_t(items.size()), -1);
    // Rows in sight that a new one replaces stay as that one's row: the
    // view keeps their items and only reads them again.
    const QList<int> stays = rowsReplacedInSight(m_items, items, keptOrder, first, end, m_firstInSight == 0);
    std::vector<int> placesInSight; // the new places of the rows staying there, in order
    std::vector<int> replaced; // the places of the rows replacing them
    // The kept rows that leave their places in sight to others: where the
    // row taking each place will be, and where the kept row will be.
    std::vector<std::pair<int, int>> left;
    for (int r = 0; r < before; ++r) {
        if (keptOrder[r] >= 0 && stays[r] != keptOrder[r]) {
            // A kept row that leaves its place in sight comes at its new
            // one as a row from out of sight does.
            shownAt[size_t(keptOrder[r])] = r;
            // The pointer is saved before the same row's place is cleared further down, otherwise
            // the row would have to be made again.
            rows[keptOrder[r]] = m_rows[r];
            left.emplace_back(stays[r], keptOrder[r]);
        }
        if (stays[r] < 0)
            continue;
        if (stays[r] != keptOrder[r]) {
            // The place stays but its old row does not belong to it any more. The row that
            // replaces it is set after the insertions.
            m_rows[r] = nullptr;
            placesInSight.push_back(stays[r]);
            replaced.push_back(stays[r]);
            continue;
        }
        shownAt[size_t(keptOrder[r])] = r;
        // The others go over to their new places as they leave.
        if (r >= first && r < end) {
            // Makes the row from its old item while items and slots still agree, so there is
            // something to compare the new item with later.
            rows[keptOrder[r]] = &resolved(r);
            placesInSight.push_back(keptOrder[r]);
        }
    }
    // Removals: the rows after those told, those told run by run from the
    // last, the rows before them.
    removeRows(end, before - 1, keptOrder, rows);
    // Going from the last row to the first leaves the indexes still to be visited as they were, so
    // stays and keptOrder can be read by old row throughout.
    for (int r = end - 1; r >= first;) {
        if (stays[r] >= 0) {
            --r;
            continue;
        }
        int from = r;
        while (from > first && stays[from - 1] < 0)
            --from;
        removeRows(from, r, keptOrder, rows);
        r = from - 1;
    }
    // What is left in m_rows now is the rows staying in sight, one for each entry of placesInSight
    // and in the same order.
    removeRows(0, first - 1, keptOrder, rows);

    QList<DownloadListItem> shown = std::exchange(m_items, std::move(items));
    QList<DownloadItemKey> shownIdentities = std::exchange(m_identities, std::move(identities));
    // Kept rows take their new items: one out of sight is made again once
    // read; one in sight that draws differently is told as changed, with
    // those replaced, once every row is in place.
    std::vector<int> changedInSight = replaced;
    for (int i = 0; i < m_items.size(); ++i) {
        Row* row = rows[i];
        // Skips places without a row, whether new or unread, and kept rows whose item is the same
        // when no redraw is asked for.
        if (!row || (!redraw && m_items.at(i) == shown.at(shownAt[size_t(i)])))
            continue;
        if (shownAt[size_t(i)] < first || shownAt[size_t(i)] >= end) {
            // Dropping the pointer leaves the row with its slot; resolved decides there whether it
            // can still serve.
            rows[i] = nullptr;
            continue;
        }
        Row next = nextRowFor(*row, m_items.at(i), m_identities.at(i));
        if (sameRow(next, *row) && next.liveIds == row->liveIds)
            continue;
        *row = std::move(next);
        changedInSight.push_back(i);
    }
    // Insertions, in order: before the first row kept in sight, between
    // each two of them, after the last.
    int next = 0;
    // Fills the gaps between rows that stayed. With rows staying at 3 and 5 in a list of 8, it
    // inserts 0 to 2, then 4, and after the loop 6 to 7.
    for (const int place : placesInSight) {
        insertRows(next, place - 1, rows);
        next = place + 1;
    }
    insertRows(next, int(rows.size()) - 1, rows);
    // A row kept from out of sight that replaced one in sight brings its row.
    for (const int place : replaced)
        m_rows[place] = rows[place];
    // Needed before index is used on the new places and before a view is told to read again.
    settle(std::move(placement));
    // Those that held a kept row's index follow the row, not its old place.
    QModelIndexList leftAt;
    QModelIndexList movedTo;
    // A place taken over by another row kept its index through the removals, so a persistent index
    // there would now point at the replacing row. Each is moved on to where its own row went.
    for (const auto& [at, to] : left) {
        leftAt << index(at);
        movedTo << index(to);
    }
    changePersistentIndexList(leftAt, movedTo);
    std::sort(changedInSight.begin(), changedInSight.end());
    // A place can be listed twice, once as replaced and once because the kept row now there draws
    // differently.
    changedInSight.erase(std::unique(changedInSight.begin(), changedInSight.end()), changedInSight.end());
    // Tells neighbouring places together: 2, 3 and 7 give one signal for 2 to 3 and one for 7.
    for (auto from = changedInSight.cbegin(); from != changedInSight.cend();) {
        auto to = from;
        while (std::next(to) != changedInSight.cend() && *std::next(to) == *to + 1)
            ++to;
        Q_EMIT dataChanged(index(*from), index(*to));
        from = std::next(to);
    }
    letGo(std::move(shown), std::move(shownIdentities));
    if (before != m_rows.size())
        Q_EMIT countChanged();
    Q_EMIT itemsSettled();
}

// Applies a change by resetting the model, for lists that are both reordered and changed in many
// runs. Views start over, but a kept row whose item is the same keeps its pointer and is not built
// again.
void DownloadListItemModel::applyWhole(QList<DownloadListItem> items, QList<DownloadItemKey> identities,
                                       DownloadRowPlacement placement, bool redraw) {
    const QList<int>& keptOrder = placement.keptOrder;
    const int before = int(m_rows.size());
    beginResetModel();
    // Kept rows move to their new places and keep what they read; those
    // whose items changed, like the others, are made once read.
    QList<Row*> rows(items.size(), nullptr);
    std::vector<int> shownAt(size_t(items.size()), -1);
    for (int r = 0; r < keptOrder.size(); ++r) {
        if (keptOrder[r] < 0)
            continue;
        rows[keptOrder[r]] = m_rows[r];
        shownAt[size_t(keptOrder[r])] = r;
    }
    QList<DownloadListItem> shown = std::exchange(m_items, std::move(items));
    QList<DownloadItemKey> shownIdentities = std::exchange(m_identities, std::move(identities));
    for (int i = 0; i < m_items.size(); ++i) {
        if (rows[i] && (redraw || !(m_items.at(i) == shown.at(shownAt[size_t(i)]))))
            rows[i] = nullptr;
    }
    m_rows = std::move(rows);
    // Comes before the reset ends, because views read the rows as soon as it does and need the
    // places to be right.
    settle(std::move(placement));
    endResetModel();
    letGo(std::move(shown), std::move(shownIdentities));
    if (before != m_rows.size())
        Q_EMIT countChanged();
    Q_EMIT itemsSettled();
}

// Applies an edit of the shown items, which take has already put in m_items. Removed places count
// in the old list, inserted and replaced ones in the new, so the order has to be removals,
// insertions, settle and then replacements.
void DownloadListItemModel::applyPatch(const DownloadListAssembler::Patch& patch, DownloadRowPlacement placement) {
    const int before = int(m_rows.size());
    m_moving = true;
    const std::vector<int>& removed = patch.removed;
    // Walks the ascending places backwards and joins neighbours, so that earlier places stay
    // valid: 2, 3 and 7 remove 7 first and then 2 to 3.
    for (auto last = removed.crbegin(); last != removed.crend();) {
        auto first = last;
        while (std::next(first) != removed.crend() && *std::next(first) == *first - 1)
            ++first;
        beginRemoveRows({}, *first, *last);
        m_rows.remove(*first, *last - *first + 1);
        endRemoveRows();
        last = std::next(first);
    }
    const std::vector<int>& inserted = patch.inserted;
    // Ascending order lets each place be used as it stands, because the rows before it are already
    // final. Places 1, 2 and 5 insert 1 to 2 and then 5.
    for (auto first = inserted.cbegin(); first != inserted.cend();) {
        auto last = first;
        while (std::next(last) != inserted.cend() && *std::next(last) == *last + 1)
            ++last;
        beginInsertRows({}, *first, *last);
        m_rows.insert(*first, int(last - first) + 1, nullptr);
        endInsertRows();
        first = std::next(last);
    }
    settle(std::move(placement));
    // A replaced row no view read takes its new item once it is read. Runs
    // of rows that changed are told as one: flags that moved on every row
    // replace them all.
    std::optional<std::pair<int, int>> run;
    const auto tellRun = [this, &run] {
        if (run)
            Q_EMIT dataChanged(index(run->first), index(run->second));
        run.reset();
    };
    for (const int r : patch.replaced) {
        // An unread row is skipped by this comparison and told as changed without being made.
        if (Row* shown = m_rows[r]) {
            Row row = nextRowFor(*shown, m_items.at(r), m_identities.at(r));
            if (sameRow(row, *shown) && row.liveIds == shown->liveIds)
                continue;
            *shown = std::move(row);
        }
        // Lengthens the open run only for the very next row. A row that drew the same was passed
        // over above, so it ends the run.
        if (run && run->second == r - 1) {
            run->second = r;
            continue;
        }
        tellRun();
        run.emplace(r, r);
    }
    // The last run has no later row to close it.
    tellRun();
    if (before != m_rows.size())
        Q_EMIT countChanged();
    Q_EMIT itemsSettled();
}

// Called by the registry without saying which download moved, so each live row compares the latest
// snapshot with the numbers it last showed, and rows that show them already are left alone.
void DownloadListItemModel::onProgress() {
    if (!m_progress)
        return;
    // A row no view read shows the live progress once it is read.
    QSet<int> stale;
    for (auto it = m_liveRowById.cbegin(); it != m_liveRowById.cend(); ++it) {
        const Row* row = m_rows[it.value()];
        if (!row)
            continue;
        const auto snapshot = m_progress->snapshotFor(it.key());
        // Gives -1 when the row does not list this download as live, and the row is then left as
        // it is.
        const qsizetype at = row->liveIds.indexOf(it.key());
        if (snapshot && at >= 0 && row->liveShown[at] != *snapshot)
            stale.insert(it.value());
    }
    // Several members of one group lead to the same row, and the set has it built again once.
    for (const int r : stale) {
        Row& row = *m_rows[r];
        // The new row is complete before it is assigned, so reading the old one and its identity
        // in the call is fine. It also records the new numbers in liveShown, which stops the next
        // report from finding the row stale again.
        row = nextRowFor(row, m_items.at(r), row.identity);
        Q_EMIT dataChanged(index(r), index(r), progressRoles());
    }
}

// The range test relies on the model's roles lying between IdentityRole and ProvisionalRole; Qt's
// built-in roles, such as the display role, fall below and give nothing.
QVariant DownloadListItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || role < IdentityRole || role > ProvisionalRole)
        return {};
    // A row no view read waits for the places while rows move.
    if (m_moving && !m_rows[index.row()])
        return {};
    // The first read of any role builds the whole look, and later reads of the row use it again.
    const Row& row = readRow(index.row());
    const Look& look = *row.look;
    const DownloadRowView& v = look.view;
    switch (role) {
    case IdentityRole:
        return row.identity.text();
    case KindRole: return row.kind;
    case DownloadIdRole: return row.downloadId;
    case TitleRole: return v.title;
    case SubtitleRole: return look.subtitle;
    case StatusTextRole: return v.statusLaneText;
    case StatusColorRole: return v.statusColor;
    case StatusIconRole: return v.statusIcon;
    case StatusRingRole: return v.statusRing;
    case ShowsStatusLaneNarrowRole: return v.showsStatusLaneNarrow;
    // A value of -1 stands for no determinate progress, which 0 could not do, being a real value
    // at the start of a download.
    case ProgressRole: return v.progress.value_or(-1.0);
    case ShowsProgressRole: return v.showsProgress;
    case ProgressColorRole: return v.progressColor;
    case RailVisibleRole: return v.railVisible;
    // An invalid colour means that the row sets none, and it is drawn as transparent.
    case BackgroundRole: return v.background.isValid() ? v.background : QColor(Qt::transparent);
    case BorderRole: return v.border.isValid() ? v.border : QColor(Qt::transparent);
    case OpacityRole: return v.opacity;
    case PrimaryActionRole: return int(v.primaryAction);
    case PrimaryLabelRole: return v.primaryLabel;
    case PrimaryIconRole: return v.primaryIcon;
    case PrimaryColorRole: return v.primaryColor;
    case ShowsOpenFolderRole: return v.showsOpenFolder;
    case MetadataTextRole: return v.metadataText;
    case ShowsCompletedCheckRole: return v.showsCompletedCheck;
    case DiskFullTitleRole: return v.diskFullTitle;
    case FileMissingRole: return row.fileMissing;
    case ThumbnailRole: return optionalText(v.thumbnail);
    case ThumbnailFallbackRole: return optionalText(v.thumbnailFallback);
    case ThumbnailShimmerRole: return v.thumbnailShimmer;
    case FileIconRole: return v.fileIcon;
    case FileTypeColorRole: return v.fileTypeColor;
    case ThumbnailGreyRole: return v.thumbnailGrey;
    case ThumbnailOpacityRole: return v.thumbnailOpacity;
    case PlatformBadgeRole: return v.platformBadge;
    case DurationRole: return v.duration;
    case CanOpenFromThumbnailRole: return v.canOpenFromThumbnail;
    case OpenLabelRole: return v.openLabel;
    case AccessibilityLabelRole: return v.accessibilityLabel;
    case CancellableRole: return look.cancellable;
    case StackedRole: return look.stacked;
    case StallTextRole: return row.stall ? row.stall->text : QString();
    case StallRestartRole: return row.stall && row.stall->offersRestart;
    case RecoveryLabelRole: return row.recoveryLabel;
    case RowRole: return QVariant::fromValue(rowValues(row));
    case TileRole: return QVariant::fromValue(cardOf<DownloadTileValues>(look.card));
    case GroupCardRole: return QVariant::fromValue(cardOf<CardValues::GroupCard>(look.card).row);
    case GroupGridRole: {
        // Group cards and execution cards each carry a grid record. The execution's is tried
        // first; any other card goes through cardOf, which gives empty values if it is not a
        // group's either.
        if (const auto* execution = std::get_if<CardValues::ExecutionCard>(&look.card))
            return QVariant::fromValue(execution->grid);
        return QVariant::fromValue(cardOf<CardValues::GroupCard>(look.card).grid);
    }
    case ExecutionCardRole: return QVariant::fromValue(cardOf<CardValues::ExecutionCard>(look.card).row);
    case ProvisionalRole: return QVariant::fromValue(provisionalValues(row));
    default: return {};
    }
}

// Gathers in one record what the separate roles give, for a delegate that takes the whole row. It
// repeats the fallbacks of data, so a change to one of them has to be made in both. The row must
// already have its look, which readRow sees to.
DownloadRowValues DownloadListItemModel::rowValues(const Row& row) {
    const DownloadRowView& v = row.look->view;
    DownloadRowValues values;
    values.identity = row.identity.text();
    // Passed as a floating-point number, as QML's own numbers are; whole numbers stay exact up to
    // 2 to the power of 53.
    values.downloadId = double(row.downloadId);
    values.title = v.title;
    values.statusText = v.statusLaneText;
    values.statusColor = v.statusColor;
    values.statusIcon = v.statusIcon;
    values.statusRing = v.statusRing;
    values.showsStatusLaneNarrow = v.showsStatusLaneNarrow;
    values.progress = v.progress.value_or(-1.0);
    values.showsProgress = v.showsProgress;
    values.progressColor = v.progressColor;
    values.railVisible = v.railVisible;
    values.rowBackground = v.background.isValid() ? v.background : QColor(Qt::transparent);
    values.rowBorder = v.border.isValid() ? v.border : QColor(Qt::transparent);
    values.rowOpacity = v.opacity;
    values.primaryAction = int(v.primaryAction);
    values.primaryLabel = v.primaryLabel;
    values.primaryIcon = v.primaryIcon;
    values.primaryColor = v.primaryColor;
    values.showsOpenFolder = v.showsOpenFolder;
    values.metadataText = v.metadataText;
    values.showsCompletedCheck = v.showsCompletedCheck;
    values.diskFullTitle = v.diskFullTitle;
    values.fileMissing = row.fileMissing;
    values.thumbnail = v.thumbnail.value_or(QString());
    values.thumbnailFallback = v.thumbnailFallback.value_or(QString());
    values.thumbnailShimmer = v.thumbnailShimmer;
    values.fileIcon = v.fileIcon;
    values.fileTypeColor = v.fileTypeColor;
    values.thumbnailOpacity = v.thumbnailOpacity;
    values.platformBadge = v.platformBadge;
    values.duration = v.duration;
    values.canOpenFromThumbnail = v.canOpenFromThumbnail;
    values.openLabel = v.openLabel;
    values.accessibilityLabel = v.accessibilityLabel;
    values.stallText = row.stall ? row.stall->text : QString();
    values.stallOffersRestart = row.stall && row.stall->offersRestart;
    return values;
}

// Answers for a row of any kind, with metadata filled in only for an extraction. As in rowValues,
// the look must have been built.
ProvisionalWorkValues DownloadListItemModel::provisionalValues(const Row& row) {
    const Look& look = *row.look;
    ProvisionalWorkValues values;
    values.kind = row.kind;
    values.subtitle = look.subtitle;
    values.cancellable = look.cancellable;
    values.stacked = look.stacked;
    if (const auto* extraction = std::get_if<CardValues::ExtractionCard>(&look.card))
        values.metadata = extraction->metadata;
    return values;
}

// These names are what QML delegates bind to, so renaming one breaks them. Some differ from the
// role's own name: rowOpacity, for one, does not clash with the opacity an Item already has. A new
// role needs an entry here, a case in data and a value within the range tested there.
QHash<int, QByteArray> DownloadListItemModel::roleNames() const {
    return {{IdentityRole, "identity"},
            {KindRole, "kind"},
            {DownloadIdRole, "downloadId"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {StatusTextRole, "statusText"},
            {StatusColorRole, "statusColor"},
            {StatusIconRole, "statusIcon"},
            {StatusRingRole, "statusRing"},
            {ShowsStatusLaneNarrowRole, "showsStatusLaneNarrow"},
            {ProgressRole, "progress"},
            {ShowsProgressRole, "showsProgress"},
            {ProgressColorRole, "progressColor"},
            {RailVisibleRole, "railVisible"},
            {BackgroundRole, "rowBackground"},
            {BorderRole, "rowBorder"},
            {OpacityRole, "rowOpacity"},
            {PrimaryActionRole, "primaryAction"},
            {PrimaryLabelRole, "primaryLabel"},
            {PrimaryIconRole, "primaryIcon"},
            {PrimaryColorRole, "primaryColor"},
            {ShowsOpenFolderRole, "showsOpenFolder"},
            {MetadataTextRole, "metadataText"},
            {ShowsCompletedCheckRole, "showsCompletedCheck"},
            {DiskFullTitleRole, "diskFullTitle"},
            {FileMissingRole, "fileMissing"},
            {ThumbnailRole, "thumbnail"},
            {ThumbnailFallbackRole, "thumbnailFallback"},
            {ThumbnailShimmerRole, "thumbnailShimmer"},
            {FileIconRole, "fileIcon"},
            {FileTypeColorRole, "fileTypeColor"},
            {ThumbnailGreyRole, "thumbnailGrey"},
            {ThumbnailOpacityRole, "thumbnailOpacity"},
            {PlatformBadgeRole, "platformBadge"},
            {DurationRole, "duration"},
            {CanOpenFromThumbnailRole, "canOpenFromThumbnail"},
            {OpenLabelRole, "openLabel"},
            {AccessibilityLabelRole, "accessibilityLabel"},
            {CancellableRole, "cancellable"},
            {StackedRole, "stacked"},
            {StallTextRole, "stallText"},
            {StallRestartRole, "stallOffersRestart"},
            {RecoveryLabelRole, "recoveryLabel"},
            {RowRole, "row"},
            {TileRole, "tile"},
            {GroupCardRole, "groupCard"},
            {GroupGridRole, "groupGrid"},
            {ExecutionCardRole, "executionCard"},
            {ProvisionalRole, "provisional"}};
}

} // namespace korvel
