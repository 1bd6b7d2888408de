#include "core/utils/url/uri.h"
#include "features/browser/data/browser_update_inbox_handler.h"
#include "features/browser/domain/browser_format_error.h"
#include "features/browser/inbox_folder_fixture.h"
#include "support/app_log_capture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString updateId = u"update_0001"_s;

Json updateRequest(const QString& id = updateId) {
    return {{"v", 3},
            {"id", id.toStdString()},
            {"kind", "browserUpdate"},
            {"version", "1.4.0"},
            {"releaseSequence", 41}};
}

class RecordedTarget final : public BrowserUpdateTarget {
public:
    std::optional<qint64> available;
    int shown = 0;
    int refreshed = 0;
    int installed = 0;

    void showBrowser() override { ++shown; }
    QCoro::Task<> refresh() override {
        ++refreshed;
        co_return;
    }
    std::optional<qint64> availableUpdateSequence() const override { return available; }
    QCoro::Task<> install() override {
        ++installed;
        co_return;
    }
};

struct Updates : InboxFolder {
    std::shared_ptr<RecordedTarget> target = std::make_shared<RecordedTarget>();
    std::shared_ptr<BrowserUpdateInboxHandler> handler =
        std::make_shared<BrowserUpdateInboxHandler>(support.path(), u"[korvel-dl]"_s, 7, target);

    void link(const QString& id = updateId) {
        waitTask(handler->handle(Uri::parse(u"korvel://browser-update?id="_s + id)));
    }
};

} // namespace

class BrowserUpdateInboxHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requests_data() {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("value"); // empty: the member is removed
        QTest::addColumn<bool>("valid");
        QTest::newRow("as sent") << QString() << QByteArray() << true;
        QTest::newRow("prerelease") << u"/version"_s << QByteArray("\"10.0.1-beta.2\"") << true;
        QTest::newRow("largest sequence") << u"/releaseSequence"_s << QByteArray("9007199254740991") << true;
        QTest::newRow("extra member") << u"/_acceptBeforeEpochMs"_s << QByteArray("1") << false;
        QTest::newRow("no sequence") << u"/releaseSequence"_s << QByteArray() << false;
        QTest::newRow("v 2") << u"/v"_s << QByteArray("2") << false;
        QTest::newRow("other id") << u"/id"_s << QByteArray("\"update_0002\"") << false;
        QTest::newRow("kind update") << u"/kind"_s << QByteArray("\"update\"") << false;
        QTest::newRow("two-part version") << u"/version"_s << QByteArray("\"1.2\"") << false;
        QTest::newRow("build metadata") << u"/version"_s << QByteArray("\"1.2.3+4\"") << false;
        QTest::newRow("sequence 0") << u"/releaseSequence"_s << QByteArray("0") << false;
        QTest::newRow("sequence -1") << u"/releaseSequence"_s << QByteArray("-1") << false;
        QTest::newRow("sequence 2^53") << u"/releaseSequence"_s << QByteArray("9007199254740992") << false;
        QTest::newRow("sequence as text") << u"/releaseSequence"_s << QByteArray("\"5\"") << false;
        QTest::newRow("sequence fraction") << u"/releaseSequence"_s << QByteArray("4.5") << false;
    }
    void requests() {
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        QFETCH(bool, valid);
        Json request = updateRequest();
        if (!pointer.isEmpty()) {
            const Json::json_pointer at(pointer.toStdString());
            if (value.isEmpty())
                request.erase(at.back());
            else
                request[at] = Json::parse(value.toStdString());
        }
        try {
            BrowserUpdateInboxHandler::requestedSequence(request, updateId);
            QVERIFY(valid);
        } catch (const BrowserFormatError& error) {
            QVERIFY(!valid);
            QCOMPARE(error.code(), u"browser_update_request_invalid"_s);
        }
    }

    // The install starts when the release found is the one asked for or
    // newer; the claim goes either way.
    void anUpdateInstallsWhenTheReleaseIsNewEnough_data() {
        QTest::addColumn<std::optional<qint64>>("available");
        QTest::addColumn<int>("installs");
        QTest::newRow("the one asked for") << std::optional<qint64>(41) << 1;
        QTest::newRow("newer") << std::optional<qint64>(42) << 1;
        QTest::newRow("one older") << std::optional<qint64>(40) << 0;
        QTest::newRow("none, as on Linux") << std::optional<qint64>() << 0;
    }
    void anUpdateInstallsWhenTheReleaseIsNewEnough() {
        QFETCH(std::optional<qint64>, available);
        QFETCH(int, installs);
        Updates inbox;
        inbox.target->available = available;
        QVERIFY(inbox.write(updateId + u".json"_s, QByteArray::fromStdString(updateRequest().dump())));
        inbox.link();
        QCOMPARE(inbox.target->shown, 1);
        QCOMPARE(inbox.target->refreshed, 1);
        QCOMPARE(inbox.target->installed, installs);
        QVERIFY(inbox.entries().isEmpty());
    }

    // A bad request navigates nowhere, its claim goes, and its id stays
    // taken; a link before its file is tried again later.
    void badRequestsAndMissingFiles() {
        AppLogCapture log;
        Updates inbox;
        inbox.link(u"bad.id.value"_s);
        QVERIFY(log.text().contains(u"[korvel-dl] korvel://browser-update invalid id"_s));
        inbox.link();
        QVERIFY(
            log.text().contains(u"[korvel-dl] korvel://browser-update inbox file missing for update_0001"_s));
        QVERIFY(inbox.write(updateId + u".json"_s, QByteArray(4'000'000, '[')));
        inbox.link();
        QVERIFY(log.text().contains(u"[korvel-dl] korvel://browser-update request failed for update_0001"_s));
        QCOMPARE(inbox.target->shown, 0);
        QVERIFY(inbox.entries().isEmpty());
        QVERIFY(inbox.write(updateId + u".json"_s, QByteArray::fromStdString(updateRequest().dump())));
        inbox.link();
        QCOMPARE(inbox.target->refreshed, 0);
    }
};

KORVEL_TEST_CLASS(BrowserUpdateInboxHandlerTest);

#include "tst_browser_update_inbox_handler.moc"
