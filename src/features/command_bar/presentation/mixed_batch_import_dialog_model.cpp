/*
 * Runs the dialog that turns pasted links into a reviewed batch and hands it over for download. UI
 * calls start detached coroutines that work on m_draft, the session controller, and copy its state
 * into m_snapshot, from which the rows, the footer and the start state are derived. initialize has
 * to deliver a draft before links can be added, and m_busy, m_starting and m_closing keep
 * overlapping actions out. After a suspension the model or its draft may be gone, so coroutines
 * test a Lifetime and often the draft too. Picker choices are kept beside the draft, by entry id.
 */
#include "features/command_bar/presentation/mixed_batch_import_dialog_model.h"

#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/command_bar/domain/batch_download_options_rules.h"
#include "features/command_bar/domain/mixed_batch_rules.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/batch_download_options_model.h"
#include "features/command_bar/presentation/batch_import_draft.h"
#include "features/command_bar/presentation/mixed_batch_destinations.h"
#include "features/command_bar/presentation/mixed_batch_draft_source.h"
#include "features/command_bar/presentation/mixed_batch_preset_editor.h"
#include "features/command_bar/presentation/mixed_batch_questions.h"
#include "features/command_bar/presentation/mixed_batch_start.h"
#include "features/url_intake/domain/batch_draft_session.h"
#include "features/download_model/domain/services/batch_import_service.h"
#include "features/url_intake/domain/mixed_batch_library.h"
#include "features/download_submission/domain/start_notices.h"

