/*
 * Runs a whole mixed batch submission against in-memory ports and checks what reached the store,
 * the field and the user. A test sets the answers on AcceptanceHome, builds a fake draft with
 * draftOf and submits both through acceptWith, which waits for the coroutine to finish. The ports
 * write back into the same AcceptanceHome, so its counters and lists, together with what the fake
 * draft recorded, are what the assertions read. The last tests go round that path: one checks the
 * constructor's refusal of unset ports, the other calls the libraryRootNeeds rule directly.
 */
#include "core/utils/async/copied.h"
#include "features/executions/domain/launch_at_login_notice.h"
#include "features/executions/domain/mixed_batch_store.h"
#include "features/url_intake/domain/command_bar_intake.h"
#include "features/download_submission/domain/intake_texts.h"
#include "features/url_intake/domain/mixed_batch_library.h"
#include "features/download_submission/domain/start_notices.h"
#include "features/url_intake/presentation/intake_prompter.h"
#include "features/url_intake/presentation/mixed_batch_acceptance.h"
#include "support/fake_batch_draft_session.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
namespace R = MixedBatchAcceptanceRules;

namespace {

// Flattens a text key and its arguments into one comparable string, for example key "k" with b=2
// and a=1 gives "k{a=1,b=2}". QMap iterates in key order, so expected strings must list arguments
// alphabetically, whatever order the caller inserted them in. Without arguments the bare key is
// returned, with no braces.
QString keyText(const QString& key, const QMap<QString, QString>& args)
{
    if (args.isEmpty())
        return key;
    QStringList parts;
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value();
    return key + QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Every acceptance carries the same execution id, so tests can tell plans apart by count and
// requested action but not by id.
SourceExecutionAcceptance acceptance(SourceExecutionRequestedAction action = SourceExecutionRequestedAction::run)
{
    SourceExecutionAcceptance a;
    a.executionId = QStringLiteral("exec");
    a.requestedAction = action;
    return a;
}

// The home screen as the acceptance sees it, every answer set by the test.
struct AcceptanceHome {
    // Passed to the acceptance as its owner through Lifetime in ports(). Calling end() on it plays
    // the user leaving the screen in the middle of a submission.
    LifetimeScope screen;
    bool needsRoot = false;
    bool confirmRoot = true;
    int confirmations = 0;
    QString libraryFolder = QStringLiteral("/library/Root");
    bool libraryFails = false;
    int libraryReads = 0;
    // When set, the store rethrows this instead of returning results; null means the store
    // succeeds.
    std::exception_ptr acceptFailure;
    // Counts calls to the store, including those that then fail, because it is raised before
    // acceptFailure is looked at.
    int acceptedPlans = 0;
    int refreshes = 0;
    bool launchAtLogin = true;
    int urlClears = 0;
    QStringList errors;
    QStringList successes;
    QStringList prompts;
    // The action of the latest prompt, kept so that a test can press the button itself after the
    // submission has ended.
    std::function<void()> promptAction;
    int settingsOpened = 0;

    // Like the other ports below, this holds a reference to the home and not a copy. Answers
    // changed after ports() still take effect, but the home must outlive every acceptance built
    // from it.
    struct Library final : MixedBatchLibrary {
        AcceptanceHome& home;
        explicit Library(AcceptanceHome& h) : home(h) {}
        QCoro::Task<bool> ensureRootConfirmed() override
        {
            ++home.confirmations;
            co_return home.confirmRoot;
        }
        QCoro::Task<QString> destination() override
        {
            ++home.libraryReads;
            // The read is counted before the failure. Since this is a coroutine, the exception is
            // stored in the task and surfaces where the caller awaits it, not at the call.
            if (home.libraryFails)
                throw std::runtime_error("collection_not_found");
            co_return copied(home.libraryFolder);
        }
    };
    struct Store final : MixedBatchStore {
        AcceptanceHome& home;
        explicit Store(AcceptanceHome& h) : home(h) {}
        QCoro::Task<QList<SourceExecutionAcceptanceResult>>
        acceptDurableSourceBatch(BatchAcceptancePlan plan) override
        {
            ++home.acceptedPlans;
            if (home.acceptFailure)
                std::rethrow_exception(home.acceptFailure);
            QList<SourceExecutionAcceptanceResult> results;
            // Gives one result per planned acceptance, in plan order and under the same execution
            // id, so the caller can match results to its plan.
            for (const auto& a : plan.acceptances)
                results.append({a.executionId, false});
            co_return results;
        }
    };
    struct LaunchAtLogin final : LaunchAtLoginNotice {
        AcceptanceHome& home;
        explicit LaunchAtLogin(AcceptanceHome& h) : home(h) {}
        QCoro::Task<bool> enabled() override
        {
            ++home.refreshes;
            co_return home.launchAtLogin;
        }
        void openStartupSettings() override { ++home.settingsOpened; }
    };
    struct Field final : UrlFieldText {
        AcceptanceHome& home;
        explicit Field(AcceptanceHome& h) : home(h) {}
        QString text() const override { return {}; }
        void setText(const QString& text) override
        {
            // Only clearing is counted. A non-empty text would leave urlClears untouched, so a
            // count of 1 means the field was emptied exactly once.
            if (text.isEmpty())
                ++home.urlClears;
        }
    };
    struct Notices final : StartNotices {
        AcceptanceHome& home;
        explicit Notices(AcceptanceHome& h) : home(h) {}
        void toast(ToastKind kind, const QString& key, const Arguments& arguments) override
        {
            (kind == ToastKind::error ? home.errors : home.successes) << keyText(key, arguments);
        }
    };
    struct Prompter final : IntakePrompter {
        AcceptanceHome& home;
        explicit Prompter(AcceptanceHome& h) : home(h) {}
        void actionToast(ToastKind, const QString& key, const Arguments& arguments, const QString& actionKey,
                         std::function<void()> action, std::chrono::milliseconds) override
        {
            // Recorded as "text / actionKey". The toast kind and the display time are dropped, so
            // no test here depends on them.
            home.prompts << keyText(key, arguments) + QStringLiteral(" / ") + actionKey;
            home.promptAction = std::move(action);
        }
    };
    // Every key reads as itself with its arguments.
    struct Texts final : IntakeTexts {
        QString translate(const QString& key) const override { return key; }
        QString format(const QString& key, const QMap<QString, QString>& arguments) const override
        {
            return keyText(key, arguments);
        }
    };

    // needsRoot is read here, when the ports are built, unlike the answers the fakes look up
    // later. A test must therefore set it before calling acceptWith.
    MixedBatchAcceptance::Ports ports()
    {
        MixedBatchAcceptance::Ports p{.owner = Lifetime(screen)};
        p.requiresLibraryRoot = needsRoot;
        p.library = std::make_shared<Library>(*this);
        p.store = std::make_shared<Store>(*this);
        p.launchAtLogin = std::make_shared<LaunchAtLogin>(*this);
        p.field = std::make_shared<Field>(*this);
        p.notices = std::make_shared<Notices>(*this);
        p.prompter = std::make_shared<Prompter>(*this);
        p.texts = std::make_shared<Texts>();
        p.appName = QStringLiteral("Korvel");
        return p;
    }
    MixedBatchAcceptance acceptance() { return MixedBatchAcceptance(ports()); }
};

// Builds an opened draft in which every entry, playlists included, has the state directReady.
// Whether an entry can start then depends on its own content, such as its preset or its picked
// items. The default plan holds one acceptance and a count of 3 for "e", regardless of the
// entries; tests that check the totals replace it.
std::shared_ptr<FakeBatchDraftSession> draftOf(QList<BatchDraftEntry> entries)
{
    auto draft = std::make_shared<FakeBatchDraftSession>();
    draft->opened = true;
    draft->current.entries = std::move(entries);
    for (const auto& e : draft->current.entries)
        draft->current.entryStates.insert(BatchDraftRules::entryId(e), {BatchDraftEntryStatus::directReady, {}});
    draft->plan = [] { return BatchAcceptancePlan{{acceptance()}, {{QStringLiteral("e"), 3}}}; };
    return draft;
}

// Submits the draft and blocks until the result is there. The temporary acceptance lives until the
// end of the return statement, so it outlasts the coroutine that waitTask drives. By default the
// destination is not a computer folder, and the path "/picked" is then expected to give way to the
// library's folder.
MixedBatchAcceptanceResult acceptWith(AcceptanceHome& home, std::shared_ptr<FakeBatchDraftSession> draft,
                                  bool computerFolder = false, QString path = QStringLiteral("/picked"))
{
    MixedBatchDownloadSubmission s;
    s.draft = std::move(draft);
    s.destinationPath = std::move(path);
    s.usesComputerFolder = computerFolder;
    return waitTask(home.acceptance().acceptMixedBatchDraft(std::move(s)));
}

// Leaves the destination unset and uses the name for both remaining fields, so a test can see the
// destination being filled in while the names stay.
SourceExecutionOrganizationRequest folderNamed(const QString& name)
{
    return {std::nullopt, name, name};
}

} // namespace

// Makes the list usable as a test data column. The macro specialises a global template, so it has
// to stand outside the anonymous namespace and spell out korvel::.
Q_DECLARE_METATYPE(QList<korvel::BatchDraftEntry>)

class MixedBatchAcceptanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aDraftWithNothingSelectedIsRefusedQuietly()
    {
        // Neither entry can start: the media is built with a null third argument and the playlist
        // has zero picked items. needsRoot is on so that zero confirmations proves the refusal
        // comes before the library root question, and the missing "plan" call proves no planning
        // began.
        AcceptanceHome home;
        home.needsRoot = true;
        auto draft = draftOf({readyMedia("a", "https://x.example/a", QString()), playlistSource("p", "List", 0)});
        QVERIFY(!acceptWith(home, draft).accepted);
        QCOMPARE(home.confirmations, 0);
        QVERIFY(home.errors.isEmpty() && home.successes.isEmpty());
        QVERIFY(!draft->calls.contains(QStringLiteral("plan")));
    }

