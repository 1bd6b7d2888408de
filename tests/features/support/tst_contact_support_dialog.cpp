/*
 * Checks the support mail from its text to the dialog on screen, with the clipboard and the
 * desktop opener replaced by recorders. A test sets what the two recorders answer, builds a model
 * or the dialog from the fixture's parts, triggers a send or a copy, and then compares the
 * recorded texts with what the model itself reports. Sending works through the event loop, so
 * outcomes are polled for and not read straight after the call. The dialog tests also hold the
 * task that the show returns and check that it ends when the dialog or its window goes.
 */
#include "core/platform/desktop/desktop_files.h"
#include "core/services/clipboard/clipboard_service.h"
#include "features/support/domain/support_report.h"
#include "features/support/presentation/contact_support_dialog.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// Notes the text before it answers, so a test can still see what was handed over when the copy is
// reported as failed.
class HeldClipboard final : public ClipboardService {
public:
    bool answers = true;
    QStringList written;
    QCoro::Task<bool> setText(QString text) override
    {
        written << text;
        co_return answers;
    }
};

class RecordingDesktop final : public DesktopFiles {
public:
    bool opens = true;
    QStringList opened;
    QCoro::Task<DesktopLaunchResult> reveal(QString) override { co_return {}; }
    QCoro::Task<DesktopLaunchResult> open(QString target) override
    {
        opened << target;
        // A mail opener with no client exits 3.
        co_return DesktopLaunchResult{opens, opens ? 0 : 3, {}, false};
    }
};

// The callbacks that parts() builds point back into this fixture, so it has to outlive the models
// and dialogs made from it. The tests declare it first for that reason: locals are destroyed in
// reverse order.
struct MailFixture {
    std::shared_ptr<HeldClipboard> clipboard = std::make_shared<HeldClipboard>();
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    QStringList successes;
    QStringList infos;

    ContactSupportModel::Parts parts()
    {
        ContactSupportModel::Parts parts{u"support@korvel.app"_s, clipboard, desktop};
        parts.success = [this](const QString& message) { successes << message; };
        parts.info = [this](const QString& message, std::chrono::milliseconds shown) {
            // Text and duration go into one string, so a single comparison checks both: a message
            // shown for six seconds ends in " for 6000".
            infos << message + u" for "_s + QString::number(shown.count());
        };
        return parts;
    }
    std::unique_ptr<ContactSupportModel> model(QString subject = {}, QString url = {})
    {
        return std::make_unique<ContactSupportModel>(parts(), u"App: 2.4.1\nEngine: auto"_s, std::move(subject), std::move(url));
    }
};

} // namespace

class ContactSupportDialogTest : public QObject {
    Q_OBJECT

