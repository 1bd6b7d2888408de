#include "core/ui/app_snack_bar.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/presentation/no_home_dialogs.h"
#include "features/url_intake/presentation/snack_bar_notices.h"
#include "support/fixed_snack_bar_host.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// A clipboard that holds no text.
class EmptyClipboard final : public ClipboardTextSource {
public:
    QCoro::Task<std::optional<QString>> readText() override { co_return std::nullopt; }
};

// A window whose source picker records each request and closes at once.
class RecordingPicker final : public NoHomeDialogs {
public:
    QCoro::Task<> openSourcePicker(SourcePickerRequest request) override
    {
        requests.append(std::move(request));
        co_return;
    }
    QList<SourcePickerRequest> requests;
};

// A window whose folder dialog fails to open.
class BrokenFolderDialog final : public NoHomeDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseFolder(QString, std::optional<QString>) override
    {
        throw std::runtime_error("no portal");
    }
};

using Surface = HomeDialogs::SourcePickerRequest::Surface;

} // namespace

class HomeScreenPrompterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An automatic start's toast carries its action into the snack bar: the
    // button's label, the time it stays, and the action run when pressed.
    void actionToastOffersItsAction()
    {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto bar = std::make_shared<AppSnackBar>(clock, timers);
        HomeScreenPrompter prompter(std::make_shared<FixedSnackBarHost>(bar.get()), std::make_shared<EmptyClipboard>(),
                                    std::make_shared<NoHomeDialogs>());
        int edits = 0;
        prompter.actionToast(ToastKind::success, QStringLiteral("home.autoDownloadingByPreset"),
                             {{QStringLiteral("preset"), QStringLiteral("Auto")},
                              {QStringLiteral("quality"), QStringLiteral("1080p")}},
                             QStringLiteral("common.edit"), [&edits] { ++edits; }, std::chrono::seconds(5));
        QVERIFY(bar->showing());
        const ToastData shown = bar->current();
        QCOMPARE(shown.kind, int(AppSnackBar::Success));
        QVERIFY(shown.hasAction);
        QCOMPARE(shown.actionLabel, SnackBarNotices::text(QStringLiteral("common.edit"), {}));
        QCOMPARE(shown.durationMs, 5000);
        bar->triggerAction();
        QCOMPARE(edits, 1);
        QVERIFY(!bar->showing());
    }

    // Each source dialog the home flows ask for reaches the window's picker
    // with its own surface, the profile, the acceptance and a first page.
    void sourceDialogsReachThePicker()
    {
        const auto picker = std::make_shared<RecordingPicker>();
        HomeScreenPrompter prompter(std::make_shared<FixedSnackBarHost>(), std::make_shared<EmptyClipboard>(), picker);
        const QList<HomeDialogs::SourcePickerRequest>& requests = picker->requests;
        int accepted = 0;
        const IntakePrompter::SourceAccept accept =
            [&accepted](SourceBrowseDownloadSubmission) -> QCoro::Task<bool> {
            ++accepted;
            co_return true;
        };
        TikTokDownloadOptions profile;
        profile.mp3Audio = true;
        SourceBrowseResult listing;
        listing.kind = SourceKind::fixedCollection;
        waitTask(prompter.showSourceChannelDialog(QStringLiteral("https://www.youtube.com/@ada"), std::nullopt, accept));
        waitTask(prompter.showSourceAuthorDialog(QStringLiteral("https://www.tiktok.com/@ada"), profile, accept));
        waitTask(prompter.showSourceSearchDialog(QStringLiteral("https://news.example/story"), std::nullopt, accept,
                                                 listing));
        QCOMPARE(requests.size(), 3);
        QVERIFY(requests[0].surface == Surface::channel && !requests[0].initialResult);
        QVERIFY(requests[1].surface == Surface::author && requests[1].profile == profile);
        QVERIFY(requests[2].surface == Surface::search && requests[2].initialResult == listing);
        QCOMPARE(requests[2].url, QStringLiteral("https://news.example/story"));
        QVERIFY(waitTask(requests[1].accept(SourceBrowseDownloadSubmission{})));
        QCOMPARE(accepted, 1);
    }

    void aBatchDraftSourceOpensItsPicker_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("surface");
        QTest::newRow("channel") << int(SourceKind::channel) << int(Surface::channel);
        QTest::newRow("author") << int(SourceKind::author) << int(Surface::author);
        QTest::newRow("playlist") << int(SourceKind::fixedCollection) << int(Surface::search);
        QTest::newRow("search") << int(SourceKind::search) << int(Surface::search);
    }

    // A mixed batch's source entry opens the picker of its kind at the
    // source's address, in batch draft mode with the entry's submission.
    void aBatchDraftSourceOpensItsPicker()
    {
        QFETCH(int, kind);
        QFETCH(int, surface);
        const auto picker = std::make_shared<RecordingPicker>();
        HomeScreenPrompter prompter(std::make_shared<FixedSnackBarHost>(), std::make_shared<EmptyClipboard>(), picker);
        const QList<HomeDialogs::SourcePickerRequest>& requests = picker->requests;
        SourceBrowseDownloadSubmission initial;
        initial.result.kind = static_cast<SourceKind>(kind);
        initial.result.sourceUrl = QStringLiteral("https://www.youtube.com/@ada");
        initial.folderName = QStringLiteral("Ada");
        TikTokDownloadOptions profile;
        profile.mp3Audio = true;
        waitTask(prompter.showBatchDraftSourcePicker(initial, profile, {}));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(int(requests[0].surface), surface);
        QCOMPARE(requests[0].url, initial.result.sourceUrl);
        QVERIFY(requests[0].profile == profile);
        QVERIFY(requests[0].draftSubmission);
        QCOMPARE(requests[0].draftSubmission->folderName, QStringLiteral("Ada"));
    }

    // The window's snack bar is asked for at each toast: none yet drops the
    // toast, and a prompter with no host to ask or no clipboard is refused.
    void toastsGoToTheWindowOnceItHasASnackBar()
    {
        auto clock = std::make_shared<ManualClock>();
        auto bar = std::make_shared<AppSnackBar>(clock, std::make_shared<ManualTimerSource>(clock));
        const auto window = std::make_shared<FixedSnackBarHost>();
        const auto noClipboard = std::make_shared<EmptyClipboard>();
        const auto noDialogs = std::make_shared<NoHomeDialogs>();
        HomeScreenPrompter prompter(window, noClipboard, noDialogs);
        prompter.toast(ToastKind::error, QStringLiteral("common.error"));
        window->bar = bar.get();
        QVERIFY(!bar->showing());
        prompter.toast(ToastKind::warning, QStringLiteral("common.error"));
        QVERIFY(bar->showing());
        QCOMPARE(bar->current().kind, int(AppSnackBar::Warning));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, HomeScreenPrompter(nullptr, noClipboard, noDialogs));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, HomeScreenPrompter(window, nullptr, noDialogs));
    }

    // A folder dialog that cannot open answers none instead of failing the flow that asked.
    void aFolderDialogThatFailsAnswersNone()
    {
        HomeScreenPrompter prompter(std::make_shared<FixedSnackBarHost>(), std::make_shared<EmptyClipboard>(),
                                    std::make_shared<BrokenFolderDialog>());
        QCOMPARE(waitTask(prompter.chooseSaveFolder(QStringLiteral("Save to"), std::nullopt)), std::optional<QString>());
    }
};

KORVEL_TEST_CLASS(HomeScreenPrompterTest);
#include "tst_home_screen_prompter.moc"