namespace korvel {
namespace M = MixedBatchRules;

// A plural key without a count falls through to appText. With count 3, the plural lookup gets the
// number 3 to choose the form, and the named argument "count" carries the text "3".
QString mixedBatchText(const QString& key, const QVariantMap& args)
{
    if (M::isPluralKey(key) && args.contains(QStringLiteral("count"))) {
        AppLocalizations::NamedArgs named;
        for (auto it = args.cbegin(); it != args.cend(); ++it)
            named.append({it.key(), it.value().toString()});
        return AppLocalizations::trPlural(key, args.value(QStringLiteral("count")).toLongLong(), named);
    }
    return appText(key, args);
}

namespace {

// The task a port's call hands out, started inside a coroutine of its own,
// so that `caught` also takes a call that throws before it hands one out.
// GCC 12 mishandles a lambda made inside a co_await expression: callers name
// theirs first.
template <class Call>
auto startedInside(Call call) -> decltype(call())
{
    // The callable is a by-value parameter, so the coroutine frame owns it and what it captured
    // until the task has ended.
    auto started = call();
    co_return co_await std::move(started);
}

std::optional<BatchDraftEntryState> mixedBatchEntryState(const BatchDraftSessionSnapshot& snapshot, const QString& id)
{
    const auto it = snapshot.entryStates.constFind(id);
    return it == snapshot.entryStates.constEnd() ? std::nullopt : std::optional<BatchDraftEntryState>(*it);
}

QString mixedBatchPlatformIcon(VideoPlatform platform)
{
    switch (platform) {
    case VideoPlatform::youtube:
        return QStringLiteral("ondemand_video");
    case VideoPlatform::tiktok:
        return QStringLiteral("music_note");
    case VideoPlatform::instagram:
        return QStringLiteral("camera_alt");
    default:
        return QStringLiteral("link");
    }
}

} // namespace

// Counts a dialog shown above the mixed batch import while it is open.
class MixedBatchQuestionScope final {
public:
    explicit MixedBatchQuestionScope(MixedBatchImportDialogModel* model) : m_model(model)
    {
        // A count and not a flag, since scopes can overlap: a close request can ask its question
        // while the source picker is still open, and the end of one must not hide the other.
        ++m_model->m_openQuestions;
        Q_EMIT m_model->changed();
    }
    ~MixedBatchQuestionScope()
    {
        // The scope sits in a coroutine frame that can outlast the model, so the QPointer is
        // tested before the count goes down.
        if (!m_model)
            return;
        --m_model->m_openQuestions;
        Q_EMIT m_model->changed();
    }
    MixedBatchQuestionScope(const MixedBatchQuestionScope&) = delete;
    MixedBatchQuestionScope& operator=(const MixedBatchQuestionScope&) = delete;

private:
    QPointer<MixedBatchImportDialogModel> m_model;
};

namespace {

// A free coroutine with by-value parameters: its frame owns the id and the submission and needs
// nothing from the lambda that called it. A model that is gone refuses the submission.
QCoro::Task<bool> acceptPickerFor(QPointer<MixedBatchImportDialogModel> model, QString entryId,
                                  SourceBrowseDownloadSubmission submission)
{
    if (!model)
        co_return false;
    auto accepting = model->acceptPickerSubmission(std::move(entryId), std::move(submission));
    co_return co_await std::move(accepting);
}

} // namespace

// Members are initialised in the order of their declaration, so m_initialText must stay declared
// before m_text: it copies the parameter that m_text then moves from. The ports checked here are
// dereferenced later without a test.
MixedBatchImportDialogModel::MixedBatchImportDialogModel(Ports ports, QString initialText, FormatPresetExtended preset,
                                                         QObject* parent)
    : DialogModel(parent), m_ports(std::move(ports)), m_initialText(initialText), m_text(std::move(initialText)),
      m_preset(std::move(preset))
{
    constexpr const char* owner = "MixedBatchImportDialogModel";
    requiredPort(m_ports.drafts, owner, "MixedBatchDraftSource");
    requiredPort(m_ports.library, owner, "MixedBatchLibrary");
    requiredPort(m_ports.start, owner, "MixedBatchStart");
    requiredPort(m_ports.text, owner, "BatchImportDraft");
    requiredPort(m_ports.notices, owner, "StartNotices");
    requiredPort(m_ports.questions, owner, "MixedBatchQuestions");
    requiredPort(m_ports.destinations, owner, "MixedBatchDestinations");
    requiredPort(m_ports.picker, owner, "MixedBatchSourcePicker");
    requiredPort(m_ports.presetEditor, owner, "MixedBatchPresetEditor");
}

MixedBatchImportDialogModel::~MixedBatchImportDialogModel()
{
    // Running coroutines hold shared_ptr copies of the controller, so releasing m_draft alone
    // would not end the session.
    if (m_draft)
        m_draft->close();
}

void MixedBatchImportDialogModel::begin()
{
    detach(initialize(), this);
}

QString MixedBatchImportDialogModel::tr(const QString& key, const QVariantMap& args) const
{
    return mixedBatchText(key, args);
}

void MixedBatchImportDialogModel::showError(const QString& key) const
{
    m_ports.notices->toast(ToastKind::error, key);
}

void MixedBatchImportDialogModel::setText(const QString& text)
{
    // The signal and the keep call happen only for a real change. addLinksFrom clears the text
    // through here as well, so the kept text is emptied along with the field.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    m_ports.text->keep(m_text);
}

bool MixedBatchImportDialogModel::sessionStillCurrent(
    const std::shared_ptr<BatchDraftSessionController>& controller) const
{
    // A controller is stale when the dialog has finished, when it is null, when another one has
    // replaced it, or when it has been closed. The test reads members, so callers check their
    // Lifetime first.
    return !isFinished() && controller && controller == m_draft && controller->isOpen();
}

void MixedBatchImportDialogModel::storeSnapshot(BatchDraftSessionSnapshot snapshot)
{
    m_snapshot = std::move(snapshot);
    Q_EMIT changed();
}

void MixedBatchImportDialogModel::storeSubmission(const QString& entryId,
                                                  const SourceBrowseDownloadSubmission& submission)
{
    // Replacing in place keeps one pair per entry id, which pickerSubmission relies on when it
    // returns the first match.
    for (auto& [id, stored] : m_pickerSubmissions) {
        if (id == entryId) {
            stored = submission;
            return;
        }
    }
    m_pickerSubmissions.append({entryId, submission});
}

std::optional<SourceBrowseDownloadSubmission> MixedBatchImportDialogModel::pickerSubmission(const QString& entryId) const
{
    for (const auto& [id, stored] : m_pickerSubmissions) {
        if (id == entryId)
            return stored;
    }
    return std::nullopt;
}

std::optional<BatchDraftEntry> MixedBatchImportDialogModel::entryById(const QString& entryId) const
{
    if (!m_snapshot)
        return std::nullopt;
    for (const auto& entry : m_snapshot->entries) {
        if (BatchDraftRules::entryId(entry) == entryId)
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<> MixedBatchImportDialogModel::initialize()
{
    const Lifetime life(this);
    const auto create = [drafts = m_ports.drafts] { return drafts->createDraft(); };
    const Caught<std::shared_ptr<BatchDraftSessionController>> creating = co_await caught(startedInside(create));
    const std::shared_ptr<BatchDraftSessionController> created = creating.dataOrNull().value_or(nullptr);
    const std::exception_ptr failure = creating.exceptionOrNull();
    if (!life) {
        // The model went away during creation and will not take ownership, so the new session is
        // closed here.
        if (created)
            created->close();
        co_return;
    }
    if (failure || !created) {
        appLogger().error(QStringLiteral("[Mixed batch] Could not initialize draft"),
                          failure ? std::optional<LogError>(LogError(failure)) : std::nullopt);
        // A null controller without an exception gets one made here, because retryInitialize acts
        // only when m_bootstrapFailure is set.
        m_bootstrapFailure = failure ? failure : std::make_exception_ptr(std::runtime_error("no draft controller"));
        Q_EMIT changed();
        co_return;
    }
    if (m_draft)
        m_draft->close();
    m_draft = created;
    m_snapshot.reset();
    // A blank start opens no session and leaves m_snapshot empty, so the first later addLinks call
    // with a valid URL opens it.
    if (m_initialText.trimmed().isEmpty()) {
        Q_EMIT changed();
        co_return;
    }
    auto adding = addLinksFrom(m_initialText);
    co_await std::move(adding);
}

void MixedBatchImportDialogModel::retryInitialize()
{
    if (!m_bootstrapFailure)
        return;
    // Clearing the failure first makes a second call during the retry return at the guard above.
    m_bootstrapFailure = nullptr;
    Q_EMIT changed();
    detach(initialize(), this);
}

void MixedBatchImportDialogModel::addLinks()
{
    detach(addLinksFrom(m_text), this);
}

QCoro::Task<> MixedBatchImportDialogModel::addLinksFrom(QString text)
{
    // Until initialize has set the draft, and during a probe or playlist load, the request is
    // ignored and the text stays as typed.
    if (!m_draft || m_busy)
        co_return;
    const BatchImportResult parsed = BatchImportService::parseUrls(text);
    // inputMessageFor has to give a message when no URL was parsed, and a count with any message
    // when some were, as both are dereferenced untested below. Three good links and one bad entry
    // reach it as 3 and 1.
    const auto message = M::inputMessageFor(static_cast<int>(parsed.urls.size()),
                                            static_cast<int>(parsed.invalidEntries.size()));
    if (parsed.urls.isEmpty()) {
        m_inputMessage = tr(message->key);
        Q_EMIT changed();
        co_return;
    }
    const Lifetime life(this);
    const std::shared_ptr<BatchDraftSessionController> controller = m_draft;
    m_inputMessage = message ? tr(message->key, {{QStringLiteral("count"), *message->count}}) : QString();
    // Set before the snapshot is stored, whose changed signal then shows the busy state; runRetry
    // stores nothing first and has to emit by itself.
    m_busy = true;
    // The lambda captures references into this coroutine's frame, which stays alive because the
    // inner task is awaited before this one returns.
    auto linking = runCatching<void>([&]() -> QCoro::Task<> {
        // m_snapshot tells a fresh session from a running one: the first links open it, later ones
        // are added to it.
        storeSnapshot(m_snapshot ? controller->addInputs(parsed.urls) : controller->open(parsed.urls));
        // Only reached when the session took the links; if open or addInputs throws, the typed
        // text stays.
        setText(QString());
        // The callback holds life and controller by value and tests both, so progress that arrives
        // after the model has gone or the draft has been replaced is dropped.
        auto probing = controller->probeAll([this, life, controller](const BatchDraftSessionSnapshot& progress) {
            if (life && m_draft == controller)
                storeSnapshot(progress);
        });
        BatchDraftSessionSnapshot final = co_await std::move(probing);
        if (life && m_draft == controller)
            storeSnapshot(std::move(final));
    });
    const Caught<void> linked = co_await std::move(linking);
    const std::exception_ptr failure = linked.exceptionOrNull();
    if (!life)
        co_return;
    if (failure) {
        appLogger().error(QStringLiteral("[Mixed batch] Link probing failed"), LogError(failure));
        m_inputMessage = tr(QStringLiteral("mixedBatch.someLinksFailed"));
    }
    if (m_draft == controller)
        m_busy = false;
    Q_EMIT changed();
}

void MixedBatchImportDialogModel::retry(const QString& entryId)
{
    detach(runRetry(entryId), this);
}

QCoro::Task<> MixedBatchImportDialogModel::runRetry(QString entryId)
{
    if (!m_draft || m_busy)
        co_return;
    const Lifetime life(this);
    const std::shared_ptr<BatchDraftSessionController> controller = m_draft;
    m_busy = true;
    Q_EMIT changed();
    // caught turns a throw into a value, so m_busy is reset on success and failure alike before
    // the failure is rethrown.
    const Caught<BatchDraftSessionSnapshot> probed = co_await caught(controller->probeEntry(entryId));
    if (!life)
        co_return;
    // A failed probe leaves the previous snapshot in place. The member is assigned directly
    // because the changed signal follows once m_busy is off too.
    if (probed.isSuccess() && m_draft == controller)
        m_snapshot = probed.dataOrNull();
    m_busy = false;
    Q_EMIT changed();
    if (probed.isFailure())
        std::rethrow_exception(probed.exceptionOrNull());
}

void MixedBatchImportDialogModel::remove(const QString& entryId)
{
    // The order of the tests matters: the controller's remove runs only when there is a draft and
    // nothing is busy, and a false from it leaves the stored choices alone.
    if (!m_draft || m_busy || !m_draft->remove(entryId))
        return;
    m_pickerSubmissions.removeIf([&entryId](const auto& stored) { return stored.first == entryId; });
    storeSnapshot(m_draft->snapshot());
}

QCoro::Task<QString> MixedBatchImportDialogModel::destinationPath()
{
    // A blank computer folder counts as none and falls through to the library. A failure of the
    // library lookup leaves this coroutine as an exception, which the callers have to expect.
    if (m_computerFolder && !m_computerFolder->trimmed().isEmpty())
        co_return m_computerFolder->trimmed();
    auto resolving = m_ports.library->destination();
    co_return co_await std::move(resolving);
}

QCoro::Task<bool> MixedBatchImportDialogModel::confirmSkippedEntries(BatchDraftSessionSnapshot snapshot)
{
    const QStringList skipped = M::skippedInputs(snapshot);
    if (skipped.isEmpty())
        co_return true;
    const MixedBatchQuestionScope question(this);
    auto asking = m_ports.questions->confirmSkipped(skipped, static_cast<int>(skipped.size()));
    co_return co_await std::move(asking);
}

void MixedBatchImportDialogModel::startBatch()
{
    detach(runStart(), this);
}

QCoro::Task<> MixedBatchImportDialogModel::runStart()
{
    if (!m_draft || !m_snapshot || !m_snapshot->canAccept || m_starting)
        co_return;
    const Lifetime life(this);
    const std::shared_ptr<BatchDraftSessionController> controller = m_draft;
    m_starting = true;
    Q_EMIT changed();
    // The skipped-links question and the submission both read the captured controller; the live
    // one serves only to test that the session is still current and is closed on acceptance.
    const std::shared_ptr<BatchDraftSessionController> captured = controller->captureForAcceptance();
    auto starting = runCatching<void>([&]() -> QCoro::Task<> {
        auto confirming = confirmSkippedEntries(captured->snapshot());
        const bool confirmed = co_await std::move(confirming);
        // The question may have been open for long: the model can be gone, or the draft closed or
        // replaced, and then the batch is quietly not started. life comes first because
        // sessionStillCurrent reads members.
        if (confirmed && life && sessionStillCurrent(controller)) {
            const Caught<QString> resolved = co_await caught(destinationPath());
            const QString destination = resolved.dataOrNull().value_or(QString());
            const std::exception_ptr unavailable = resolved.exceptionOrNull();
            // An unavailable destination ends the attempt with a toast and leaves the dialog and
            // the draft open for another try.
            if (life && unavailable) {
                appLogger().error(QStringLiteral("[Mixed batch] Destination unavailable at start"), LogError(unavailable));
                showError(QStringLiteral("mixedBatch.invalidDestination"));
            } else if (life && !m_closing && sessionStillCurrent(controller)) {
                // m_closing is tested above as well, since a close may have begun while the
                // destination was being resolved. The last field tells the receiver whether a
                // computer folder is set or the path is the library's.
                MixedBatchDownloadSubmission submission{captured, m_preset, destination, m_computerFolder.has_value()};
                auto accepting = m_ports.start->accept(std::move(submission));
                const MixedBatchAcceptanceResult result = co_await std::move(accepting);
                if (life && result.accepted) {
                    controller->close();
                    finishClose();
                }
            }
        }
    });
    const Caught<void> started = co_await std::move(starting);
    const std::exception_ptr failure = started.exceptionOrNull();
    // Reached on success, refusal and failure alike, since runCatching holds the exception back,
    // so the capture is closed before anything is rethrown.
    captured->close();
    if (life) {
        m_starting = false;
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void MixedBatchImportDialogModel::requestClose()
{
    detach(runRequestClose(), this);
}

QCoro::Task<> MixedBatchImportDialogModel::runRequestClose()
{
    if (m_closing || m_closeConfirmation || isFinished())
        co_return;
    // Nothing typed and no dirty snapshot means nothing to lose, so no question is asked. Typed
    // text alone, not yet added as links, is enough to ask.
    if (m_text.trimmed().isEmpty() && (!m_snapshot || !m_snapshot->isDirty)) {
        finishClose();
        co_return;
    }
    const Lifetime life(this);
    m_closeConfirmation = true;
    // Declared outside the block so that the scope ends, and the question count drops, before the
    // answer is acted on.
    Caught<bool> discard;
    {
        const MixedBatchQuestionScope question(this);
        const auto ask = [questions = m_ports.questions, selected = m_snapshot ? m_snapshot->selectedItemCount : 0] {
            return questions->confirmDiscard(selected);
        };
        discard = co_await caught(startedInside(ask));
    }
    if (!life)
        co_return;
    m_closeConfirmation = false;
    // A failed question reads as false, so the dialog stays open and the draft is kept; the
    // failure is then rethrown.
    if (discard.dataOrNull().value_or(false))
        finishClose();
    if (discard.isFailure())
        std::rethrow_exception(discard.exceptionOrNull());
}

void MixedBatchImportDialogModel::finishClose()
{
    if (m_closing || isFinished())
        return;
    // Set before the signals, so a handler that asks to close again returns at the guard instead
    // of finishing twice.
    m_closing = true;
    Q_EMIT changed();
    finish();
}

void MixedBatchImportDialogModel::openSource(const QString& entryId)
{
    detach(runOpenSource(entryId), this);
}

QCoro::Task<> MixedBatchImportDialogModel::runOpenSource(QString entryId)
{
    if (m_busy)
        co_return;
    const auto found = entryById(entryId);
    if (!found || !std::holds_alternative<BatchSourceEntry>(*found))
        co_return;
    BatchSourceEntry entry = std::get<BatchSourceEntry>(*found);
    const Lifetime life(this);
    // An entry flagged needsSelection is loaded first, and the loaded version replaces the local
    // copy; others go straight to the picker.
    if (entry.needsSelection) {
        if (!m_draft)
            co_return;
        const std::shared_ptr<BatchDraftSessionController> controller = m_draft;
        m_busy = true;
        Q_EMIT changed();
        const Caught<BatchSourceEntry> loaded = co_await caught(controller->loadPlaylistForSelection(entryId));
        if (!life)
            co_return;
        // Reset before the failure and draft tests, so neither early return leaves the dialog
        // busy.
        m_busy = false;
        if (loaded.isFailure()) {
            showError(QStringLiteral("mixedBatch.sourceSelectionFailed"));
            Q_EMIT changed();
            co_return;
        }
        entry = loaded.dataOrThrow();
        if (m_draft != controller) {
            Q_EMIT changed();
            co_return;
        }
        storeSnapshot(controller->snapshot());
    }
    const auto browse = M::sourceBrowseResult(entry);
    if (!browse)
        co_return;
    // An earlier accepted choice reopens as it was; the one built from the preset, the computer
    // folder and the profile is used only when nothing is stored for the entry.
    const SourceBrowseDownloadSubmission initial =
        pickerSubmission(entryId).value_or(M::initialSubmission(entry, *browse, {m_preset, computerFolderSet(), m_ports.tiktokProfile}));
    // The picker may hold this callback for longer than the model lives, so it captures a QPointer
    // and not this.
    const PickerAccept accept = [model = QPointer<MixedBatchImportDialogModel>(this),
                                 entryId](SourceBrowseDownloadSubmission submission) {
        return acceptPickerFor(model, entryId, std::move(submission));
    };
    const MixedBatchQuestionScope question(this);
    auto opening = m_ports.picker->open(initial, accept);
    co_await std::move(opening);
}

QCoro::Task<bool> MixedBatchImportDialogModel::acceptPickerSubmission(QString entryId,
                                                                      SourceBrowseDownloadSubmission submission)
{
    // A library folder cannot be combined with a computer folder, so the submission is refused and
    // the picker gets false.
    if (m_computerFolder && submission.createFolder) {
        showError(QStringLiteral("mixedBatch.turnOffLibraryFolder"));
        co_return false;
    }
    if (!m_draft)
        co_return false;
    const Lifetime life(this);
    const std::shared_ptr<BatchDraftSessionController> controller = m_draft;
    auto selecting = runCatching<bool>([&]() -> QCoro::Task<bool> {
        auto resolving = destinationPath();
        const QString destination = co_await std::move(resolving);
        if (!life || !sessionStillCurrent(controller))
            co_return false;
        // The controller goes first: if it throws, the stored submission and the snapshot keep
        // their old values and the picker gets false.
        controller->resolveSourceSelection(entryId, M::downloadOptionsJson(submission),
                                           M::organizationRequest(destination, submission), submission.scope,
                                           submission.selection, submission.result);
        storeSubmission(entryId, submission);
        storeSnapshot(controller->snapshot());
        co_return true;
    });
    const Caught<bool> selected = co_await std::move(selecting);
    if (selected.isSuccess())
        co_return selected.dataOrThrow();
    appLogger().error(QStringLiteral("[Mixed batch] Source selection failed"), LogError(selected.exceptionOrNull()));
    if (life)
        showError(QStringLiteral("mixedBatch.sourceSelectionFailed"));
    co_return false;
}

void MixedBatchImportDialogModel::toggleOrganization(const QString& entryId, bool value, bool isFolder)
{
    // This is a copy; the stored submission changes only when applyOrganization succeeds. With a
    // computer folder set, the library folder can be switched off but not on.
    auto stored = pickerSubmission(entryId);
    if (!stored || (isFolder && value && m_computerFolder))
        return;
    (isFolder ? stored->createFolder : stored->createPlayerPlaylist) = value;
    detach(applyOrganization(entryId, *stored), this);
}

void MixedBatchImportDialogModel::editOrganizationName(const QString& entryId, bool isFolder)
{
    detach(runEditName(entryId, isFolder), this);
}

QCoro::Task<> MixedBatchImportDialogModel::runEditName(QString entryId, bool isFolder)
{
    const auto stored = pickerSubmission(entryId);
    if (!stored)
        co_return;
    const Lifetime life(this);
    const QString title = isFolder ? tr(QStringLiteral("mixedBatch.folderNameTitle"))
                                   : tr(QStringLiteral("mixedBatch.playlistNameTitle"),
                                        {{QStringLiteral("appName"), m_ports.appName}});
    std::optional<QString> answer;
    {
        const MixedBatchQuestionScope question(this);
        auto asking = m_ports.questions->askName(title, isFolder ? stored->folderName : stored->playerPlaylistName);
        answer = co_await std::move(asking);
    }
    // A dismissal and a blank name both leave the old name; " Trips " is stored as "Trips".
    if (!life || !answer || answer->trimmed().isEmpty())
        co_return;
    SourceBrowseDownloadSubmission renamed = *stored;
    (isFolder ? renamed.folderName : renamed.playerPlaylistName) = answer->trimmed();
    auto applying = applyOrganization(entryId, renamed);
    co_await std::move(applying);
}

QCoro::Task<> MixedBatchImportDialogModel::applyOrganization(QString entryId, SourceBrowseDownloadSubmission submission)
{
    if (!m_draft)
        co_return;
    const Lifetime life(this);
    const std::shared_ptr<BatchDraftSessionController> controller = m_draft;
    // A failed lookup is logged even when the model is gone, but the toast goes through a member
    // and needs it alive.
    const Caught<QString> destination = co_await caught(destinationPath());
    if (destination.isFailure()) {
        appLogger().error(QStringLiteral("[Mixed batch] Destination unavailable for organization"),
                          LogError(destination.exceptionOrNull()));
        if (life)
            showError(QStringLiteral("mixedBatch.invalidDestination"));
        co_return;
    }
    if (!life || !sessionStillCurrent(controller))
        co_return;
    // The controller is updated before the stored choice, and the snapshot comes last because its
    // signal makes the rows read both.
    controller->updateSourceOrganization(entryId, M::organizationRequest(destination.dataOrThrow(), submission));
    storeSubmission(entryId, submission);
    storeSnapshot(controller->snapshot());
}

void MixedBatchImportDialogModel::chooseDestination()
{
    detach(runChooseDestination(), this);
}

QCoro::Task<> MixedBatchImportDialogModel::runChooseDestination()
{
    const Lifetime life(this);
    // One scope covers the whole choice, folder picker and confirmation included, so the count
    // stays up until this coroutine ends.
    const MixedBatchQuestionScope question(this);
    auto choosing = m_ports.destinations->choose(m_computerFolder.has_value());
    const std::optional<LibraryDestinationChoice> choice = co_await std::move(choosing);
    if (!life || !choice)
        co_return;
    auto choosingPlace = runCatching<void>([&]() -> QCoro::Task<> {
        if (choice->type == LibraryDestinationChoiceType::computerFolder) {
            const Caught<QString> resolved = co_await caught(destinationPath());
            if (!life)
                co_return;
            // Not fatal: the lookup only supplies the start folder, so the picker is opened with
            // none instead.
            if (resolved.isFailure()) {
                appLogger().warning(
                    QStringLiteral("[Mixed batch] Saved destination unavailable; opening the folder picker at its default"),
                    LogError(resolved.exceptionOrNull()));
            }
            const auto pick = [destinations = m_ports.destinations, start = resolved.dataOrNull()] {
                return destinations->pickFolder(start);
            };
            const Caught<std::optional<QString>> picking = co_await caught(startedInside(pick));
            // A failed and a dismissed picker both give none here, so the failure is tested on its
            // own to show a toast; a dismissal stays silent.
            const std::optional<QString> picked = picking.dataOrNull().value_or(std::nullopt);
            if (picking.isFailure()) {
                appLogger().warning(QStringLiteral("[Mixed batch] Folder picker failed"), LogError(picking.exceptionOrNull()));
                if (life)
                    showError(QStringLiteral("studio.picker.folderPickerFailed"));
                co_return;
            }
            if (!life || !picked || picked->trimmed().isEmpty())
                co_return;
            // Sources set to create a library folder lose that setting on a computer folder, so
            // one such source is enough to ask first.
            const bool someWantFolder = std::any_of(m_pickerSubmissions.cbegin(), m_pickerSubmissions.cend(),
                                                    [](const auto& stored) { return stored.second.createFolder; });
            if (someWantFolder) {
                auto asking = m_ports.questions->confirmCustomDestination();
                const bool confirmed = co_await std::move(asking);
                if (!life || !confirmed)
                    co_return;
            }
            // Set before the folders are disabled, because applyOrganization resolves its path
            // through destinationPath and must get the new folder.
            m_computerFolder = picked->trimmed();
            auto disabling = disableLibraryFolderOrganization();
            co_await std::move(disabling);
            if (!life)
                co_return;
        } else {
            const std::optional<QString> collection =
                choice->type == LibraryDestinationChoiceType::collection ? choice->collectionId : std::nullopt;
            // Committed before the computer folder is dropped: if storing fails, the batch keeps
            // its old destination.
            auto committing = m_ports.destinations->commitDefaultCollection(collection);
            co_await std::move(committing);
            if (life)
                m_computerFolder.reset();
        }
        if (!life)
            co_return;
        // Resolved sources carry a destination of their own, so without this they would go on
        // pointing at the old place.
        auto syncing = syncResolvedSourceDestinations();
        co_await std::move(syncing);
        if (life)
            Q_EMIT changed();
    });
    const Caught<void> chosen = co_await std::move(choosingPlace);
    const std::exception_ptr failure = chosen.exceptionOrNull();
    if (failure && life)
        m_ports.notices->toast(ToastKind::error, QStringLiteral("common.error"),
                               {{QStringLiteral("message"), readableFailure(failure)}});
}

QCoro::Task<> MixedBatchImportDialogModel::disableLibraryFolderOrganization()
{
    const Lifetime life(this);
    // A copy, since applyOrganization rewrites m_pickerSubmissions and other actions can change it
    // during the awaits, either of which could upset an iteration over the member.
    const auto stored = m_pickerSubmissions;
    for (const auto& [entryId, submission] : stored) {
        if (!submission.createFolder)
            continue;
        SourceBrowseDownloadSubmission withoutFolder = submission;
        withoutFolder.createFolder = false;
        auto applying = applyOrganization(entryId, withoutFolder);
        co_await std::move(applying);
        if (!life)
            co_return;
    }
}

QCoro::Task<> MixedBatchImportDialogModel::syncResolvedSourceDestinations()
{
    if (!m_draft)
        co_return;
    const Lifetime life(this);
    const std::shared_ptr<BatchDraftSessionController> controller = m_draft;
    auto resolving = destinationPath();
    const QString destination = co_await std::move(resolving);
    if (!life || !sessionStillCurrent(controller))
        co_return;
    for (const auto& entry : controller->snapshot().entries) {
        const auto* source = std::get_if<BatchSourceEntry>(&entry);
        if (!source || !source->resolution)
            continue;
        const SourceExecutionOrganizationRequest& old = source->resolution->organization;
        // Only the path changes; the requested collection and playlist names are carried over.
        controller->updateSourceOrganization(
            source->id, {destination, old.requestedCollectionName, old.requestedPlayerPlaylistName});
    }
    storeSnapshot(controller->snapshot());
}

void MixedBatchImportDialogModel::editOptions()
{
    detach(runEditPreset(false), this);
}

void MixedBatchImportDialogModel::editAdvancedOptions()
{
    detach(runEditPreset(true), this);
}

QCoro::Task<> MixedBatchImportDialogModel::runEditPreset(bool advanced)
{
    const Lifetime life(this);
    std::optional<FormatPresetExtended> edited;
    {
        const MixedBatchQuestionScope question(this);
        auto editing = advanced ? m_ports.presetEditor->editAdvancedOptions(m_preset)
                                : m_ports.presetEditor->editOptions(m_preset);
        edited = co_await std::move(editing);
    }
    // A dismissed editor leaves the preset alone. A new one reaches later submissions, while
    // sources already resolved are not rewritten here.
    if (!life || !edited)
        co_return;
    m_preset = *edited;
    Q_EMIT changed();
}

QList<MixedBatchRow> MixedBatchImportDialogModel::rows() const
{
    QList<MixedBatchRow> out;
    if (!m_snapshot)
        return out;
    const QString separator = QStringLiteral("  \u00B7  ");
    for (const auto& entry : m_snapshot->entries) {
        const QString id = BatchDraftRules::entryId(entry);
        const auto state = mixedBatchEntryState(*m_snapshot, id);
        const QString stateLabel = tr(M::stateLabelKey(state));
        MixedBatchRow row{.id = id, .canRetry = M::canRetry(state)};
        if (const auto* media = std::get_if<BatchDirectMediaEntry>(&entry)) {
            row.kind = QStringLiteral("media");
            row.title = M::mediaTitle(*media);
            row.subtitle = tr(QStringLiteral("mixedBatch.mediaLink")) + separator + stateLabel;
            row.thumbnail = media->thumbnail.value_or(QString());
            row.platformIcon = mixedBatchPlatformIcon(media->platform);
            out.append(row);
            continue;
        }
        // std::get relies on the entry being a source once media has been handled; a further kind
        // of entry would throw here.
        const auto& source = std::get<BatchSourceEntry>(entry);
        const auto browse = M::sourceBrowseResult(source);
        const int count = M::sourceSelectionCount(source);
        const auto stored = pickerSubmission(id);
        row.kind = QStringLiteral("source");
        row.title = M::sourceTitle(source);
        row.subtitle = count == 0 ? stateLabel
                                  : tr(QStringLiteral("mixedBatch.itemsSelected"), {{QStringLiteral("count"), count}});
        // The direct twin's thumbnail wins, then the browse result's, and without either the row
        // gets an empty string.
        row.thumbnail = source.directTwin && source.directTwin->thumbnail
                            ? *source.directTwin->thumbnail
                            : (browse ? browse->thumbnail.value_or(QString()) : QString());
        row.selectionCount = count;
        row.canPick = M::sourceCanBePicked(source, state);
        row.minimumHeight = M::sourceRowMinimumHeight(count);
        // The block dereferences stored, so showsOrganizationRows may be true only when a
        // submission is passed in.
        if (M::showsOrganizationRows(source, stored)) {
            row.organization.append(MixedBatchOrganization{.isFolder = true,
                                                           .ticked = stored->createFolder,
                                                           .label = tr(QStringLiteral("tiktokDownload.libraryFolder")),
                                                           .name = stored->folderName,
                                                           .enabled = !m_computerFolder.has_value()});
            // An author profile gets the folder row alone. The playlist row stays enabled on a
            // computer folder, unlike the folder row above.
            if (!M::isAuthorProfile(stored->result)) {
                row.organization.append(MixedBatchOrganization{
                    .isFolder = false,
                    .ticked = stored->createPlayerPlaylist,
                    .label = tr(QStringLiteral("mixedBatch.playerPlaylist"), {{QStringLiteral("appName"), m_ports.appName}}),
                    .name = stored->playerPlaylistName,
                    .enabled = true});
            }
        }
        out.append(row);
    }
    return out;
}

QString MixedBatchImportDialogModel::footerSummary() const
{
    const auto left = M::leftBehindFor(m_snapshot);
    return M::footerSummaryFor(left, m_snapshot ? m_snapshot->skippedInputCount : 0,
                               m_snapshot ? m_snapshot->selectedItemCount : 0, mixedBatchText);
}

bool MixedBatchImportDialogModel::startEnabled() const
{
    return m_snapshot && m_snapshot->canAccept && !m_starting;
}

QString MixedBatchImportDialogModel::startTooltip() const
{
    // Before the first snapshot the flags and counts read as false and 0; has_value is passed
    // along to tell that case from a session without entries.
    const auto reason = M::startBlockedReasonFor(m_starting, m_snapshot && m_snapshot->canAccept,
                                                 m_snapshot ? static_cast<int>(m_snapshot->entries.size()) : 0,
                                                 m_snapshot.has_value(), m_busy);
    return reason ? tr(*reason) : QString();
}

QString MixedBatchImportDialogModel::optionsSummary() const
{
    return batchDownloadOptionsSummary(m_preset, mixedBatchText);
}

QString MixedBatchImportDialogModel::destinationLabel() const
{
    return M::destinationLabel(m_computerFolder, m_ports.destinations->defaultLabel());
}

} // namespace korvel

namespace korvel {

QCoro::Task<> showMixedBatchImportDialog(QPointer<QObject> context, MixedBatchImportDialogModel::Ports ports,
                                         QString initialText, FormatPresetExtended preset, double textScale)
{
    // The model is held in this frame until the dialog has ended, and its destructor closes the
    // draft.
    DialogModelPtr<MixedBatchImportDialogModel> model(
        new MixedBatchImportDialogModel(std::move(ports), std::move(initialText), std::move(preset)));
    // QCoro tasks run at once up to their first suspension, so the creation of the draft starts
    // before the dialog is shown.
    model->begin();
    auto running = runDialog(context, QStringLiteral("MixedBatchImportDialog.qml"), model.get(),
                             {{QStringLiteral("textScale"), textScale}});
    co_await std::move(running);
}

} // namespace korvel
