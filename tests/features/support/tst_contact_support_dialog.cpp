#include "features/support/presentation/contact_support_dialog.h"
#include "features/support/domain/support_report.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Korvel_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

using namespace korvel;

namespace {
SupportReport twoLineReport()
{
    SupportReport report;
    report.appVersion = QStringLiteral("2.4.1");
    report.engine = QStringLiteral("auto");
    return report;
}

QObject* findIn(QQuickView& view, const QString& name)
{
    return view.contentItem()->findChild<QObject*>(name);
}
} // namespace

class ContactSupportDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    QList<QUrl> m_opened;
    bool m_openerAnswers = true;

    ContactSupportDialog::Options options()
    {
        return {QStringLiteral("support@korvel.app"), [this](const QUrl& url) {
                    m_opened << url;
                    return m_openerAnswers;
                }};
    }

    QCoro::Task<void> openDialog(std::optional<QString> failingUrl = std::nullopt)
    {
        return ContactSupportDialog::show(m_view->rootObject(), twoLineReport(), options(), std::move(failingUrl),
                                          QStringLiteral("Setup failed"));
    }

    static void press(QObject* button) { QVERIFY(QMetaObject::invokeMethod(button, "clicked")); }

    // The dialog, once it is on screen.
    QObject* openedDialog()
    {
        QObject* dialog = nullptr;
        const bool opened = QTest::qWaitFor([&] {
            dialog = findIn(*m_view, QStringLiteral("contact-support-dialog"));
            return dialog && dialog->property("opened").toBool();
        });
        return opened ? dialog : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        m_openerAnswers = true;
        m_view = std::make_unique<QQuickView>();
        // Qt 6.4 does not look for modules under the resource prefix by itself.
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent root(m_view->engine());
        root.setData("import QtQuick\nItem { width: 640; height: 520 }", QUrl());
        m_view->setContent(QUrl(), &root, root.create());
        m_view->resize(640, 520);
        m_view->show();
    }

    void cleanup() { m_view.reset(); }

    void mailtoUrl_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message then report, CRLF breaks")
            << QStringLiteral("Setup failed") << QStringLiteral("  It stopped.\n") << QStringLiteral("App: 1\nOS: linux")
            << QStringLiteral("mailto:support@korvel.app?subject=Setup%20failed&body=It%20stopped.%0D%0A%0D%0AApp%3A%201%0D%0AOS%3A%20linux");
        QTest::newRow("no message: the report alone")
            << QStringLiteral("Hi") << QStringLiteral("   ") << QStringLiteral("App: 1")
            << QStringLiteral("mailto:support@korvel.app?subject=Hi&body=App%3A%201");
        QTest::newRow("delimiters and non-ASCII stay inside their field")
            << QStringLiteral("a&b=c+d #1?") << QStringLiteral("x") << QStringLiteral("détail…")
            << QStringLiteral("mailto:support@korvel.app?subject=a%26b%3Dc%2Bd%20%231%3F&body=x%0D%0A%0D%0Ad%C3%A9tail%E2%80%A6");
    }

    void mailtoUrl()
    {
        QFETCH(QString, subject);
        QFETCH(QString, message);
        QFETCH(QString, report);
        QFETCH(QString, expected);
        ContactSupportModel model(QStringLiteral("support@korvel.app"), subject, report, {});
        model.setMessage(message);
        QCOMPARE(model.mailtoUrl().toString(QUrl::FullyEncoded), expected);
    }

    void sendOpensTheMailClientAndCloses()
    {
        auto shown = openDialog(QStringLiteral("https://example.com/watch?v=1"));
        auto* dialog = openedDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(findIn(*m_view, QStringLiteral("contact-support-subject"))->property("text").toString(),
                 QStringLiteral("Setup failed"));
        const QString report = findIn(*m_view, QStringLiteral("contact-support-report"))->property("text").toString();
        QVERIFY(report.startsWith(QStringLiteral("App: 2.4.1\n")));
        QVERIFY(report.endsWith(QStringLiteral("\nURL: https://example.com/watch?v=1")));
        QVERIFY(findIn(*m_view, QStringLiteral("contact-support-report"))->property("readOnly").toBool());

        findIn(*m_view, QStringLiteral("contact-support-message"))->setProperty("text", QStringLiteral("Help"));
        press(findIn(*m_view, QStringLiteral("contact-support-send")));
        test::waitTask(std::move(shown));
        QCOMPARE(m_opened.size(), 1);
        const QString url = m_opened.first().toString(QUrl::FullyEncoded);
        QVERIFY2(url.startsWith(QStringLiteral("mailto:support@korvel.app?subject=Setup%20failed&body=Help%0D%0A%0D%0AApp%3A%202.4.1")),
                 qPrintable(url));
        QTRY_VERIFY(!findIn(*m_view, QStringLiteral("contact-support-dialog")));
    }

    void withoutMailClientItStaysOpenUntilCancelled()
    {
        m_openerAnswers = false;
        auto shown = openDialog();
        QVERIFY(openedDialog());
        press(findIn(*m_view, QStringLiteral("contact-support-send")));
        auto* error = findIn(*m_view, QStringLiteral("contact-support-error"));
        QTRY_VERIFY(error->property("visible").toBool());
        QVERIFY(error->property("text").toString().contains(QStringLiteral("support@korvel.app")));
        QVERIFY(!shown.isReady());
        QVERIFY(openedDialog());

        QGuiApplication::clipboard()->clear();
        press(findIn(*m_view, QStringLiteral("contact-support-copy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), ContactSupportDialog::reportText(twoLineReport(), std::nullopt));

        press(findIn(*m_view, QStringLiteral("contact-support-cancel")));
        test::waitTask(std::move(shown));
        QCOMPARE(m_opened.size(), 1);
    }

    void escapeClosesIt()
    {
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        auto shown = openDialog();
        QVERIFY(openedDialog());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(shown.isReady());
        test::waitTask(std::move(shown));
        QVERIFY(m_opened.isEmpty());
        QTRY_VERIFY(!findIn(*m_view, QStringLiteral("contact-support-dialog")));
    }

    void closingTheWindowEndsIt()
    {
        auto shown = openDialog();
        QVERIFY(openedDialog());
        m_view.reset();
        QTRY_VERIFY(shown.isReady());
        test::waitTask(std::move(shown));
        QVERIFY(m_opened.isEmpty());
    }
};

KORVEL_TEST_CLASS(ContactSupportDialogTest);
#include "tst_contact_support_dialog.moc"