    void declinedLibraryRootStartsNothing()
    {
        AcceptanceHome home;
        home.needsRoot = true;
        home.confirmRoot = false;
        auto draft = draftOf({readyMedia("a", "https://x.example/a")});
        QVERIFY(!acceptWith(home, draft).accepted);
        // The question is put once and its refusal is the user's own choice, so no error toast
        // follows. The draft stays open, which lets the user try again with the same selection.
        QCOMPARE(home.confirmations, 1);
        QCOMPARE(home.acceptedPlans, 0);
        QVERIFY(home.errors.isEmpty());
        QVERIFY(!draft->closed);
    }

    // A library folder is a Library Root question even where presets are not.
    void aLibraryFolderWithAComputerFolderIsRefused()
    {
        // needsRoot stays false here, so the one confirmation can come only from the named folder.
        // The root is confirmed by default, and the submission is still refused because the
        // computer folder conflicts with it.
        AcceptanceHome home;
        auto draft = draftOf({playlistSource("p", "List", 2, folderNamed(QStringLiteral("List")))});
        QVERIFY(!acceptWith(home, draft, true).accepted);
        QCOMPARE(home.confirmations, 1);
        QCOMPARE(home.errors, QStringList{QStringLiteral("mixedBatch.libraryFolderNeedsLibraryRoot")});
        QCOMPARE(home.acceptedPlans, 0);
    }

