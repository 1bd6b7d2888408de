/*
 * Tests the dialog that turns pasted links into one batch of downloads: analysing links, picking
 * items from playlists, choosing a destination, starting and closing. A plain struct holds the
 * answers the dialog's surroundings give and the requests they receive, and small port classes
 * work on it by reference. Many tests build the model on those ports and call it directly; others
 * show the dialog in a window and use keys, clicks and screenshots. Analysis runs on a fake draft
 * session whose onProbeAll hook rewrites the snapshot, so a test that replaces the hook does it
 * before adding links. The struct has to outlive the model or dialog built on it.
 */
#include "command_bar_fixture.h"
#include "core/utils/async/copied.h"
#include "features/command_bar/presentation/alert_mixed_batch_questions.h"
#include "features/command_bar/presentation/batch_import_draft.h"
#include "features/command_bar/presentation/mixed_batch_destinations.h"
#include "features/command_bar/presentation/mixed_batch_draft_source.h"
#include "features/command_bar/presentation/mixed_batch_import_dialog_model.h"
#include "features/command_bar/presentation/mixed_batch_preset_editor.h"
#include "features/command_bar/presentation/mixed_batch_start.h"
#include "features/url_intake/domain/mixed_batch_library.h"
#include "features/download_submission/domain/start_notices.h"
#include "support/fake_batch_draft_session.h"
#include "support/test_registry.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Lies behind the dialog in the window tests, with animations off and the theme taken from dark,
// which is required and so must be passed to makeView.
const QByteArray kMixedHost = R"(
import QtQuick
import Korvel.Theme
Rectangle {
    required property bool dark
    color: Theme.roles.background
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
}
)";

// Analysis gives every pending media entry its media id, except links of
// "bad.example", which fail.
void analyseMixedDraft(BatchDraftSessionSnapshot& s)
{
    for (auto& entry : s.entries) {
        // Source entries give a null pointer and are left alone, as are media entries that are no
        // longer pending, so a second round touches just what was added since.
        auto* media = std::get_if<BatchDirectMediaEntry>(&entry);
        if (!media || s.entryStates.value(media->id).status != BatchDraftEntryStatus::pending)
            continue;
        const bool bad = media->rawUrl.contains(QStringLiteral("bad.example"));
        if (!bad) {
            media->canonicalMediaId = media->id + QStringLiteral("-media");
            media->title = QStringLiteral("Clip from ") + QUrl(media->rawUrl).host();
        }
        s.entryStates[media->id] = {bad ? BatchDraftEntryStatus::failed : BatchDraftEntryStatus::directReady, {}};
    }
}

// Gives a task that has already finished, so a port method that isn't a coroutine can note its
// request and answer in the same call. The value is taken by copy and lives in the coroutine.
template <class T>
QCoro::Task<T> mixedAnswerNow(T value)
{
    co_return value;
}

// The dialog's surroundings, answered and recorded by the test.
struct MixedDialogWorld {
    // Held here as well as by the dialog, so a test can still look at the draft after the dialog
    // has closed it.
    std::shared_ptr<FakeBatchDraftSession> draft = std::make_shared<FakeBatchDraftSession>();
    int drafts = 0;
    bool draftFails = false;
    QString library = QStringLiteral("/library/Root");
    bool libraryFails = false;
    QList<MixedBatchDownloadSubmission> submissions;
    bool acceptBatch = true;
    QStringList errors;
    QStringList texts;
    QList<QStringList> skippedAsked;
    bool skipAnswer = true;
    int discardAsked = 0;
    // When set, confirmDiscard waits for this promise. The test starts it, and finishes it to let
    // the question be answered.
    std::optional<QPromise<void>> holdDiscard;
    bool discardAnswer = true;
    int customAsked = 0;
    bool customAnswer = true;
    // This answer and the two below play a person who backed out when they're left empty.
    std::optional<QString> nameAnswer;
    std::optional<LibraryDestinationChoice> destinationChoice;
    std::optional<QString> pickedFolder;
    QList<std::optional<QString>> committedCollections;
    QString defaultLabel = QStringLiteral("Root");
    QList<SourceBrowseDownloadSubmission> pickerOpenedWith;
    // The callback the model gave the picker. A test calls it to play a confirmed selection, and
    // may call it again later with a different one.
    MixedBatchImportDialogModel::PickerAccept pickerAccept;

    // seed replaces this hook, so in a seeded world the host of a link no longer decides whether
    // it fails.
    MixedDialogWorld() { draft->onProbeAll = analyseMixedDraft; }

    // Holds the options editor open until it finishes; none answers at once.
    std::optional<QFuture<void>> editorHeld;

    MixedBatchImportDialogModel::Ports ports();

    // Hands back a dialog that is already starting up, as begin has been called. Tests then wait
    // for what they need: draft() for an empty dialog, snapshot() or startEnabled() once links are
    // in.
    std::unique_ptr<MixedBatchImportDialogModel> open(const QString& text = {})
    {
        auto model = std::make_unique<MixedBatchImportDialogModel>(ports(), text, FormatPresetExtended{});
        model->begin();
        return model;
    }

