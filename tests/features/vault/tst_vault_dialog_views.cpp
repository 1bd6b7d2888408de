/*
 * Drives the vault's QML dialogs in a window of their own, from opening to closing. Each test
 * starts a show call as a coroutine, finds items by name, fills in and clicks them, and reads
 * their properties back. The coroutine moves on while the QTRY checks run the event loop, and its
 * end sets a flag the test waits for. Screenshots are saved along the way.
 */
#include "core/ui/app_file_picker.h"
#include "features/vault/presentation/vault_dialogs.h"
#include "support/english_translations.h"
#include "support/fake_file_dialogs.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "vault_notifier_fixture.h"

using namespace korvel;
using namespace korvel::vault;
using namespace korvel::test;

namespace {

// Sets the text property directly instead of sending key presses. A failed check returns from this
// helper alone, so the test records the failure but runs on.
void type(QQuickView& view, const QString& field, const QString& text) {
    QObject* item = findAnywhere(view, field);
    QVERIFY(item);
    QVERIFY(item->setProperty("text", text));
}

// Shows a dialog and notes when it has closed, or why it could not open.
QCoro::Task<> runUntilClosed(std::shared_ptr<QmlVaultDialogs> dialogs,
                             QCoro::Task<> (QmlVaultDialogs::*show)(), bool* closed, QString* failure) {
    // The test does not await this task, so an exception is turned into text that its next check
    // can print. Both pointers refer to the test's locals, which have to outlive the coroutine.
    try {
        // The dialogs are held by value in the coroutine's frame, which keeps them alive while it
        // is suspended.
        auto showing = (dialogs.get()->*show)();
        co_await std::move(showing);
        *closed = true;
    } catch (const std::exception& error) {
        *failure = QString::fromUtf8(error.what());
    }
}

QString shot(const QString& name) {
    return screenshotFolder() + QStringLiteral("/vault/") + name + QStringLiteral(".png");
}

} // namespace

