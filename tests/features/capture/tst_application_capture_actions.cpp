/*
 * Checks that ApplicationCaptureActions passes each popup action on to the port that carries it
 * out: a mailbox, the shell, the popup, the desktop's file handling or the notices. Every test
 * builds its own ActionsFixture, which wires recorders into the actions object. It runs each
 * action to its end with waitTask and then compares what the recorders and mailboxes hold. The
 * recorders keep their entries in call order, so the comparisons test the order as well.
 */
#include "capture_service_fixture.h"
#include "core/platform/desktop/desktop_files.h"
#include "features/capture/presentation/application_capture_actions.h"
#include "support/english_translations.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

class ShellRecorder final : public CaptureShell {
public:
    // Both shell calls write to this one list, which lets a test see that the window was shown
    // before the settings were opened.
    QStringList steps;
    bool onSettings = false;
    QCoro::Task<> showMainWindow() override {
        steps << QStringLiteral("show");
        co_return;
    }
    bool settingsShown() const override { return onSettings; }
    void navigateToSettings() override { steps << QStringLiteral("settings"); }
};

// Reports success for each call without touching the desktop. The prefix "reveal " or "open "
// tells the two ways of showing a path apart.
class FilesRecorder final : public DesktopFiles {
public:
    QStringList calls;
    QCoro::Task<DesktopLaunchResult> reveal(QString path) override {
        calls << QStringLiteral("reveal ") + path;
        co_return DesktopLaunchResult{true};
    }
    QCoro::Task<DesktopLaunchResult> open(QString target) override {
        calls << QStringLiteral("open ") + target;
        co_return DesktopLaunchResult{true};
    }
};

class NoticesRecorder final : public CaptureNotices {
public:
    // Only enabled() reports this switch. show() records whatever it is given, so a notice held
    // back while this is false was held back by the caller.
    bool on = true;
    QStringList shown;
    bool enabled() const override { return on; }
    QCoro::Task<> show(QString title, QString body) override {
        shown << title + u'|' + body;
        co_return;
    }
};

// Keeps its own pointer to each port, so that a test can change a recorder or read it after the
// actions have used it.
struct ActionsFixture {
    std::shared_ptr<CaptureDownloadMailbox> downloads = std::make_shared<CaptureDownloadMailbox>();
    std::shared_ptr<CaptureTextMailbox> openInApp = std::make_shared<CaptureTextMailbox>();
    std::shared_ptr<CaptureTextMailbox> play = std::make_shared<CaptureTextMailbox>();
    std::shared_ptr<ShellRecorder> shell = std::make_shared<ShellRecorder>();
    std::shared_ptr<PopupRecorder> popup = std::make_shared<PopupRecorder>();
    std::shared_ptr<FilesRecorder> files = std::make_shared<FilesRecorder>();
    std::shared_ptr<NoticesRecorder> notices = std::make_shared<NoticesRecorder>();
    // Must stay the last member: members are initialised in the order they are declared, and this
    // one copies the pointers above.
    ApplicationCaptureActions actions{{downloads, openInApp, play, shell, popup, files, notices, QStringLiteral("Korvel")}};
};

} // namespace

class TstApplicationCaptureActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestsReachTheShellsMailboxes() {
        ActionsFixture f;
        CaptureDownloadRequest request;
        request.preview.rawUrl = QStringLiteral("https://youtu.be/a");
        waitTask(f.actions.download(request));
        waitTask(f.actions.openInApp(QStringLiteral("https://youtu.be/b")));
        waitTask(f.actions.playSavedFile(QStringLiteral("/m/a.mp4")));
        QCOMPARE(f.downloads->take()->preview.rawUrl, QStringLiteral("https://youtu.be/a"));
        QCOMPARE(*f.openInApp->take(), QStringLiteral("https://youtu.be/b"));
        QCOMPARE(*f.play->take(), QStringLiteral("/m/a.mp4"));
        // The three requests together bring the main window up exactly once.
        QCOMPARE(f.shell->steps, QStringList{QStringLiteral("show")});
    }

    void settingsOpenOnTheMainWindowThenThePopupHides() {
        ActionsFixture f;
        waitTask(f.actions.openSettings());
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(f.shell->steps, (QStringList{QStringLiteral("show"), QStringLiteral("settings")}));
        QCOMPARE(f.popup->calls, QStringList{QStringLiteral("hide")});
        // With the settings already on screen, a second call must not navigate again, so the count
        // of "settings" stays at 1.
        f.shell->onSettings = true;
        waitTask(f.actions.openSettings());
        QCOMPARE(f.shell->steps.count(QStringLiteral("settings")), 1);
    }

    // The saved file is shown selected, never opened: opening would play it.
    void aSavedFileIsShownInItsFolder() {
        QTemporaryDir folder;
        const QString saved = folder.path() + QStringLiteral("/clip.mp4");
        QFile file(saved);
        // The file has to exist on disk, because the action treats a saved file that is there and
        // one that is gone differently.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ActionsFixture f;
        waitTask(f.actions.openSavedFolder(saved));
        // This file was never created, so there is nothing to select and its folder is opened
        // instead.
        waitTask(f.actions.openSavedFolder(folder.path() + QStringLiteral("/gone.mp4")));
        QCOMPARE(f.files->calls,
                 (QStringList{QStringLiteral("reveal ") + saved, QStringLiteral("open ") + folder.path()}));
    }

    void noticesFollowTheSetting() {
        // Stays alive for the whole test, because the expected texts below are the English ones.
        const EnglishTranslations english;
        ActionsFixture f;
        waitTask(f.actions.showSnoozeToast());
        // The address does not appear in the notice; the expected body is the same sentence for
        // any link.
        waitTask(f.actions.notifyDeduplicated(QStringLiteral("https://youtu.be/a")));
        waitTask(f.actions.preferenceSaveFailed());
        QCOMPARE(f.notices->shown,
                 (QStringList{QStringLiteral("Korvel — Capture paused|Link capture is paused. It resumes automatically."),
                              QStringLiteral("Korvel — Capture paused|This link is already being downloaded."),
                              QStringLiteral("Korvel — Capture paused|This choice lasts until you close the app.")}));
        // With notices switched off the action still runs to its end, but the list stays at the
        // three entries from above.
        f.notices->on = false;
        waitTask(f.actions.showSnoozeToast());
        QCOMPARE(f.notices->shown.size(), 3);
    }
};

KORVEL_TEST_CLASS(TstApplicationCaptureActions);
#include "tst_application_capture_actions.moc"