    // A draft already holding these entries, as analysis left them.
    void seed(QList<std::pair<BatchDraftEntry, BatchDraftEntryStatus>> rows, int duplicates = 0)
    {
        // The rows are captured by value because the hook runs later, when links are added. It
        // drops the entries made from those links, so the text a seeded test opens with serves to
        // set off the analysis and doesn't decide the rows.
        draft->onProbeAll = [rows, duplicates](BatchDraftSessionSnapshot& s) {
            s.entries.clear();
            s.entryStates.clear();
            for (const auto& [entry, status] : rows) {
                s.entries.append(entry);
                // States are looked up by entry id, so entries and states are both rebuilt from
                // the same rows and can't drift apart.
                s.entryStates.insert(BatchDraftRules::entryId(entry), {status, {}});
            }
            s.skippedInputCount = duplicates;
        };
    }
};

// Each port answers from the world and notes what it was asked there.
class WorldPort {
public:
    // Keeps a reference and not a copy: a setting the test changes later counts for the next call,
    // and the world has to live longer than its ports.
    explicit WorldPort(MixedDialogWorld& world) : w(world) {}

protected:
    MixedDialogWorld& w;
};

// WorldPort is a private base here and in the classes below. It only lends them w and, through the
// using line, its constructor.
class WorldDrafts final : public MixedBatchDraftSource, WorldPort {
public:
    using WorldPort::WorldPort;
    QCoro::Task<std::shared_ptr<BatchDraftSessionController>> createDraft() override
    {
        // Counted before the failure is thrown, so a failed start-up and its retry add up to two.
        ++w.drafts;
        if (w.draftFails)
            throw std::runtime_error("probe adapters unavailable");
        // The world keeps its own pointer to the session while the dialog gets another, so both
        // work on the same draft.
        co_return copied(w.draft);
    }
};

class WorldLibrary final : public MixedBatchLibrary, WorldPort {
public:
    using WorldPort::WorldPort;
    QCoro::Task<bool> ensureRootConfirmed() override { co_return true; }
    QCoro::Task<QString> destination() override
    {
        // Thrown inside a coroutine, so the caller meets it on awaiting the folder.
        if (w.libraryFails)
            throw std::runtime_error("collection_not_found");
        QString folder = w.library;
        co_return folder;
    }
};

// Plays three ports with one object: the acceptance of a batch, the store for the typed text and
// the notices.
class WorldStart final : public MixedBatchStart, public BatchImportDraft, public StartNotices, WorldPort {
public:
    using WorldPort::WorldPort;
    QCoro::Task<MixedBatchAcceptanceResult> accept(MixedBatchDownloadSubmission s) override
    {
        w.submissions << s;
        // A refusal is an ordinary result here and not an exception.
        return mixedAnswerNow(MixedBatchAcceptanceResult{w.acceptBatch});
    }
    // Appends and never replaces, so texts is the history of what was stored and its last item is
    // the current state.
    void keep(const QString& t) override { w.texts << t; }
    // Noted as the person reads it.
    void toast(ToastKind, const QString& key, const Arguments&) override { w.errors << mixedBatchText(key); }
};

class WorldQuestions final : public MixedBatchQuestions, WorldPort {
public:
    using WorldPort::WorldPort;
    QCoro::Task<bool> confirmSkipped(QStringList skipped, int) override
    {
        w.skippedAsked << skipped;
        return mixedAnswerNow(w.skipAnswer);
    }
    QCoro::Task<bool> confirmDiscard(int) override
    {
        // Counted before any waiting, so a test can see that the question was asked while it's
        // still open.
        ++w.discardAsked;
        if (w.holdDiscard) {
            // The local future lives in the coroutine while it's suspended. discardAnswer is read
            // after the release, so the value set by then is the one that counts.
            QFuture<void> released = w.holdDiscard->future();
            co_await released;
        }
        co_return w.discardAnswer;
    }
    QCoro::Task<bool> confirmCustomDestination() override
    {
        ++w.customAsked;
        return mixedAnswerNow(w.customAnswer);
    }
    QCoro::Task<std::optional<QString>> askName(QString, QString) override { return mixedAnswerNow(w.nameAnswer); }
};

class WorldDestinations final : public MixedBatchDestinations, WorldPort {
public:
    using WorldPort::WorldPort;
    QCoro::Task<std::optional<LibraryDestinationChoice>> choose(bool) override
    {
        return mixedAnswerNow(w.destinationChoice);
    }
    QCoro::Task<std::optional<QString>> pickFolder(std::optional<QString>) override
    {
        return mixedAnswerNow(w.pickedFolder);
    }
    QCoro::Task<> commitDefaultCollection(std::optional<QString> id) override
    {
        w.committedCollections << id;
        co_return;
    }
    QString defaultLabel() const override { return w.defaultLabel; }
};

class WorldPicker final : public MixedBatchSourcePicker, public MixedBatchPresetEditor, WorldPort {
public:
    using WorldPort::WorldPort;
    QCoro::Task<> open(SourceBrowseDownloadSubmission initial, Accept accept) override
    {
        w.pickerOpenedWith << initial;
        // Kept for the test to call. The picker itself returns at once without a selection.
        w.pickerAccept = std::move(accept);
        co_return;
    }
    QCoro::Task<std::optional<FormatPresetExtended>> editOptions(FormatPresetExtended p) override
    {
        // A held editor ends with nullopt once released, as if cancelled. Otherwise the editor
        // answers at once with 480 as resolution, a value the tests look for in the preset and in
        // the submission.
        if (w.editorHeld) {
            QFuture<void> closed = *w.editorHeld;
            co_await closed;
            co_return std::nullopt;
        }
        p.maxResolution = 480;
        co_return p;
    }
    // Plays an editor that is cancelled every time.
    QCoro::Task<std::optional<FormatPresetExtended>> editAdvancedOptions(FormatPresetExtended) override
    {
        return mixedAnswerNow(std::optional<FormatPresetExtended>());
    }
};