    EnglishTranslations m_english;

private Q_SLOTS:
    void theMessageIsLaidOut_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("subjectLine");
        QTest::addColumn<QString>("body");
        // A subject of two spaces counts as none and gives the general line "Korvel support". The
        // description loses its outer spaces, and without a URL the report follows after one blank
        // line.
        QTest::newRow("no subject, no URL") << u"  "_s << QString() << u"Korvel support"_s
                                            << u"It stops.\n\nApp: 2.4.1\nEngine: auto"_s;
        // The URL stands between the description and the report, and its & and = stay as they are:
        // the body is plain text, and escaping is left to the link.
        QTest::newRow("a word, with the URL") << u"Setup"_s << u"https://x.test/v?a=1&b=2"_s << u"Korvel: Setup"_s
                                              << u"It stops.\n\nURL: https://x.test/v?a=1&b=2\n\nApp: 2.4.1\nEngine: auto"_s;
    }
    void theMessageIsLaidOut()
    {
        QFETCH(QString, subject);
        QFETCH(QString, url);
        QFETCH(QString, subjectLine);
        QFETCH(QString, body);
        MailFixture fixture;
        auto model = fixture.model(subject, url);
        model->setDescription(u"  It stops.  "_s);
        QCOMPARE(model->subjectLine(), subjectLine);
        QCOMPARE(model->body(), body);
    }

    void theLinkCarriesEachFieldAsOneComponent()
    {
        // A space becomes %20 and a real plus becomes %2B, so neither can be taken for the other.
        // A line break becomes %0A, and é becomes its two UTF-8 bytes, %C3%A9. The marks from ! to
        // the dot stay as typed.
        QCOMPARE(ContactSupportModel::encodeComponent(u"a b\nc&d?e=f+g!~*'()-_.é"_s),
                 u"a%20b%0Ac%26d%3Fe%3Df%2Bg!~*'()-_.%C3%A9"_s);
        MailFixture fixture;
        auto model = fixture.model(u"Hi"_s);
        model->setDescription(u"x"_s);
        QCOMPARE(model->mailtoLink(), u"mailto:support@korvel.app?subject=Korvel%3A%20Hi&body=x%0A%0AApp%3A%202.4.1%0AEngine%3A%20auto"_s);
    }

    // The dialog closes when at least one of the two ways worked. The success message needs both,
    // the longer info needs a copy without a mail program, and a mail that opened without a copy
    // closes without a word.
    void theOutcomeFollowsWhatWorked_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("copies");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("successes");
        QTest::addColumn<QStringList>("infos");
        QTest::newRow("opened and copied") << true << true << true << QStringList{u"Your email app is open."_s} << QStringList();
        QTest::newRow("opened, not copied") << true << false << true << QStringList() << QStringList();
        QTest::newRow("no mail program, copied")
            << false << true << true << QStringList() << QStringList{u"No email app found. Write to us at support@korvel.app. for 6000"_s};
        QTest::newRow("neither") << false << false << false << QStringList() << QStringList();
    }
    void theOutcomeFollowsWhatWorked()
    {
        QFETCH(bool, opens);
        QFETCH(bool, copies);
        QFETCH(bool, closes);
        QFETCH(QStringList, successes);
        QFETCH(QStringList, infos);
        MailFixture fixture;
        fixture.desktop->opens = opens;
        fixture.clipboard->answers = copies;
        auto model = fixture.model();
        QSignalSpy closed(model.get(), &ContactSupportModel::closed);
        model->setDescription(u"It stops."_s);
        model->send();
        QTRY_VERIFY(!model->sending());
        // Both ways are tried exactly once in every row, so a failed copy does not hold back the
        // mail program, nor the other way round.
        QCOMPARE(fixture.clipboard->written, QStringList{model->body()});
        QCOMPARE(fixture.desktop->opened, QStringList{model->mailtoLink()});
        QCOMPARE(closed.size(), closes ? 1 : 0);
        QCOMPARE(model->sendFailed(), !closes);
        QCOMPARE(fixture.successes, successes);
        QCOMPARE(fixture.infos, infos);
    }

    void anEmptyDescriptionSendsNothingUntilOneIsTyped()
    {
        MailFixture fixture;
        auto model = fixture.model();
        // A fresh dialog does not complain yet; the error waits for the first attempt to send.
        QVERIFY(model->descriptionError().isEmpty());
        // Spaces and line breaks alone count as empty.
        model->setDescription(u"  \n"_s);
        model->send();
        QCOMPARE(model->descriptionError(), u"Describe the problem first."_s);
        QVERIFY(fixture.clipboard->written.isEmpty());
        QVERIFY(fixture.desktop->opened.isEmpty());
        model->setDescription(u"x"_s);
        QVERIFY(model->descriptionError().isEmpty());
        // After one refused attempt the error follows the typing: it goes with "x" and is back
        // once the field is emptied, without another send.
        model->setDescription(QString());
        QVERIFY(!model->descriptionError().isEmpty());
        // Copying asks for no description: the URL line and the report.
        auto withUrl = fixture.model({}, u"https://x.test"_s);
        withUrl->copyMessage();
        QTRY_COMPARE(fixture.successes, QStringList{u"Copied"_s});
        QCOMPARE(fixture.clipboard->written, QStringList{u"URL: https://x.test\n\nApp: 2.4.1\nEngine: auto"_s});
        // The preview and the copy have to be the same text, or the user would approve something
        // else than what is copied.
        QCOMPARE(withUrl->preview(), fixture.clipboard->written.first());
    }

    void theDialogShows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theDialogShows()
    {
        QFETCH(bool, dark);
        MailFixture fixture;
        // With both ways failing the dialog stays open and shows its send error, which the picture
        // and the Escape step below depend on.
        fixture.desktop->opens = false;
        fixture.clipboard->answers = false;
        auto view = makeView(kThemedHostScene, {{u"dark"_s, dark}}, QSize(720, 760));
        QVERIFY(view);
        SupportReport report;
        report.appVersion = u"2.4.1"_s;
        auto shown = ContactSupportDialog::show(view->rootObject(), report, fixture.parts(), u"https://x.test/v"_s, u"Setup failed"_s);
        QObject* dialog = openedDialog(*view, u"contact-support-dialog"_s);
        QVERIFY(dialog);
        QCOMPARE(findAnywhere(*view, u"contact-support-subject"_s)->property("text").toString(), u"Setup failed"_s);
        // The description is still empty here, so this click brings up the field's error and not
        // the send error.
        click(findAnywhere(*view, u"contact-support-open-mail"_s));
        QTRY_VERIFY(findAnywhere(*view, u"contact-support-description-error"_s)->property("visible").toBool());
        // Setting the field's text has to reach the model at once: the next line expects the error
        // gone without waiting.
        findAnywhere(*view, u"contact-support-description"_s)->setProperty("text", u"<b>It stops</b>"_s);
        QVERIFY(!findAnywhere(*view, u"contact-support-description-error"_s)->property("visible").toBool());
        click(findAnywhere(*view, u"contact-support-preview"_s));
        // Now there is a description, so the same button gets as far as the mail program and the
        // clipboard, and both refuse.
        click(findAnywhere(*view, u"contact-support-open-mail"_s));
        QTRY_VERIFY(findAnywhere(*view, u"contact-support-send-error"_s)->property("visible").toBool());
        QVERIFY(findAnywhere(*view, u"contact-support-report"_s)->property("text").toString().startsWith(u"URL: https://x.test/v\n\n"_s));
        // Shot once the dialog's opening fade is over.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/contact_support_"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s));
        // Escape closes it, and the show ends.
        view->requestActivate();
        // Key events need an active window, so Escape is sent only after activation is confirmed.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(shown.isReady());
        waitTask(std::move(shown));
    }

    void closingTheWindowEndsIt()
    {
        MailFixture fixture;
        auto view = makeView(kThemedHostScene, {{u"dark"_s, false}});
        QVERIFY(view);
        auto shown = ContactSupportDialog::show(view->rootObject(), SupportReport{}, fixture.parts());
        QVERIFY(openedDialog(*view, u"contact-support-dialog"_s));
        // The whole window goes while the dialog is still open. The show must end even then, or
        // whoever awaits it would wait for good.
        view.reset();
        QTRY_VERIFY(shown.isReady());
        waitTask(std::move(shown));
        QVERIFY(fixture.desktop->opened.isEmpty());
    }
};

KORVEL_TEST_CLASS(ContactSupportDialogTest);
#include "tst_contact_support_dialog.moc"
