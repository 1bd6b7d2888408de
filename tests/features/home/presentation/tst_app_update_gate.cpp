#include "core/services/app_update/update_state.h"
#include "core/ui/update_dialog_model.h"
#include "features/home/presentation/app_update_gate.h"
#include "features/home/presentation/update_install_record.h"
#include "self_update_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

class ListedInstallRecord final : public UpdateInstallRecord {
public:
    explicit ListedInstallRecord(const QStringList& versions)
        : m_versions(versions) {}
    bool notAppliedFor(const QString& version) const override { return m_versions.contains(version); }

private:
    const QStringList& m_versions;
};

// A gate over a fake self-update, with the analytics it reports recorded
// and the versions whose install did not take.
struct GateFixture {
    std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> offer =
        std::make_shared<StateCell<std::optional<UpdateCheckResponse>>>();
    std::shared_ptr<FakeSelfUpdate> updates = std::make_shared<FakeSelfUpdate>();
    std::shared_ptr<RecordedEvents> events = std::make_shared<RecordedEvents>();
    QList<Tracked>& tracked = events->tracked;
    QStringList notApplied;
    bool& analyticsThrows = events->throws;
    std::unique_ptr<AppUpdateGate> gate;

    explicit GateFixture(std::optional<UpdateCheckResponse> initial = {}, bool installedVersionKnown = true) {
        offer->set(std::move(initial));
        AppUpdateGate::Services services;
        services.dialog.offer = offer;
        services.dialog.updates = updates;
        services.dialog.runningVersion = u"2.4.0"_s;
        services.dialog.website = QUrl(u"https://korvel.app"_s);
        services.dialog.desktop = std::make_shared<RecordedDesktop>();
        services.dialog.installRecord = std::make_shared<ListedInstallRecord>(notApplied);
        services.installedVersionKnown = installedVersionKnown;
        services.events = events;
        gate = std::make_unique<AppUpdateGate>(std::move(services));
    }

    QStringList shown() {
        // The report waits for the frame the dialog is drawn in.
        QCoreApplication::processEvents();
        QStringList versions;
        for (const Tracked& t : tracked) {
            if (t.name == u"update_gate_shown"_s)
                versions << t.properties.value(u"version"_s).toString();
        }
        return versions;
    }
};

} // namespace

class AppUpdateGateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blocksOnlyARequiredUpdateOfAKnownInstall_data() {
        QTest::addColumn<bool>("installedKnown");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<bool>("blocking");
        QTest::newRow("required") << true << true << true << true;
        QTest::newRow("optional") << true << true << false << false;
        QTest::newRow("withdrawn") << true << false << true << false;
        QTest::newRow("installed version unread") << false << true << true << false;
    }
    void blocksOnlyARequiredUpdateOfAKnownInstall() {
        QFETCH(bool, installedKnown);
        QFETCH(bool, available);
        QFETCH(bool, mandatory);
        QFETCH(bool, blocking);
        UpdateCheckResponse offer = offerOf(u"3.0.0"_s, mandatory);
        offer.updateAvailable = available;
        GateFixture f(offer, installedKnown);
        QCOMPARE(f.gate->blocking(), blocking);
        QCOMPARE(f.gate->model()->property("mandatory").toBool(), mandatory);
        QCOMPARE(f.shown(), blocking ? QStringList{u"3.0.0"_s} : QStringList());
    }

    // The gate opens by itself when a newer check withdraws the requirement,
    // and closes again when it comes back.
    void followsTheOffer() {
        GateFixture f;
        QVERIFY(!f.gate->blocking());
        QSignalSpy changed(f.gate.get(), &AppUpdateGate::blockingChanged);
        f.offer->set(offerOf(u"3.0.0"_s, true));
        QVERIFY(f.gate->blocking());
        QCOMPARE(f.gate->offeredVersion(), u"3.0.0"_s);
        f.offer->set(offerOf(u"3.0.0"_s, false));
        QVERIFY(!f.gate->blocking());
        f.offer->set(std::nullopt);
        QVERIFY(!f.gate->blocking());
        QVERIFY(changed.size() >= 2);
    }

    // Shown once per version while blocking; again for a new version, and for
    // the same one after the gate was open in between. Analytics that throw
    // change nothing.
    void reportsShownOncePerBlockingVersion() {
        GateFixture f(offerOf(u"3.0.0"_s, true));
        f.offer->set(offerOf(u"3.0.0"_s, true));
        QCOMPARE(f.shown(), QStringList{u"3.0.0"_s});
        f.offer->set(offerOf(u"3.1.0"_s, true));
        QCOMPARE(f.shown(), (QStringList{u"3.0.0"_s, u"3.1.0"_s}));
        f.offer->set(std::nullopt);
        f.offer->set(offerOf(u"3.1.0"_s, true));
        QCOMPARE(f.shown(), (QStringList{u"3.0.0"_s, u"3.1.0"_s, u"3.1.0"_s}));

        f.analyticsThrows = true;
        f.offer->set(offerOf(u"3.2.0"_s, true));
        QCOMPARE(f.shown().size(), 3);
        QVERIFY(f.gate->blocking());
    }

    // The required dialog downloads by itself, reports the user's actions
    // and hands Quit to the shell.
    void requiredDialogActions() {
        GateFixture f(offerOf(u"3.0.0"_s, true));
        UpdateDialogModel* dialog = f.gate->model();
        QVERIFY(!dialog->showLater());
        QVERIFY(dialog->showQuit());
        dialog->startAutomatically();
        QCOMPARE(f.updates->downloads.size(), 1);
        QCOMPARE(f.updates->downloads.first().source, u"mandatory_auto"_s);
        QCOMPARE(f.updates->downloads.first().version, u"3.0.0"_s);

        QSignalSpy quit(f.gate.get(), &AppUpdateGate::quitRequested);
        dialog->pressQuit();
        QCOMPARE(quit.size(), 1);
        QCOMPARE(f.tracked.last().name, u"update_gate_action"_s);
        QCOMPARE(f.tracked.last().properties.value(u"action"_s).toString(), u"quit"_s);
        dialog->pressWebsite();
        QCOMPARE(f.tracked.last().properties.value(u"action"_s).toString(), u"website"_s);

        // Once open, the dialog's actions are no longer the gate's.
        f.offer->set(std::nullopt);
        const qsizetype before = f.tracked.size();
        dialog->pressQuit();
        QCOMPARE(quit.size(), 1);
        QCOMPARE(f.tracked.size(), before);
    }

    // An install of the offered version that did not take shows its notice
    // and the website button; another version's record does not.
    void notAppliedInstallShowsTheNotice() {
        GateFixture f;
        f.notApplied = {u"3.0.0"_s};
        f.offer->set(offerOf(u"3.0.0"_s, true));
        QVERIFY(f.gate->model()->property("notApplied").toBool());
        QVERIFY(f.gate->model()->showNotAppliedNotice());
        QVERIFY(f.gate->model()->showWebsiteButton());
        f.offer->set(offerOf(u"3.1.0"_s, true));
        QVERIFY(!f.gate->model()->property("notApplied").toBool());
    }

    // The window's content loses input and focus while a required update
    // blocks, the required dialog takes it, and both come back when the
    // requirement is withdrawn.
    void gateCoversTheContentWhileBlocking() {
        GateFixture f;
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(900, 600);
        QQmlComponent component(view.engine());
        component.setData(R"(
            import QtQuick
            import Korvel.Home
            import Korvel.Ui
            Item {
                required property AppUpdateGate gate
                MandatoryUpdateGate {
                    anchors.fill: parent
                    blocking: parent.gate.blocking
                    offeredVersion: parent.gate.offeredVersion
                    model: parent.gate.model
                    AppTextField { objectName: "content_field"; x: 24; y: 24; width: 300; label: "URL" }
                }
            }
        )",
                          QUrl());
        view.setContent(QUrl(), &component,
                        component.createWithInitialProperties(
                            {{QStringLiteral("gate"), QVariant::fromValue(f.gate.get())}}));
        QVERIFY2(view.rootObject(), qPrintable(component.errorString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* field = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("content_field"));
        QVERIFY(field);
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());

        f.offer->set(offerOf(u"3.0.0"_s, true));
        QTRY_VERIFY(!field->hasActiveFocus());
        QVERIFY(!field->isEnabled());
        // The required dialog downloads by itself once it is on screen.
        QTRY_COMPARE(f.updates->downloads.size(), 1);
        const QImage shot = view.grabWindow();
        QDir().mkpath(u"/tmp/shots/home"_s);
        shot.save(u"/tmp/shots/home/mandatory_update_gate.png"_s);
        // The barrier darkens the content.
        QVERIFY(qGray(shot.pixel(5, 5)) < 128);

        f.offer->set(offerOf(u"3.0.0"_s, false));
        QTRY_VERIFY(field->isEnabled());
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());
    }
};

KORVEL_TEST_CLASS(AppUpdateGateTest);
#include "tst_app_update_gate.moc"