// Each call makes new port objects over the same world. One WorldStart fills start, text and
// notices, and one WorldPicker fills picker and presetEditor. Each field is a shared pointer of
// its own, so clearing one leaves the others valid.
MixedBatchImportDialogModel::Ports MixedDialogWorld::ports()
{
    const auto start = std::make_shared<WorldStart>(*this);
    const auto picker = std::make_shared<WorldPicker>(*this);
    MixedBatchImportDialogModel::Ports p;
    p.drafts = std::make_shared<WorldDrafts>(*this);
    p.library = std::make_shared<WorldLibrary>(*this);
    p.start = start;
    p.text = start;
    p.notices = start;
    p.questions = std::make_shared<WorldQuestions>(*this);
    p.destinations = std::make_shared<WorldDestinations>(*this);
    p.picker = picker;
    p.presetEditor = picker;
    p.appName = QStringLiteral("Korvel");
    return p;
}

// Plays the person's choice in the picker: the proposal it opened with, its selection replaced,
// and the library folder on or off. With items = 2 the selection is v0 and v1. Names and the
// player playlist flag stay as proposed.
SourceBrowseDownloadSubmission pickedFromSource(const SourceBrowseDownloadSubmission& initial, int items, bool folder)
{
    SourceBrowseDownloadSubmission s = initial;
    s.selection.clear();
    for (int i = 0; i < items; ++i)
        s.selection.append(selectedItem(QStringLiteral("v%1").arg(i)));
    s.createFolder = folder;
    return s;
}

} // namespace

