/*
 * Drives the new-ticket dialog's model against the real backend service on a local desk, and once
 * through the dialog itself. A test prepares the desk's answer, submits a draft, and then looks at
 * three places: the requests the desk received, the error toasts, and the stored reply cursors
 * that mark a ticket as watched. A blank draft is refused within the submit call, while a real
 * request has to be waited for. What was typed may be lost only after the ticket was accepted.
 */
#include "ticket_desk_fixture.h"
#include "core/services/tickets/reply_cursors.h"
#include "features/support/presentation/create_ticket_model.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// The dialog's model over the real backend service on a local desk.
struct TicketFixture : TicketDeskFixture {
    // The model shares the fixture's desk and toast recorder, so a test reads its errors from
    // fixture.toasts.
    std::unique_ptr<CreateTicketModel> model(CreateTicketModel::Draft draft = {})
    {
        return std::make_unique<CreateTicketModel>(desk, toasts, std::move(draft));
    }
};

} // namespace

class CreateTicketTest : public QObject {
    Q_OBJECT

    EnglishTranslations m_english;

private Q_SLOTS:
    void blankFieldsAreRefusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("subjectRefused");
        QTest::addColumn<bool>("messageRefused");
        // Each field is judged on its own after trimming: three spaces refuse the subject while
        // the message beside it passes.
        QTest::newRow("spaces for a subject") << u"   "_s << u"It broke"_s << true << false;
        QTest::newRow("line breaks for a message") << u"Help"_s << u"\n\n"_s << false << true;
        QTest::newRow("both empty") << QString() << QString() << true << true;
    }
    void blankFieldsAreRefusedBeforeAnythingIsSent()
    {
        QFETCH(QString, subject);
        QFETCH(QString, message);
        QFETCH(bool, subjectRefused);
        QFETCH(bool, messageRefused);
        TicketFixture fixture;
        auto model = fixture.model({subject, message, u"general"_s});
        model->submit();
        QCOMPARE(model->subjectError().isEmpty(), !subjectRefused);
        QCOMPARE(model->messageError().isEmpty(), !messageRefused);
        // Refused before any request starts: nothing is under way to arrive later.
        QVERIFY(!model->submitting());
        QCOMPARE(fixture.facade.backend.count("/tickets"), size_t(0));
    }

    void aTicketGoesTrimmedWithItsCategoryIdAndIsWatched_data()
    {
        QTest::addColumn<bool>("attachLogs");
        QTest::newRow("with the log") << true;
        QTest::newRow("without the log") << false;
    }
    void aTicketGoesTrimmedWithItsCategoryIdAndIsWatched()
    {
        QFETCH(bool, attachLogs);
        TicketFixture fixture;
        // The answer has to be in place before the submit. Its id, t-42, is what the watched list
        // must hold afterwards.
        fixture.facade.backend.answerData("POST", "/tickets", Json{{"id", "t-42"}, {"device_id", "d-1"}, {"subject", "Help"}, {"category", "technical"},
                                                                  {"status", "open"}});
        auto model = fixture.model({u"  Help  "_s, u"\n It broke \n"_s, u"technical"_s});
        // The list shows "technical" at index 2, but the request below carries the id and not the
        // position.
        QCOMPARE(model->categoryIndex(), 2);
        model->setAttachLogs(attachLogs);
        // Both spies are connected before the submit, so no signal can slip by unseen.
        QSignalSpy created(model.get(), &CreateTicketModel::created);
        QSignalSpy closed(model.get(), &CreateTicketModel::closed);
        model->submit();
        QVERIFY(model->submitting());
        QVERIFY(closed.wait(10000));
        // Read as soon as closed arrived: the opener must have heard of the ticket by then, and
        // just once.
        QCOMPARE(created.size(), 1);
        const auto sent = fixture.facade.backend.requests("/tickets");
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent.front().body.value("subject", ""), std::string("Help"));
        QCOMPARE(sent.front().body.value("message", ""), std::string("It broke"));
        QCOMPARE(sent.front().body.value("category", ""), std::string("technical"));
        // Leaving the log off must leave the key out of the body altogether, not send it empty.
        if (!attachLogs)
            QVERIFY(!sent.front().body.contains("diagnostic_log"));
        // Watched before the opener heard of it.
        QVERIFY(fixture.preferences->getString(ReplyCursors::kPreferenceKey).value_or(QString()).contains(u"t-42"_s));
        QVERIFY(fixture.toasts->errors.isEmpty());
    }

    void aRefusedTicketKeepsWhatWasTyped()
    {
        TicketFixture fixture;
        fixture.facade.backend.answer("POST", "/tickets",
                                      {500, Json{{"success", false}, {"error", {{"code", "internal"}, {"message", "down"}}}}, {}});
        auto model = fixture.model({u"Help"_s, u"It broke"_s, u"billing"_s});
        QSignalSpy closed(model.get(), &CreateTicketModel::closed);
        model->submit();
        // The request goes over a real local connection, hence the generous ten seconds; the check
        // ends as soon as submitting drops.
        QTRY_VERIFY_WITH_TIMEOUT(!model->submitting(), 10000);
        QCOMPARE(fixture.toasts->errors, QStringList{AppLocalizations::tr(u"support.ticketSendFailed"_s)});
        QCOMPARE(closed.size(), 0);
        QCOMPARE(model->subject(), u"Help"_s);
        QCOMPARE(model->message(), u"It broke"_s);
        QCOMPARE(model->category(), u"billing"_s);
        // The preference must not exist at all: a refused ticket has no id to watch.
        QVERIFY(!fixture.preferences->getString(ReplyCursors::kPreferenceKey));
    }

    void theDialogShows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << u"en_US"_s << false;
        QTest::newRow("dark") << u"en_US"_s << true;
        QTest::newRow("ar") << u"ar"_s << false;
    }
    void theDialogShows()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Built before the model and the view, so that their texts come from the row's language.
        // The ar row also lays the dialog out for a script that runs from right to left.
        EnglishTranslations texts(language);
        TicketFixture fixture;
        // The model leaves its unique_ptr because the dialog takes it over below, through
        // setParent.
        auto* model = fixture.model({u"YouTube — Holiday"_s, QString(), u"technical"_s}).release();
        auto view = makeView(kThemedHostScene, {{u"dark"_s, dark}}, QSize(760, 640));
        QVERIFY(view);
        QObject* dialog = openDialogOver(*view, QUrl(u"qrc:/qt/qml/Korvel/Support/CreateTicketDialog.qml"_s), model);
        QVERIFY(dialog);
        // From here the dialog deletes the model as its child, so the two go together.
        model->setParent(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The draft has a subject but no message, so the click ends in the field's error and sends
        // nothing. That state is what the picture shows.
        click(findAnywhere(*view, u"create-ticket-submit"_s));
        QCOMPARE(model->messageError(), AppLocalizations::tr(u"support.messageRequired"_s));
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/create_ticket_"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s));
    }
};

KORVEL_TEST_CLASS(CreateTicketTest);
#include "tst_create_ticket.moc"