    void aDraftClosedWhileConfirmingIsRefused()
    {
        AcceptanceHome home;
        home.needsRoot = true;
        auto draft = draftOf({readyMedia("a", "https://x.example/a")});
        // The flag is set before the call and the root question is answered yes, so the refusal
        // has to come from the state of the draft and not from the user's answer.
        draft->closed = true;
        QVERIFY(!acceptWith(home, draft).accepted);
        QCOMPARE(home.acceptedPlans, 0);
    }

    // Direct media share the single key "__manual_batch__", while a source with picked items gets
    // an identity under its own id. In the second row p1, a and p2 give three keys, with the
    // manual one expected first although its link stands between the playlists.
    void executionIdentities_data()
    {
        QTest::addColumn<QList<BatchDraftEntry>>("entries");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("only direct media")
            << QList<BatchDraftEntry>{readyMedia("a", "https://x.example/a"), readyMedia("b", "https://x.example/b")}
            << QStringList{"__manual_batch__"};
        QTest::newRow("two playlists and a link")
            << QList<BatchDraftEntry>{playlistSource("p1", "One", 2), readyMedia("a", "https://x.example/a"),
                                      playlistSource("p2", "Two", 1)}
            << QStringList{"__manual_batch__", "p1", "p2"};
        QTest::newRow("an unpicked source gets none")
            << QList<BatchDraftEntry>{playlistSource("p1", "One", 2), playlistSource("p2", "Two", 0)}
            << QStringList{"p1"};
        // The source has no picked items of its own, so it gets no key "w". Its ready direct twin
        // makes the entry startable and puts it in the manual batch.
        BatchSourceEntry twin = playlistSource("w", "Mix", 0);
        twin.directTwin = readyMedia("w", "https://www.youtube.com/watch?v=abc&list=w");
        QTest::newRow("a watch link in a list stands for its video")
            << QList<BatchDraftEntry>{twin} << QStringList{"__manual_batch__"};
    }
    void executionIdentities()
    {
        QFETCH(QList<BatchDraftEntry>, entries);
        QFETCH(QStringList, keys);
        AcceptanceHome home;
        auto draft = draftOf(entries);
        QVERIFY(acceptWith(home, draft).accepted);
        QStringList planned;
        // Both ids of every identity go into one set, so any repeat, within an identity or across
        // them, makes it smaller. Three keys must give 3 * 2 = 6 distinct ids.
        QSet<QString> ids;
        for (const auto& [key, identity] : draft->plannedIdentities) {
            planned << key;
            ids << identity.executionId << identity.submissionId;
        }
        QCOMPARE(planned, keys);
        QCOMPARE(ids.size(), keys.size() * 2);
    }