class TstVaultDialogViews : public QObject {
    Q_OBJECT
    EnglishTranslations m_english;

private Q_SLOTS:
    // Theme and keyring change together, so two runs cover both themes and both the PIN and the
    // passphrase path.
    void setupRunsThroughItsTwoSteps_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("pinAvailable");
        QTest::newRow("light, PIN") << false << true;
        QTest::newRow("dark, no keyring") << true << false;
    }
    void setupRunsThroughItsTwoSteps() {
        QFETCH(bool, dark);
        QFETCH(bool, pinAvailable);
        VaultNotifierFixture f;
        auto secrets = std::make_shared<MemoryDeviceSecrets>();
        secrets->sealingUnavailable = !pinAvailable;
        // The key service is replaced before the notifier is requested, and the dialogs below get
        // the same one.
        f.keys = std::make_shared<VaultKeyService>(f.vault.paths, secrets, f.clock, kFastVaultKdf);
        const std::shared_ptr<VaultNotifier> notifier = f.notifier();
        const auto view = makeView(kThemedHostScene, {{QStringLiteral("dark"), dark}}, QSize(900, 700));
        QVERIFY(view);
        auto saveDialog = std::make_shared<FakeFileDialogs>();
        // The path the save dialog will answer with, as if a person had picked it.
        saveDialog->path = f.vault.path(QStringLiteral("recovery.json"));
        auto dialogs = std::make_shared<QmlVaultDialogs>(view->rootObject(), notifier, f.keys,
                                                         std::make_shared<AppFilePicker>(saveDialog));
        bool closed = false;
        QString failure;
        auto running = runUntilClosed(dialogs, &QmlVaultDialogs::showSetup, &closed, &failure);
        QObject* dialog = openedDialog(*view, QStringLiteral("vault-setup-dialog"));
        QVERIFY2(dialog, qPrintable(failure));
        QObject* pinSegment = findAnywhere(*view, QStringLiteral("vault-mode-pin"));
        // Waits instead of checking once, since the segment may settle after the dialog has
        // opened.
        QTRY_COMPARE(pinSegment->property("enabled").toBool(), pinAvailable);
        QCOMPARE(findAnywhere(*view, QStringLiteral("vault-pin-unavailable"))->property("visible").toBool(),
                 !pinAvailable);
        const QString tag = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Two characters are below both minimums, 4 for a PIN and 8 for a passphrase. The fields
        // match, so length is what gets refused.
        type(*view, QStringLiteral("vault-secret"), QStringLiteral("12"));
        type(*view, QStringLiteral("vault-confirm"), QStringLiteral("12"));
        click(findAnywhere(*view, QStringLiteral("vault-setup-create")));
        QObject* error = findAnywhere(*view, QStringLiteral("vault-setup-error"));
        QTRY_VERIFY(error->property("visible").toBool());
        QCOMPARE(error->property("text").toString(),
                 QStringLiteral("Use at least %1 characters.").arg(pinAvailable ? 4 : 8));
        QVERIFY(saveWindowShot(*view, shot(QStringLiteral("setup-error-") + tag)));

        // "4821" has exactly the 4 characters a PIN needs; "correct horse" has 13, above the
        // passphrase's 8.
        const QString secret = pinAvailable ? QStringLiteral("4821") : QStringLiteral("correct horse");
        type(*view, QStringLiteral("vault-secret"), secret);
        type(*view, QStringLiteral("vault-confirm"), secret);
        click(findAnywhere(*view, QStringLiteral("vault-setup-create")));
        QObject* ok = findAnywhere(*view, QStringLiteral("vault-setup-ok"));
        // The button becoming visible marks the second step. By then the vault is already set up
        // and unlocked, though the dialog is still open.
        QTRY_VERIFY(ok->property("visible").toBool());
        QVERIFY(notifier->isUnlocked());
        // The typed secret must not stay in the field once it has been used.
        QCOMPARE(findAnywhere(*view, QStringLiteral("vault-secret"))->property("text").toString(), QString());
        QVERIFY(!findAnywhere(*view, QStringLiteral("vault-setup-cancel"))->property("visible").toBool());
        QVERIFY(!ok->property("enabled").toBool());
        QVERIFY(saveWindowShot(*view, shot(QStringLiteral("setup-recovery-") + tag)));
        // The save dialog is asked for the suggested name; its answer gets the file.
        click(findAnywhere(*view, QStringLiteral("vault-save-recovery")));
        // Waits for the file to be written, and expects that its owner alone may read and write
        // it.
        QTRY_COMPARE(vaultModeOf(*saveDialog->path), QStringLiteral("600"));
        QCOMPARE(saveDialog->requests.front().suggestedName, QStringLiteral("korvel-vault-recovery.json"));
        // Saving the file does not enable the button; the box below has to be ticked as well.
        QVERIFY(!ok->property("enabled").toBool());
        const auto* box = qobject_cast<QQuickItem*>(findAnywhere(*view, QStringLiteral("vault-recovery-done")));
        QVERIFY(box);
        // A real mouse event, aimed at the box's centre converted from item to scene coordinates.
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint());
        QTRY_VERIFY(ok->property("enabled").toBool());
        click(ok);
        // Set when the show call returns normally; an exception would leave it false and this
        // check would time out.
        QTRY_VERIFY(closed);
    }

    void unlockShowsWhyItWasRefused() {
        VaultNotifierFixture f;
        // The vault needs its passphrase before the unlock dialog opens; the second attempt below
        // relies on it.
        f.configure();
        const std::shared_ptr<VaultNotifier> notifier = f.notifier();
        const auto view = makeView(kThemedHostScene, {{QStringLiteral("dark"), false}}, QSize(900, 700));
        QVERIFY(view);
        auto dialogs = std::make_shared<QmlVaultDialogs>(view->rootObject(), notifier, f.keys,
                                                         std::make_shared<AppFilePicker>(std::make_shared<FakeFileDialogs>()));
        bool closed = false;
        QString failure;
        auto running = runUntilClosed(dialogs, &QmlVaultDialogs::showUnlock, &closed, &failure);
        QVERIFY2(openedDialog(*view, QStringLiteral("vault-unlock-dialog")), qPrintable(failure));
        type(*view, QStringLiteral("vault-unlock-secret"), QStringLiteral("wrong"));
        click(findAnywhere(*view, QStringLiteral("vault-unlock-confirm")));
        QObject* error = findAnywhere(*view, QStringLiteral("vault-unlock-error"));
        // The answer arrives while the event loop runs, so the message is waited for. The field is
        // then expected to be empty again.
        QTRY_COMPARE(error->property("text").toString(),
                     QStringLiteral("That's not right. Please try again."));
        QCOMPARE(findAnywhere(*view, QStringLiteral("vault-unlock-secret"))->property("text").toString(),
                 QString());
        QVERIFY(saveWindowShot(*view, shot(QStringLiteral("unlock-wrong"))));
        // The same dialog takes another attempt after a refusal, and closes once the secret is
        // right.
        type(*view, QStringLiteral("vault-unlock-secret"), QStringLiteral("correct horse"));
        click(findAnywhere(*view, QStringLiteral("vault-unlock-confirm")));
        QTRY_VERIFY(closed);
        QVERIFY(notifier->isUnlocked());
    }
};

KORVEL_TEST_CLASS(TstVaultDialogViews);
#include "tst_vault_dialog_views.moc"
