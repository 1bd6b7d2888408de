/*
 * Drives the update dialog's model through its properties and status, and checks the text keys it
 * picks, the buttons it shows and the signals it emits. No updater is connected: the tests play
 * that part by calling setStatus and websiteOpenFinished, and signal spies record what the model
 * asks for. A helper fills in the same offer for each test, with the mandatory flag and the
 * download address as the parts that vary. That flag changes which buttons appear and whether a
 * download starts without a press.
 */
#include "core/ui/update_dialog_model.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using Status = UpdateDialogModel::Status;
using Kind = UpdateDialogModel::FailureKind;

// The macro specialises a Qt template, so it has to stand outside any namespace and use the full
// type name.
Q_DECLARE_METATYPE(korvel::UpdateDialogModel::Status)
Q_DECLARE_METATYPE(korvel::UpdateDialogModel::FailureKind)

namespace {
// Sets the offer by property name, as QML does. setProperty only returns false for a name the
// class does not declare, and that result is not looked at, so a renamed property must be renamed
// here too. Status, error and failure kind stay as the model was built.
void offer(UpdateDialogModel& model, bool mandatory, bool withUrl = true) {
    model.setProperty("currentVersion", QStringLiteral("1.2.0"));
    model.setProperty("latestVersion", QStringLiteral("1.3.0"));
    model.setProperty("downloadUrl", withUrl ? QStringLiteral("https://example.org/k.deb") : QString());
    model.setProperty("checksum", QStringLiteral("ab"));
    model.setProperty("fileSize", qint64(42));
    model.setProperty("mandatory", mandatory);
}
} // namespace

class UpdateDialogModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the inputs first, then the expected title, message and primary button keys,
    // then the visible buttons as four characters. A dash means hidden: "L--W" shows Later and the
    // website button, "--Q-" only Quit.
    void stepsByStatus_data() {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<Status>("status");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("primary");
        // Later, Hide, Quit, website button, in that order.
        QTest::addColumn<QString>("buttons");
        // A null string compares equal to an empty one in QString, so it stands both for no error
        // and for a text the dialog leaves out.
        const QString none;
        QTest::newRow("idle") << false << Status::Idle << Kind::NoFailure << none << "update.available"
                              << none << "update.updateNow"
                              << "L---";
        QTest::newRow("downloading") << false << Status::Downloading << Kind::NoFailure << none
                                     << "autoUpdate.downloading" << none << none << "-H--";
        QTest::newRow("ready") << false << Status::ReadyToInstall << Kind::NoFailure << none
                               << "autoUpdate.readyToInstall"
                               << "autoUpdate.downloadComplete"
                               << "update.restartApp"
                               << "L---";
        // No failure kind is set here; the special error text alone turns the ready state into a
        // failed title with a waiting hint.
        QTest::newRow("install waits") << false << Status::ReadyToInstall << Kind::NoFailure
                                       << UpdateDialogModel::installWaitingError() << "autoUpdate.failed"
                                       << "update.installWaitingHint"
                                       << "update.retry"
                                       << "L---";
        // Same status as the row above, but here the failure kind picks the message, whatever the
        // error text is.
        QTest::newRow("install not applied") << false << Status::ReadyToInstall << Kind::Install << "boom"
                                             << "autoUpdate.failed"
                                             << "autoUpdate.notAppliedBody"
                                             << "update.retry"
                                             << "L---";
        QTest::newRow("failed integrity") << false << Status::Failed << Kind::Integrity << "bad"
                                          << "autoUpdate.failed"
                                          << "update.failureIntegrityHint"
                                          << "update.retry"
                                          << "L--W";
        // A network failure offers no website button, unlike the integrity failure above.
        QTest::newRow("failed network") << false << Status::Failed << Kind::Network << "down"
                                        << "autoUpdate.failed"
                                        << "update.prepareFailedHint"
                                        << "update.retry"
                                        << "L---";
        QTest::newRow("installing") << false << Status::Installing << Kind::NoFailure << none
                                    << "autoUpdate.installing"
                                    << "update.preparingInstall" << none << "----";
        QTest::newRow("required idle") << true << Status::Idle << Kind::NoFailure << none
                                       << "update.available" << none << "update.updateNow"
                                       << "--Q-";
        QTest::newRow("required downloading") << true << Status::Downloading << Kind::NoFailure << none
                                              << "autoUpdate.downloading" << none << none << "--Q-";
        // A required update that is ready shows neither Later nor Quit, leaving the primary button
        // as the only way on.
        QTest::newRow("required ready")
            << true << Status::ReadyToInstall << Kind::NoFailure << none << "autoUpdate.readyToInstall"
            << "autoUpdate.downloadComplete"
            << "update.restartApp"
            << "----";
        QTest::newRow("required failed") << true << Status::Failed << Kind::DiskFull << "full"
                                         << "autoUpdate.failed"
                                         << "update.failureDiskFullHint"
                                         << "update.retry"
                                         << "--QW";
        QTest::newRow("required installing")
            << true << Status::Installing << Kind::NoFailure << none << "autoUpdate.installing"
            << "update.preparingInstall" << none << "----";
    }
    void stepsByStatus() {
        QFETCH(bool, mandatory);
        QFETCH(Status, status);
        QFETCH(Kind, kind);
        QFETCH(QString, error);
        UpdateDialogModel model;
        offer(model, mandatory);
        model.setProperty("error", error);
        // setProperty takes a QVariant, so the enum has to be wrapped with its own type for the
        // property to accept it.
        model.setProperty("failureKind", QVariant::fromValue(kind));
        model.setStatus(status);
        // QTEST compares with the current row's column of that name, so those columns need no
        // QFETCH.
        QTEST(model.titleKey(), "title");
        QTEST(model.statusMessageKey(), "message");
        QTEST(model.primaryKey(), "primary");
        // Positions are fixed, so a wrong button shows up in the failure text as one differing
        // character.
        const QString buttons = QString(model.showLater() ? "L" : "-") + (model.showDismiss() ? "H" : "-") +
                                (model.showQuit() ? "Q" : "-") + (model.showWebsiteButton() ? "W" : "-");
        QTEST(buttons, "buttons");
    }

    void notesAndProgress() {
        UpdateDialogModel model;
        offer(model, false);
        // Notes made of white space alone count as no notes.
        model.setProperty("releaseNotes", QStringLiteral("   \n "));
        QVERIFY(!model.showReleaseNotes());
        model.setProperty("releaseNotes", QStringLiteral("  Faster starts\n"));
        QVERIFY(model.showReleaseNotes());
        QCOMPARE(model.trimmedNotes(), QStringLiteral("Faster starts"));
        // 99.9 percent must read 99: the value is cut, not rounded, so 100 does not appear before
        // the download is complete.
        model.setProperty("progress", 0.999);
        model.setStatus(Status::Downloading);
        QVERIFY(!model.showReleaseNotes());
        QCOMPARE(model.progressPercent(), 99);
        // Verifying still shows the progress bar but has no percentage; -1 says so, even though
        // the progress property still holds 0.999.
        model.setStatus(Status::Verifying);
        QVERIFY(model.showProgress());
        QCOMPARE(model.progressPercent(), -1);
    }

    void primaryActions() {
        UpdateDialogModel model;
        offer(model, false);
        // The spies are connected before the first press, since a spy records only what is emitted
        // after it is made.
        QSignalSpy downloads(&model, &UpdateDialogModel::downloadRequested);
        QSignalSpy actions(&model, &UpdateDialogModel::actionReported);
        QSignalSpy installs(&model, &UpdateDialogModel::installRequested);
        QSignalSpy resets(&model, &UpdateDialogModel::resetRequested);
        model.pressPrimary();
        QCOMPARE(downloads.count(), 1);
        // Argument 4 says what started the download and argument 3 is the file size; receivers
        // depend on these positions.
        QCOMPARE(downloads.at(0).at(4).toString(), QStringLiteral("dialog_click"));
        QCOMPARE(downloads.at(0).at(3).toLongLong(), 42);
        // takeFirst also empties the spy, so each later step finds its own action at index 0.
        QCOMPARE(actions.takeFirst().at(0).toString(), QStringLiteral("update_now"));

        // With this error the button is labelled as a retry, yet pressing it asks for the install
        // again and is reported as "restart"; nothing is downloaded anew.
        model.setProperty("error", UpdateDialogModel::installWaitingError());
        model.setStatus(Status::ReadyToInstall);
        model.pressPrimary();
        QCOMPARE(installs.count(), 1);
        QCOMPARE(actions.takeFirst().at(0).toString(), QStringLiteral("restart"));

        model.setProperty("error", QString());
        // One press after a failure emits both a reset and a new download request, which brings
        // the downloads to 2, and it is reported once as "retry".
        model.setStatus(Status::Failed);
        model.pressPrimary();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(downloads.count(), 2);
        QCOMPARE(actions.takeFirst().at(0).toString(), QStringLiteral("retry"));
        // Putting the dialog off at this point asks for one more reset, the second in all.
        model.pressLater();
        QCOMPARE(resets.count(), 2);
    }

    void withoutAnAddressEveryPrimaryOpensTheWebsite() {
        UpdateDialogModel model;
        // The third argument leaves the download address empty.
        offer(model, true, false);
        QSignalSpy website(&model, &UpdateDialogModel::websiteRequested);
        QSignalSpy downloads(&model, &UpdateDialogModel::downloadRequested);
        // Without an address an automatic start must not open the browser by itself; that takes a
        // press.
        model.startAutomatically();
        QCOMPARE(website.count(), 0);
        QCOMPARE(model.primaryKey(), QStringLiteral("update.downloadUpdate"));
        model.pressPrimary();
        QCOMPARE(website.count(), 1);
        // Buttons stay disabled while the browser opens; a second press waits.
        QVERIFY(model.openingWebsite());
        model.pressWebsite();
        QCOMPARE(website.count(), 1);
        // Ends the opening state with a failure, which the model then keeps as a flag for the
        // dialog.
        model.websiteOpenFinished(false);
        QVERIFY(model.websiteOpenFailed());
        QCOMPARE(downloads.count(), 0);
    }

    void requiredDialogRestartsTheDownloadByItself() {
        UpdateDialogModel model;
        offer(model, true);
        QSignalSpy downloads(&model, &UpdateDialogModel::downloadRequested);
        QSignalSpy actions(&model, &UpdateDialogModel::actionReported);
        // The second call finds the automatic start already made, so one download is requested,
        // not two.
        model.startAutomatically();
        model.startAutomatically();
        QCOMPARE(downloads.count(), 1);
        QCOMPARE(downloads.at(0).at(4).toString(), QStringLiteral("mandatory_auto"));
        // Falling from installing back to idle makes a required dialog start over. The restart may
        // come through the event loop, so the next check keeps trying instead of looking once.
        model.setStatus(Status::Installing);
        model.setStatus(Status::Idle);
        QTRY_COMPARE(downloads.count(), 2);
        // Automatic starts are not reported as user actions.
        QCOMPARE(actions.count(), 0);
        // From failed back to idle (the user's reset) is not an automatic restart.
        model.setStatus(Status::Failed);
        model.setStatus(Status::Idle);
        // A restart, had one been queued, would run here.
        QCoreApplication::processEvents();
        QCOMPARE(downloads.count(), 2);
    }

    void notAppliedNotice() {
        UpdateDialogModel model;
        offer(model, true);
        model.setProperty("notApplied", true);
        // A required update that was not applied shows its notice and the website button while no
        // status notice is up.
        QVERIFY(model.showNotAppliedNotice());
        QVERIFY(model.showWebsiteButton());
        // Not repeated when the status notice already says it for this version.
        model.setProperty("error", QStringLiteral("x"));
        model.setProperty("failureKind", QVariant::fromValue(Kind::Install));
        model.setStatus(Status::ReadyToInstall);
        // The message's version argument is the offered version set by the helper, which is how
        // the user learns which update did not take.
        QCOMPARE(model.statusMessageArgs().value(QStringLiteral("version")).toString(),
                 QStringLiteral("1.3.0"));
        QVERIFY(!model.showNotAppliedNotice());
    }
};

KORVEL_TEST_CLASS(UpdateDialogModelTest);
#include "tst_update_dialog_model.moc"