    // The library destination reaches the manual batch and every picked
    // source, which keep their own folder and playlist names.
    void anAcceptedBatchClearsTheFieldAndSaysWhatWasAdded()
    {
        AcceptanceHome home;
        auto draft = draftOf({playlistSource("p", "List", 2, folderNamed(QStringLiteral("Mine"))),
                              readyMedia("a", "https://x.example/a")});
        // Two acceptances with 2 and 1 items give the "count=2" groups and "count=3" items of the
        // toast below. The default plan has a single acceptance and could not show that groups are
        // counted.
        draft->plan = [] {
            return BatchAcceptancePlan{{acceptance(), acceptance()},
                                       {{QStringLiteral("p"), 2}, {QStringLiteral("a"), 1}}};
        };
        QVERIFY(acceptWith(home, draft).accepted);
        QCOMPARE(home.libraryReads, 1);
        // One update, for the playlist: its unset destination becomes the library folder while
        // "Mine" is kept. The manual batch gets the same folder through plannedOrganization, with
        // no names. A single library read serves both.
        QCOMPARE(draft->organizationUpdates.size(), 1);
        QCOMPARE(draft->organizationUpdates.first().second,
                 (SourceExecutionOrganizationRequest{QStringLiteral("/library/Root"), QStringLiteral("Mine"),
                                                     QStringLiteral("Mine")}));
        QCOMPARE(draft->plannedOrganization,
                 (SourceExecutionOrganizationRequest{QStringLiteral("/library/Root"), std::nullopt, std::nullopt}));
        QCOMPARE(draft->plannedTitle, QStringLiteral("homeBatchDownload.title"));
        QVERIFY(draft->plannedPresetJson.contains(QStringLiteral("\"containerFormat\"")));
        QCOMPARE(home.urlClears, 1);
        QCOMPARE(home.successes,
                 QStringList{"mixedBatch.addedItemsInGroups{groups=mixedBatch.addedGroups{count=2},"
                             "items=mixedBatch.addedItems{count=3}}"});
        // Launch at login is looked up for live watches; this plan has none.
        QCOMPARE(home.refreshes, 0);
    }

    void aComputerFolderIsUsedAsChosen()
    {
        AcceptanceHome home;
        auto draft = draftOf({readyMedia("a", "https://x.example/a")});
        QVERIFY(acceptWith(home, draft, true, QStringLiteral("/home/me/Clips")).accepted);
        // The chosen path goes into the plan as given, without reading the library's folder, which
        // would otherwise replace it.
        QCOMPARE(home.libraryReads, 0);
        QCOMPARE(draft->plannedOrganization.destinationPath, std::optional<QString>(QStringLiteral("/home/me/Clips")));
    }