// There is no shared fixture: each test makes its own world, so answers and records start afresh.
// Where a model is a local too, world is declared first and so destroyed last.
class MixedBatchDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected messages below are written out in English, so that language has to be installed
    // before the first test runs.
    void initTestCase() { CommandBarFixture::installEnglish(); }

    // Opening with links adds and analyses them at once; later links extend
    // the draft, and the text typed reaches the stored draft on every change.
    void linksOpenThenExtendTheDraft()
    {
        MixedDialogWorld world;
        auto model = world.open(QStringLiteral("https://a.example/1\nhttps://b.example/2\nnot a link"));
        QTRY_VERIFY(model->snapshot() && !model->busy());
        // Both links go in with a single call, and the third line doesn't reach the draft.
        const QList<QStringList> opened{{QStringLiteral("https://a.example/1"), QStringLiteral("https://b.example/2")}};
        QCOMPARE(world.draft->openedWith, opened);
        QCOMPARE(model->snapshot()->entries.size(), 2);
        QCOMPARE(model->inputMessage(), QStringLiteral("1 line was skipped because it isn't a link."));
        QVERIFY(model->text().isEmpty());
        // The field is emptied once its links are in, and the empty text is stored as well.
        QCOMPARE(world.texts, QStringList{QString()});
        // The links given on opening don't mark the draft as dirty, while the second Add links
        // below does. closeRequests relies on the same difference.
        QVERIFY(!model->snapshot()->isDirty);
        QVERIFY(model->startEnabled());

        model->setText(QStringLiteral("https://c.example/3"));
        QCOMPARE(world.texts.last(), QStringLiteral("https://c.example/3"));
        model->addLinks();
        QTRY_VERIFY(!model->busy());
        const QList<QStringList> added{{QStringLiteral("https://c.example/3")}};
        QCOMPARE(world.draft->addedWith, added);
        // The note about the skipped line goes away after an input without such lines.
        QVERIFY(model->inputMessage().isEmpty());
        QVERIFY(model->snapshot()->isDirty);
        QCOMPARE(model->rows().size(), 3);
    }

    void inputWithoutLinksLeavesTheDraft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("white space") << "  \n\t " << "Paste at least one link.";
        QTest::newRow("words") << "hello there" << "None of these lines is a supported link.";
    }
    void inputWithoutLinksLeavesTheDraft()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        MixedDialogWorld world;
        auto model = world.open();
        QTRY_VERIFY(model->draft());
        model->setText(text);
        model->addLinks();
        // Checked without waiting, because input that holds no link is answered inside addLinks,
        // before any analysis.
        QCOMPARE(model->inputMessage(), message);
        // The text stays in the field to be corrected, whereas a successful input empties it.
        QCOMPARE(model->text(), text);
        // Not even an empty draft is opened: the session saw no call, and so there's no snapshot
        // either.
        QVERIFY(world.draft->calls.isEmpty());
        QVERIFY(!model->snapshot());
    }

    void whileAnalysingNothingElseStarts()
    {
        MixedDialogWorld world;
        // Holds the analysis until the promise is finished, so the model stays busy during the
        // calls below.
        world.draft->holdProbes.emplace();
        world.draft->holdProbes->start();
        auto model = world.open(QStringLiteral("https://a.example/1\nhttps://bad.example/2"));
        QTRY_VERIFY(model->busy());
        QCOMPARE(model->startTooltip(), QStringLiteral("Wait until the links are analyzed."));
        model->setText(QStringLiteral("https://c.example/3"));
        model->addLinks();
        model->retry(FakeBatchDraftSession::mediaId(2));
        model->remove(FakeBatchDraftSession::mediaId(1));
        // Adding, retrying and removing were all ignored: the session saw just the opening and its
        // analysis.
        QCOMPARE(world.draft->calls, (QStringList{"open", "probeAll"}));
        world.draft->holdProbes->finish();
        QTRY_VERIFY(!model->busy());
        const QString failed = FakeBatchDraftSession::mediaId(2);
        // Ids count from 1 in the order of the links while rows count from 0, so row 1 is the bad
        // link with id 2.
        QVERIFY(model->rows().at(1).canRetry);
        model->retry(failed);
        // Retry analyses this one entry and not the whole draft again.
        QTRY_VERIFY(world.draft->calls.contains(QStringLiteral("probeEntry:") + failed));
        model->remove(failed);
        QCOMPARE(model->snapshot()->entries.size(), 1);
    }

    void analysisFailureIsReported()
    {
        MixedDialogWorld world;
        world.draft->probeAllFailure = std::make_exception_ptr(std::runtime_error("probe crashed"));
        auto model = world.open(QStringLiteral("https://a.example/1"));
        QTRY_VERIFY(model->snapshot() && !model->busy());
        QCOMPARE(model->inputMessage(), QStringLiteral("Some links couldn't be analyzed."));
        // The entry is kept, so a crashed analysis doesn't lose the link.
        QCOMPARE(model->snapshot()->entries.size(), 1);
    }

    void aFailedStartUpOffersRetry()
    {
        MixedDialogWorld world;
        world.draftFails = true;
        auto model = world.open(QStringLiteral("https://a.example/1"));
        QTRY_VERIFY(model->bootstrapFailed());
        QVERIFY(!model->initialising());
        world.draftFails = false;
        // Nothing is typed again, yet a snapshot has to appear, so the text given on opening must
        // survive the failed start-up.
        model->retryInitialize();
        QTRY_VERIFY(model->snapshot().has_value());
        QCOMPARE(world.drafts, 2);
        QVERIFY(!model->bootstrapFailed());
    }

    // Start with every entry startable goes straight to the acceptance with
    // a copy of the draft, and an accepted batch closes the dialog.
    void anAcceptedStartClosesTheDialog()
    {
        MixedDialogWorld world;
        auto model = world.open(QStringLiteral("https://a.example/1\nhttps://b.example/2"));
        QTRY_VERIFY(model->startEnabled());
        // The fake editor answers with 480, and the submission further down must carry the same
        // value.
        model->editOptions();
        QTRY_COMPARE(model->preset().maxResolution, 480);
        waitTask(model->runStart());
        QVERIFY(world.skippedAsked.isEmpty());
        QCOMPARE(world.submissions.size(), 1);
        const auto& s = world.submissions.first();
        // The submission holds a different session from the one the dialog edits, so there are two
        // sessions to close, and both are checked below.
        QVERIFY(s.draft && s.draft != world.draft);
        QCOMPARE(s.destinationPath, QStringLiteral("/library/Root"));
        QVERIFY(!s.usesComputerFolder);
        QCOMPARE(s.preset.maxResolution, 480);
        QVERIFY(world.draft->captured->closed);
        QVERIFY(world.draft->closed);
        QVERIFY(model->isFinished());
    }

    void aStartThatEndsWithoutAcceptanceKeepsTheDraft_data()
    {
        QTest::addColumn<bool>("declineSkip");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("destinationFails");
        QTest::addColumn<int>("accepts");
        // Each row ends the start at a different step. The count of acceptances tells how far it
        // got: 0 when it stopped earlier, 1 when the acceptance itself said no.
        QTest::newRow("skipped links declined") << true << false << false << 0;
        QTest::newRow("acceptance refused") << false << true << false << 1;
        QTest::newRow("destination unavailable") << false << false << true << 0;
    }
    void aStartThatEndsWithoutAcceptanceKeepsTheDraft()
    {
        QFETCH(bool, declineSkip);
        QFETCH(bool, refuse);
        QFETCH(bool, destinationFails);
        QFETCH(int, accepts);
        MixedDialogWorld world;
        world.skipAnswer = !declineSkip;
        world.acceptBatch = !refuse;
        world.libraryFails = destinationFails;
        // The good link enables Start, and the bad one makes it ask about skipped links.
        auto model = world.open(QStringLiteral("https://a.example/1\nhttps://bad.example/2"));
        QTRY_VERIFY(model->startEnabled());
        waitTask(model->runStart());
        const QList<QStringList> skipped{{QStringLiteral("https://bad.example/2")}};
        // The question comes in all three rows, including the one where the destination is
        // unavailable.
        QCOMPARE(world.skippedAsked, skipped);
        QCOMPARE(world.submissions.size(), accepts);
        // Declining or being refused raises no notice in these ports; the missing destination
        // does.
        QCOMPARE(world.errors, destinationFails ? QStringList{"Choose a valid destination folder."} : QStringList{});
        QVERIFY(!model->starting());
        // The captured copy is closed whatever ended the start, while the dialog's own session
        // stays open for another try.
        QVERIFY(world.draft->captured->closed);
        QVERIFY(!world.draft->closed);
        QVERIFY(!model->isFinished());
        // The skipped link is still in the draft, since leaving it out applies to the submission
        // and not to what the dialog shows.
        QCOMPARE(model->snapshot()->entries.size(), 2);
    }

    void closeRequests_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("asks");
        // The links the dialog opened with aren't worth a question, but text left in the field, a
        // removal or further links are.
        QTest::newRow("after one Add links") << "" << false;
        QTest::newRow("text in the field") << "text" << true;
        QTest::newRow("after a removal") << "remove" << true;
        QTest::newRow("after a second Add links") << "add" << true;
    }
    void closeRequests()
    {
        QFETCH(QString, edit);
        QFETCH(bool, asks);
        MixedDialogWorld world;
        // The answer is to keep editing, so the dialog finishes exactly when it didn't ask.
        world.discardAnswer = false;
        auto model = world.open(QStringLiteral("https://a.example/1\nhttps://b.example/2"));
        QTRY_VERIFY(model->snapshot() && !model->busy());
        if (edit == QLatin1String("text")) {
            model->setText(QStringLiteral("https://c.example/3"));
        } else if (edit == QLatin1String("remove")) {
            model->remove(FakeBatchDraftSession::mediaId(1));
        } else if (edit == QLatin1String("add")) {
            model->setText(QStringLiteral("https://c.example/3"));
            model->addLinks();
            QTRY_VERIFY(!model->busy());
        }
        waitTask(model->runRequestClose());
        QCOMPARE(world.discardAsked, asks ? 1 : 0);
        QCOMPARE(model->isFinished(), !asks);
    }

    void aSecondCloseRequestWhileAskingAsksNothing()
    {
        MixedDialogWorld world;
        world.holdDiscard.emplace();
        world.holdDiscard->start();
        auto model = world.open();
        QTRY_VERIFY(model->draft());
        model->setText(QStringLiteral("typed"));
        model->requestClose();
        model->requestClose();
        // Two requests came in before any answer, and the count shows that the second was
        // swallowed.
        QCOMPARE(world.discardAsked, 1);
        // discardAnswer is true by default, so releasing the question lets the pending request
        // close the dialog.
        world.holdDiscard->finish();
        QTRY_VERIFY(model->isFinished());
    }

    // A new source opens the picker with a folder and a playlist named after
    // it; the choice becomes its selection and organisation.
    void pickingFromASourceStoresItsOrganisation()
    {
        MixedDialogWorld world;
        // The hook puts in this entry with the id p; the link opened below just sets off the
        // analysis.
        world.seed({{playlistSource(QStringLiteral("p"), QStringLiteral("Road trip"), 0),
                     BatchDraftEntryStatus::requiresSelection}});
        auto model = world.open(QStringLiteral("https://www.youtube.com/playlist?list=p"));
        QTRY_VERIFY(model->snapshot() && !model->busy());
        QCOMPARE(model->footerSummary(), QStringLiteral("0 ready  ·  1 needs a selection"));
        model->openSource(QStringLiteral("p"));
        QTRY_COMPARE(world.pickerOpenedWith.size(), 1);
        const auto initial = world.pickerOpenedWith.first();
        QVERIFY(initial.createFolder && initial.createPlayerPlaylist);
        QCOMPARE(initial.folderName, QStringLiteral("Road trip"));

        // The accept callback reports whether the choice was taken, and true is expected here
        // because the destination is still the library.
        QVERIFY(waitTask(world.pickerAccept(pickedFromSource(initial, 2, true))));
        QCOMPARE(world.draft->calls.filter(QStringLiteral("resolve:")).size(), 1);
        const auto* source = std::get_if<BatchSourceEntry>(&model->snapshot()->entries.first());
        QVERIFY(source && source->resolution);
        // The destination path comes first, then the library folder and the player playlist, both
        // named after the source.
        QCOMPARE(source->resolution->organization,
                 (SourceExecutionOrganizationRequest{QStringLiteral("/library/Root"), QStringLiteral("Road trip"),
                                                     QStringLiteral("Road trip")}));
        QCOMPARE(model->rows().first().organization.size(), 2);
        // The footer counts downloads and not sources: one playlist with two picked items reads "2
        // ready".
        QCOMPARE(model->footerSummary(), QStringLiteral("2 ready"));

        // Renames: blank is ignored, spaces are trimmed.
        world.nameAnswer = QStringLiteral("   ");
        // The flag true means the library folder. In toggleOrganization below, false means the
        // player playlist.
        model->editOrganizationName(QStringLiteral("p"), true);
        QCOMPARE(model->pickerSubmission(QStringLiteral("p"))->folderName, QStringLiteral("Road trip"));
        world.nameAnswer = QStringLiteral("  Summer  ");
        model->editOrganizationName(QStringLiteral("p"), true);
        QTRY_COMPARE(model->pickerSubmission(QStringLiteral("p"))->folderName, QStringLiteral("Summer"));
        QCOMPARE(world.draft->organizationUpdates.last().second.requestedCollectionName,
                 std::optional<QString>(QStringLiteral("Summer")));
        // The first flag picks the playlist and the second turns it off, which reaches the draft
        // as an absent name.
        model->toggleOrganization(QStringLiteral("p"), false, false);
        QTRY_COMPARE(world.draft->organizationUpdates.last().second.requestedPlayerPlaylistName, std::nullopt);
    }

    // Choosing a computer folder while a source wants a library folder asks
    // first; confirming turns every library folder off and moves them all.
    void aComputerFolderTurnsLibraryFoldersOff()
    {
        MixedDialogWorld world;
        world.seed({{playlistSource(QStringLiteral("p"), QStringLiteral("Road trip"), 0),
                     BatchDraftEntryStatus::requiresSelection}});
        auto model = world.open(QStringLiteral("https://www.youtube.com/playlist?list=p"));
        QTRY_VERIFY(model->snapshot() && !model->busy());
        model->openSource(QStringLiteral("p"));
        QTRY_VERIFY(world.pickerAccept);
        // The source now wants a library folder, which is what makes a computer folder a conflict.
        QVERIFY(waitTask(world.pickerAccept(pickedFromSource(world.pickerOpenedWith.first(), 1, true))));

        world.destinationChoice = LibraryDestinationChoice{LibraryDestinationChoiceType::computerFolder, {}};
        // The blanks are trimmed before the folder is used, and the label shows its last part,
        // "Clips".
        world.pickedFolder = QStringLiteral(" /home/me/Clips ");
        world.customAnswer = false;
        waitTask(model->runChooseDestination());
        QCOMPARE(world.customAsked, 1);
        // Declining leaves the library as destination, although a folder had already been picked.
        QVERIFY(!model->computerFolderSet());

        world.customAnswer = true;
        waitTask(model->runChooseDestination());
        QCOMPARE(model->computerFolder(), std::optional<QString>(QStringLiteral("/home/me/Clips")));
        QCOMPARE(model->destinationLabel(), QStringLiteral("Clips"));
        // Several places have to agree after the switch: the proposal for the next opening of the
        // picker, the resolution stored in the draft and the row on screen.
        QVERIFY(!model->pickerSubmission(QStringLiteral("p"))->createFolder);
        const auto* source = std::get_if<BatchSourceEntry>(&model->snapshot()->entries.first());
        QCOMPARE(source->resolution->organization.destinationPath, std::optional<QString>(QStringLiteral("/home/me/Clips")));
        QCOMPARE(source->resolution->organization.requestedCollectionName, std::nullopt);
        QVERIFY(!model->rows().first().organization.first().enabled);

        // The picker refuses a library folder now, and the toggle ignores it.
        QVERIFY(!waitTask(world.pickerAccept(pickedFromSource(world.pickerOpenedWith.first(), 1, true))));
        QCOMPARE(world.errors.last(), QStringLiteral("Turn off the library folder to save into a folder on this computer."));
        // The count of updates is the evidence: a toggle that is ignored writes nothing to the
        // draft.
        const int updates = static_cast<int>(world.draft->organizationUpdates.size());
        model->toggleOrganization(QStringLiteral("p"), true, true);
        QCOMPARE(world.draft->organizationUpdates.size(), updates);

        // A collection brings the library back and becomes the default.
        world.destinationChoice = LibraryDestinationChoice{LibraryDestinationChoiceType::collection, QStringLiteral("c1")};
        // For a library destination the label comes from the destinations port, so the fake has to
        // report the new default before the choice is made.
        world.defaultLabel = QStringLiteral("Films");
        waitTask(model->runChooseDestination());
        QCOMPARE(world.committedCollections, QList<std::optional<QString>>{QStringLiteral("c1")});
        QVERIFY(!model->computerFolderSet());
        QCOMPARE(model->destinationLabel(), QStringLiteral("Films"));
    }

    // A watch link inside a playlist loads its listing first and opens with
    // its own video selected.
    void aPreviewedPlaylistLoadsBeforeThePicker()
    {
        MixedDialogWorld world;
        BatchSourceEntry watch = playlistSource(QStringLiteral("w"), QStringLiteral("Mix"), 0);
        watch.needsSelection = true;
        // The direct twin is the single video of the link, and its media id abc is the one that
        // has to come out selected.
        watch.directTwin = readyMedia(QStringLiteral("w"), QStringLiteral("https://www.youtube.com/watch?v=abc&list=w"),
                                      QStringLiteral("abc"));
        world.seed({{watch, BatchDraftEntryStatus::requiresSelection}});
        auto model = world.open(QStringLiteral("https://www.youtube.com/watch?v=abc&list=w"));
        QTRY_VERIFY(model->snapshot() && !model->busy());
        const MixedBatchRow row = model->rows().first();
        // Before the listing is loaded the row counts that one video and offers neither folder nor
        // playlist.
        QCOMPARE(row.selectionCount, 1);
        QVERIFY(row.organization.isEmpty());
        model->openSource(QStringLiteral("w"));
        QTRY_COMPARE(world.pickerOpenedWith.size(), 1);
        QVERIFY(world.draft->calls.contains(QStringLiteral("loadPlaylist:w")));
        // Loading the listing must not select all of it: one item stays selected, the video the
        // link named.
        QCOMPARE(world.pickerOpenedWith.first().selection.size(), 1);
        QCOMPARE(world.pickerOpenedWith.first().selection.first().key.canonicalMediaId, QStringLiteral("abc"));
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("window");
        QTest::newRow("light") << false << 1.0 << QSize(1200, 900);
        QTest::newRow("dark") << true << 1.0 << QSize(1200, 900);
        QTest::newRow("light-scale150") << false << 1.5 << QSize(1200, 900);
        QTest::newRow("dark-narrow") << true << 1.0 << QSize(700, 860);
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(double, scale);
        QFETCH(QSize, window);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        auto view = makeView(kMixedHost, {{QStringLiteral("dark"), dark}}, window);
        QVERIFY(view);

        // Empty, then with every kind of row.
        MixedDialogWorld world;
        BatchSourceEntry picked = playlistSource(QStringLiteral("p"), QStringLiteral("Summer road trip"), 0);
        BatchSourceEntry pending = playlistSource(QStringLiteral("q"), QString(), 0);
        // Without a browse result the source has no listing yet, which fits the probing state it's
        // given below.
        pending.browseResult.reset();
        BatchDirectMediaEntry failed = readyMedia(QStringLiteral("f"), QStringLiteral("https://bad.example/watch/1"), QString());
        failed.title.reset();
        // Covers ready, waiting for a selection, still analysing and failed, plus one skipped
        // duplicate. The hook runs when links are added, so the dialog can be captured empty
        // first.
        world.seed({{readyMedia(QStringLiteral("a"), QStringLiteral("https://www.youtube.com/watch?v=a")),
                     BatchDraftEntryStatus::directReady},
                    {picked, BatchDraftEntryStatus::requiresSelection},
                    {pending, BatchDraftEntryStatus::probing},
                    {failed, BatchDraftEntryStatus::failed}},
                   1);
        auto shown = showMixedBatchImportDialog(view->rootObject(), world.ports(), QString(), FormatPresetExtended{}, scale);
        QObject* dialog = nullptr;
        QTRY_VERIFY((dialog = findAnywhere(*view, QStringLiteral("mixed-batch-dialog"))) &&
                    dialog->property("opened").toBool());
        // A QPointer, because the model is deleted while this variable still exists; it then turns
        // null, which is checked near the end.
        QPointer<MixedBatchImportDialogModel> model = dialog->property("model").value<MixedBatchImportDialogModel*>();
        QTRY_VERIFY(model->draft());
        // The tag of the data row is part of the file name, so the four variants don't overwrite
        // one another.
        QVERIFY(saveWindowShot(*view, QStringLiteral("/tmp/batch20-mixed-empty-%1.png").arg(tag)));

        model->setText(QStringLiteral("https://www.youtube.com/watch?v=a\nhttps://www.youtube.com/playlist?list=p"));
        model->addLinks();
        QTRY_VERIFY(model->snapshot() && !model->busy());
        model->openSource(QStringLiteral("p"));
        QTRY_VERIFY(world.pickerAccept);
        QVERIFY(waitTask(world.pickerAccept(pickedFromSource(world.pickerOpenedWith.first(), 3, true))));
        // Waits until the folder entry brought by the choice exists, so that it's part of the
        // picture.
        QTRY_VERIFY(findAnywhere(*view, QStringLiteral("mixed-batch-organization-p-folder")));
        QVERIFY(saveWindowShot(*view, QStringLiteral("/tmp/batch20-mixed-entries-%1.png").arg(tag)));

        // Escape acts as a close request. The draft has been changed, so it asks, and
        // discardAnswer is true by default.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_COMPARE(world.discardAsked, 1);
        // The dialog and its model go once the discard is confirmed.
        QTRY_VERIFY(shown.isReady());
        QVERIFY(!model);
        // world is declared after view and is destroyed before it, so the dialog has to be gone by
        // the time the function returns.
        waitTask(std::move(shown));
    }

    // A press on the barrier and the close button are close requests; with
    // typed text they ask first, and keeping the edits keeps the dialog.
    void pressesOutsideAndTheCloseButtonAskFirst()
    {
        auto view = makeView(kMixedHost, {{QStringLiteral("dark"), false}}, QSize(1200, 900));
        QVERIFY(view);
        MixedDialogWorld world;
        world.discardAnswer = false;
        auto shown = showMixedBatchImportDialog(view->rootObject(), world.ports(), QString(), FormatPresetExtended{});
        QObject* dialog = nullptr;
        QTRY_VERIFY((dialog = findAnywhere(*view, QStringLiteral("mixed-batch-dialog"))) &&
                    dialog->property("opened").toBool());
        auto* model = dialog->property("model").value<MixedBatchImportDialogModel*>();
        // The text is typed after the draft exists, so that the start-up is over when the close
        // requests come.
        QTRY_VERIFY(model->draft());
        model->setText(QStringLiteral("https://a.example/1"));
        // The point (8, 8) in a window of 1200 by 900 lies outside the dialog, on the barrier.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(8, 8));
        QTRY_COMPARE(world.discardAsked, 1);
        click(findAnywhere(*view, QStringLiteral("mixed-batch-close")));
        QTRY_COMPARE(world.discardAsked, 2);
        QVERIFY(dialog->property("opened").toBool());
        QVERIFY(!shown.isReady());
        world.discardAnswer = true;
        // Cancel asks as well. This time the answer is to discard, so the dialog goes and its task
        // ends.
        click(findAnywhere(*view, QStringLiteral("mixed-batch-cancel")));
        QTRY_VERIFY(shown.isReady());
        waitTask(std::move(shown));
    }

    // While an editor shows above the dialog, a press outside it is the
    // editor's own; the failure view offers Retry.
    void aPressOutsideAnEditorIsTheEditors()
    {
        auto view = makeView(kMixedHost, {{QStringLiteral("dark"), true}}, QSize(1200, 900));
        QVERIFY(view);
        MixedDialogWorld world;
        world.draftFails = true;
        QPromise<void> editorOpen;
        editorOpen.start();
        // Ties the options editor to the promise: it stays open until editorOpen is finished, then
        // ends without a result.
        world.editorHeld = editorOpen.future();
        auto shown =
            showMixedBatchImportDialog(view->rootObject(), world.ports(), QStringLiteral("typed"), FormatPresetExtended{});
        QObject* dialog = nullptr;
        QTRY_VERIFY((dialog = findAnywhere(*view, QStringLiteral("mixed-batch-dialog"))) &&
                    dialog->property("opened").toBool());
        auto* model = dialog->property("model").value<MixedBatchImportDialogModel*>();
        QTRY_VERIFY(model->bootstrapFailed());
        QTRY_VERIFY(findAnywhere(*view, QStringLiteral("mixed-batch-bootstrap-failure"))->property("visible").toBool());
        QVERIFY(saveWindowShot(*view, QStringLiteral("/tmp/batch20-mixed-bootstrap-failed-dark.png")));
        model->editOptions();
        // questionOpen is already true when editOptions returns, so the press that follows falls
        // while the editor is open.
        QVERIFY(model->questionOpen());
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(8, 8));
        editorOpen.finish();
        QTRY_VERIFY(!model->questionOpen());
        // Checked after the editor has closed, so a close request that the press had merely
        // delayed would be seen too.
        QCOMPARE(world.discardAsked, 0);
        world.draftFails = false;
        click(findAnywhere(*view, QStringLiteral("mixed-batch-bootstrap-retry")));
        QTRY_VERIFY(model->draft());
        QCOMPARE(world.drafts, 2);
        // The text given on opening isn't a link, so it's still in the field, and closing has to
        // ask.
        model->requestClose();
        QTRY_COMPARE(world.discardAsked, 1);
        QTRY_VERIFY(shown.isReady());
        waitTask(std::move(shown));
    }

    void aMissingPortIsNamed_data()
    {
        QTest::addColumn<QString>("port");
        // These names have to match the keys of the table in the test. For an unknown key
        // QHash::value gives an empty std::function, and calling that throws.
        for (const char* port : {"MixedBatchDraftSource", "MixedBatchLibrary", "MixedBatchStart", "BatchImportDraft",
                                 "StartNotices", "MixedBatchQuestions", "MixedBatchDestinations",
                                 "MixedBatchSourcePicker", "MixedBatchPresetEditor"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }

    // Each port is needed: one left unset fails where the dialog is built,
    // naming it, before any draft is made.
    void aMissingPortIsNamed()
    {
        QFETCH(QString, port);
        MixedDialogWorld world;
        // A local set of ports, of which one field is cleared before the set is moved into the
        // model.
        MixedBatchImportDialogModel::Ports p = world.ports();
        const QHash<QString, std::function<void()>> unset{
            {QStringLiteral("MixedBatchDraftSource"), [&p] { p.drafts.reset(); }},
            {QStringLiteral("MixedBatchLibrary"), [&p] { p.library.reset(); }},
            {QStringLiteral("MixedBatchStart"), [&p] { p.start.reset(); }},
            {QStringLiteral("BatchImportDraft"), [&p] { p.text.reset(); }},
            {QStringLiteral("StartNotices"), [&p] { p.notices.reset(); }},
            {QStringLiteral("MixedBatchQuestions"), [&p] { p.questions.reset(); }},
            {QStringLiteral("MixedBatchDestinations"), [&p] { p.destinations.reset(); }},
            {QStringLiteral("MixedBatchSourcePicker"), [&p] { p.picker.reset(); }},
            {QStringLiteral("MixedBatchPresetEditor"), [&p] { p.presetEditor.reset(); }},
        };
        // Looks up the one action for this row and runs it. The actions refer to p, so this has to
        // happen before p is moved from.
        unset.value(port)();
        try {
            MixedBatchImportDialogModel model(std::move(p), QString(), FormatPresetExtended{});
            QFAIL("an unset port was taken");
        } catch (const std::invalid_argument& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(port), e.what());
        }
        QCOMPARE(world.drafts, 0);
    }

    // The module's own skipped-links alert, looked at and answered.
    void theSkippedLinksAlert()
    {
        auto view = makeView(kMixedHost, {{QStringLiteral("dark"), false}}, QSize(1200, 900));
        QVERIFY(view);
        MixedDialogWorld world;
        world.discardAnswer = true;
        auto ports = world.ports();
        // The module's own questions replace the fake ones, so the answers come from clicks on the
        // alert, and skippedAsked isn't filled here.
        ports.questions = std::make_shared<AlertMixedBatchQuestions>(view->rootObject(), ports.appName);
        auto shown = showMixedBatchImportDialog(view->rootObject(), ports,
                                                QStringLiteral("https://a.example/1\nhttps://bad.example/2"),
                                                FormatPresetExtended{});
        QObject* dialog = nullptr;
        QTRY_VERIFY((dialog = findAnywhere(*view, QStringLiteral("mixed-batch-dialog"))) &&
                    dialog->property("opened").toBool());
        auto* model = dialog->property("model").value<MixedBatchImportDialogModel*>();
        QTRY_VERIFY(model->startEnabled());
        click(findAnywhere(*view, QStringLiteral("mixed-batch-start")));
        QObject* alert = nullptr;
        QTRY_VERIFY((alert = findAnywhere(*view, QStringLiteral("mixed-batch-skip-confirmation"))) &&
                    alert->property("opened").toBool());
        QVERIFY(saveWindowShot(*view, QStringLiteral("/tmp/batch20-mixed-skip-alert.png")));
        click(findAnywhere(*view, QStringLiteral("mixed-batch-skip-cancel")));
        // Cancelling ends the start without a submission and leaves the dialog open, so Start can
        // be pressed again.
        QTRY_VERIFY(!model->starting());
        QVERIFY(world.submissions.isEmpty());
        click(findAnywhere(*view, QStringLiteral("mixed-batch-start")));
        QTRY_VERIFY(findAnywhere(*view, QStringLiteral("mixed-batch-skip-confirm")));
        click(findAnywhere(*view, QStringLiteral("mixed-batch-skip-confirm")));
        QTRY_COMPARE(world.submissions.size(), 1);
        // acceptBatch is true by default, and an accepted batch closes the dialog, so the task
        // ends without a close request.
        waitTask(std::move(shown));
    }
};

KORVEL_TEST_CLASS(MixedBatchDialogTest);
#include "tst_mixed_batch_dialog.moc"
