/*
 * Tests that the command bar header and the download controller share one URL text, whichever of
 * them writes it. A write on either side has to reach the other and signal once on each, and the
 * header derives its platform badge and clear button from that text. The failure shown for a
 * rejected link belongs to the text that failed, so it lasts only until that text changes.
 */
#include "header_over_road.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

class UrlFieldTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesFromEitherSideAreSeenOnce() {
        HeaderOverRoad field;
        QSignalSpy headerSaw(&field.header, &CommandBarHeaderModel::urlTextChanged);
        QSignalSpy controllerSaw(field.road.controller.get(), &HomeDownloadController::urlTextChanged);

        field.header.setUrlText(u"https://www.tiktok.com/@a/video/1"_s);
        QCOMPARE(field.road.controller->urlText(), u"https://www.tiktok.com/@a/video/1"_s);
        // One signal per side: if the header's write came back to it as a new change, a count here
        // would be 2.
        QCOMPARE(controllerSaw.size(), 1);
        QCOMPARE(headerSaw.size(), 1);
        QCOMPARE(field.header.badgePlatform(), u"tiktok"_s);

        field.road.controller->setUrlText(u"cats"_s);
        QCOMPARE(field.header.urlText(), u"cats"_s);
        QCOMPARE(controllerSaw.size(), 2);
        QCOMPARE(headerSaw.size(), 2);
        QCOMPARE(field.header.badgePlatform(), QString());

        // Both sides already hold "cats", so the counts stay at 2; equal text must not signal.
        field.header.setUrlText(u"cats"_s);
        field.road.controller->setUrlText(u"cats"_s);
        QCOMPARE(controllerSaw.size(), 2);
        QCOMPARE(headerSaw.size(), 2);
    }

    void theHeaderStartsFromTheFieldsText() {
        FakeRoad road;
        // Set before the header exists, so no change signal can deliver it; the header has to read
        // the text while being constructed.
        road.controller->setUrlText(u"https://www.tiktok.com/@a/video/2"_s);
        ClipboardRig clipboard(std::make_shared<ControllerUrlFieldText>(road.controller));
        const CommandBarHeaderModel header(
            std::make_shared<UrlIntakeRules>(), std::make_shared<ControllerUrlFieldText>(road.controller),
            std::make_shared<ClipboardRadarFindings>(clipboard.radar),
            std::make_shared<IntakeBusyState>(road.controller, road.downloads), clipboard.paste,
            std::make_shared<UnheededFocus>(), std::make_shared<NoPendingHistory>(),
            road.controller->browserFallback(), nullptr, road.fixture.timers, Brand::korvel);
        QCOMPARE(header.urlText(), u"https://www.tiktok.com/@a/video/2"_s);
        QCOMPARE(header.badgePlatform(), u"tiktok"_s);
        QVERIFY(header.showsClearButton());
    }

    void theErrorStaysOnlyWithTheFailedUrl_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("fromHeader");
        QTest::addColumn<bool>("kept");
        const QString failed = u"javascript:alert(1)"_s;
        QTest::newRow("same from header") << failed << true << true;
        QTest::newRow("same from controller") << failed << false << true;
        QTest::newRow("away from header") << u"https://www.tiktok.com/@a/video/1"_s << true << false;
        QTest::newRow("away from controller") << u"https://www.tiktok.com/@a/video/1"_s << false << false;
        // Clearing the field counts as moving away from the failed URL.
        QTest::newRow("emptied") << QString() << true << false;
    }
    void theErrorStaysOnlyWithTheFailedUrl() {
        QFETCH(QString, edit);
        QFETCH(bool, fromHeader);
        QFETCH(bool, kept);
        HeaderOverRoad field;
        field.header.setUrlText(u"javascript:alert(1)"_s);
        // Waited for, so the error is already set when the edit below is made.
        waitTask(field.road.controller->startDownloadFromHeader());
        QCOMPARE(field.road.controller->urlFieldError(), u"home.unsupportedLinkScheme"_s);

        if (fromHeader)
            field.header.setUrlText(edit);
        else
            field.road.controller->setUrlText(edit);
        QCOMPARE(field.header.urlText(), edit);
        // The sides are inverted: kept = true requires a non-empty error, kept = false an empty
        // one.
        QCOMPARE(field.road.controller->urlFieldError().isEmpty(), !kept);
    }

    void missingControllerIsRefused() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ControllerUrlFieldText(nullptr));
    }
};

KORVEL_TEST_CLASS(UrlFieldTextTest);
#include "tst_url_field_text.moc"