    void liveWatch_data()
    {
        QTest::addColumn<bool>("launchAtLogin");
        QTest::newRow("launch at login off") << false;
        QTest::newRow("launch at login on") << true;
    }
    void liveWatch()
    {
        QFETCH(bool, launchAtLogin);
        AcceptanceHome home;
        home.launchAtLogin = launchAtLogin;
        auto draft = draftOf({readyMedia("a", "https://x.example/a")});
        draft->plan = [] {
            return BatchAcceptancePlan{{acceptance(SourceExecutionRequestedAction::watchLive)}, {{"a", 1}}};
        };
        QVERIFY(acceptWith(home, draft).accepted);
        // The setting is read once in both rows. When it is off, the prompt takes the place of the
        // success toast, so exactly one of the two lists gains an entry.
        QCOMPARE(home.refreshes, 1);
        QCOMPARE(home.prompts.size(), launchAtLogin ? 0 : 1);
        QCOMPARE(home.successes.size(), launchAtLogin ? 1 : 0);
        if (!launchAtLogin) {
            QCOMPARE(home.prompts.first(),
                     QStringLiteral("floatingCapture.liveWatchNeedsRunning{appName=Korvel} / floatingCapture.openSettings"));
            // Runs the stored action after the submission has ended, as a button press would, and
            // expects it to reach the startup settings port.
            home.promptAction();
            QCOMPARE(home.settingsOpened, 1);
        }
    }

    // One row for each stage that can throw. A failed destination read has its own message, while
    // failures in planning and storing share one that tells the user the draft was kept.
    void failures_data()
    {
        QTest::addColumn<bool>("destinationFails");
        QTest::addColumn<bool>("planFails");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("destination") << true << false << false << "mixedBatch.invalidDestination";
        QTest::newRow("plan") << false << true << false << "mixedBatch.startFailedDraftPreserved";
        QTest::newRow("store") << false << false << true << "mixedBatch.startFailedDraftPreserved";
    }
    void failures()
    {
        QFETCH(bool, destinationFails);
        QFETCH(bool, planFails);
        QFETCH(bool, storeFails);
        QFETCH(QString, message);
        AcceptanceHome home;
        home.libraryFails = destinationFails;
        // The message raised here names the destination, yet the row expects the general start
        // failure: the stage that failed decides the text, not the wording of the exception.
        if (storeFails)
            home.acceptFailure = std::make_exception_ptr(std::runtime_error("destination_not_writable"));
        auto draft = draftOf({readyMedia("a", "https://x.example/a")});
        if (planFails)
            draft->planFailure = std::make_exception_ptr(std::runtime_error("direct_media_requires_authoritative_identity"));
        QVERIFY(!acceptWith(home, draft).accepted);
        QCOMPARE(home.errors, QStringList{message});
        // After any of these failures the field keeps its text and the draft stays open, so
        // nothing the user entered is lost.
        QCOMPARE(home.urlClears, 0);
        QVERIFY(home.successes.isEmpty());
        QVERIFY(!draft->closed);
    }

    void aScreenGoneAfterTheStoreStillCountsAsAccepted()
    {
        AcceptanceHome home;
        auto draft = draftOf({readyMedia("a", "https://x.example/a")});
        // Copies the default plan before it is replaced. The wrapper calls this copy; reading
        // draft->plan inside it would make it call itself without end.
        auto plan = draft->plan;
        draft->plan = [&home, plan] {
            // The owner ends while the plan is being made, and the submission still runs on and
            // reports accepted. What is skipped is everything that touches the screen: clearing
            // the field and showing toasts.
            home.screen.end();
            return plan();
        };
        QVERIFY(acceptWith(home, draft).accepted);
        QCOMPARE(home.urlClears, 0);
        QVERIFY(home.successes.isEmpty() && home.errors.isEmpty());
    }

    // Each port is needed: one left unset fails where the acceptance is built, naming it.
    void aMissingPortIsNamed_data()
    {
        QTest::addColumn<QString>("port");
        for (const char* port : {"MixedBatchLibrary", "MixedBatchStore", "LaunchAtLoginNotice",
                                 "UrlFieldText", "StartNotices", "IntakePrompter", "IntakeTexts"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }
    void aMissingPortIsNamed()
    {
        QFETCH(QString, port);
        AcceptanceHome home;
        MixedBatchAcceptance::Ports p = home.ports();
        // The keys must match the row names above. An unknown name would yield an empty
        // std::function, and calling it throws bad_function_call outside the try block. The
        // lambdas capture p by reference, so the reset has to happen before p is moved into the
        // constructor. A new port needs an entry in both places.
        const QHash<QString, std::function<void()>> unset{
            {QStringLiteral("MixedBatchLibrary"), [&p] { p.library.reset(); }},
            {QStringLiteral("MixedBatchStore"), [&p] { p.store.reset(); }},
            {QStringLiteral("LaunchAtLoginNotice"), [&p] { p.launchAtLogin.reset(); }},
            {QStringLiteral("UrlFieldText"), [&p] { p.field.reset(); }},
            {QStringLiteral("StartNotices"), [&p] { p.notices.reset(); }},
            {QStringLiteral("IntakePrompter"), [&p] { p.prompter.reset(); }},
            {QStringLiteral("IntakeTexts"), [&p] { p.texts.reset(); }},
        };
        unset.value(port)();
        try {
            MixedBatchAcceptance acceptance(std::move(p));
            QFAIL("an unset port was taken");
        } catch (const std::invalid_argument& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(port), e.what());
        }
    }

    void libraryRootNeeds_data()
    {
        QTest::addColumn<QList<BatchDraftEntry>>("entries");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QStringList>("askedPresets");
        BatchSourceEntry withItemPreset = playlistSource("p", "List", 2);
        // Only the second item, at index 1, gets a preset of its own. The first falls back to the
        // default "{}", which gives the expected questions "{}" and then "{\"item\":1}".
        withItemPreset.resolution->presetByItem = {{withItemPreset.resolution->selection.at(1).key, "{\"item\":1}"}};
        QTest::newRow("items ask their own or the default preset")
            << QList<BatchDraftEntry>{withItemPreset} << false << QStringList{"{}", "{\"item\":1}"};
        QTest::newRow("direct media ask the batch preset")
            << QList<BatchDraftEntry>{readyMedia("a", "https://x.example/a")} << false << QStringList{"batch"};
        // The playlist names a folder but has no picked items, so its folder must not count as a
        // request, and neither entry's preset is asked about.
        QTest::newRow("an unstartable entry asks nothing")
            << QList<BatchDraftEntry>{readyMedia("a", "https://x.example/a", QString()),
                                      playlistSource("p", "List", 0, folderNamed("Ignored"))}
            << false << QStringList{};
        QTest::newRow("a named folder")
            << QList<BatchDraftEntry>{playlistSource("p", "List", 1, folderNamed("Mine"))} << true
            << QStringList{"{}"};
        QTest::newRow("a blank folder name asks for none")
            << QList<BatchDraftEntry>{playlistSource("p", "List", 1, folderNamed("  "))} << false
            << QStringList{"{}"};
    }
    void libraryRootNeeds()
    {
        QFETCH(QList<BatchDraftEntry>, entries);
        QFETCH(bool, folder);
        QFETCH(QStringList, askedPresets);
        BatchDraftSessionSnapshot snapshot;
        snapshot.entries = entries;
        QStringList asked;
        // The callback records each preset it is asked about and answers no to all of them, so a
        // true libraryFolderRequested has to come from the folder name. A name made of spaces does
        // not count as one.
        const auto needs = R::libraryRootNeeds(snapshot, QStringLiteral("batch"), [&asked](const QString& json) {
            asked << json;
            return false;
        });
        QCOMPARE(needs.libraryFolderRequested, folder);
        QCOMPARE(asked, askedPresets);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp and has
// no header for moc to process.
KORVEL_TEST_CLASS(MixedBatchAcceptanceTest);
#include "tst_mixed_batch_acceptance.moc"
