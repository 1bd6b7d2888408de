/*
 * Puts a real CrashSignalsController on an in-memory preference store and a manual clock, then
 * checks the texts, the view models and the QML views built on it. A controller test fills a
 * CrashSignalsState, controllerWith() writes it to the preferences as JSON, and the controller
 * made from them feeds a model that show() hands to a QML view as an initial property. The
 * expected texts are English sentences, so the translations object lives from before the first
 * test until after the last. The preferences belong to the whole test object: a written state
 * stays there until the next controllerWith() replaces it.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/bidi.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/crash_signals/presentation/crash_signal_texts.h"
#include "features/crash_signals/presentation/session_end_banner_model.h"
#include "features/crash_signals/presentation/update_fix_block_model.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/screenshot_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// Static QML plugins have to be named in the program, or the linker may leave them out and the
// imports in the views fail when the QML is loaded.
Q_IMPORT_QML_PLUGIN(Korvel_CrashSignalsPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// The times in these tests are offsets from this one instant, and controllerWith() sets its clock
// to it, so an age such as five minutes does not depend on when the tests run.
const Instant kNow = Instant(std::chrono::seconds(1'765'000'000));

// A crash of 2.4.0 build 7, the version controllerWith() runs as, with its fix in 2.5.0. The group
// sets the crash id too: group g0 with daysAgo 1 gives crash id c-g0, 24 hours before kNow.
CrashReceipt fixedReceipt(const QString& group, int daysAgo)
{
    CrashReceipt receipt;
    receipt.crashId = u"c-"_s + group;
    receipt.groupId = group;
    receipt.at = kNow - std::chrono::hours(24 * daysAgo);
    receipt.version = u"2.4.0"_s;
    receipt.build = u"7"_s;
    receipt.state = u"fix_out"_s;
    receipt.fixedIn = u"2.5.0"_s;
    return receipt;
}

// Each call builds an equal value, so a card may take its crash time from one call and its report
// from another and the two still agree. The stack trace has three lines because the preview treats
// values with line breaks differently.
CrashSubmission heldReport()
{
    CrashSubmission submission;
    submission.localId = u"native-7-1"_s;
    submission.kind = u"native_crash"_s;
    submission.stackTrace = u"libkorvel_native.so+0x1a2b\nkorvel+0x20\nlibc.so.6+0x29d90"_s;
    submission.errorMessage = u"Exception 0xb in libkorvel_native.so"_s;
    submission.severity = u"critical"_s;
    submission.appVersion = u"2.4.0"_s;
    submission.build = u"7"_s;
    submission.crashedAt = kNow - std::chrono::minutes(30);
    return submission;
}

// Takes the place of the real submission: it finishes without suspending and reports success with
// the id c9, whatever it is given, so send() can be tested without a network.
QCoro::Task<Result<CrashResponse>> accept(CrashSubmission, bool)
{
    co_return Result<CrashResponse>::success(CrashResponse{u"c9"_s, std::nullopt, std::nullopt});
}

} // namespace

class CrashSignalsViewsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<PreferenceStore> m_preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::optional<EnglishTranslations> m_english;

    // The state enters through the preferences, under the store's own key and in its own JSON
    // form, so these tests also cover reading it back. The write is waited for before the store
    // object is made; otherwise the controller could start from the state of an earlier test.
    std::shared_ptr<CrashSignalsController> controllerWith(const CrashSignalsState& state)
    {
        waitTask(m_preferences->setString(QString::fromLatin1(CrashSignalsStore::key),
                                          QString::fromStdString(state.toJson().dump())));
        // The controller and its timer source share this clock, so the time it reads and the time
        // its timers run on cannot drift apart.
        auto clock = std::make_shared<ManualClock>(kNow);
        CrashSignalsInputs inputs;
        inputs.store = std::make_shared<CrashSignalsStore>(m_preferences);
        inputs.policy = std::make_shared<FixedTelemetryConsent>(false, true);
        inputs.runningVersion = u"2.4.0"_s;
        inputs.runningBuild = u"7"_s;
        inputs.submit = accept;
        inputs.clock = clock;
        inputs.timers = std::make_shared<ManualTimerSource>(clock);
        return std::make_shared<CrashSignalsController>(std::move(inputs));
    }

    // The import path and the initial properties have to be set before setSource(), which loads
    // the file and creates the root object there and then. Load errors and a window that is not
    // exposed give just a warning here; the caller judges the result by the returned image and by
    // the items it finds under rootObject().
    QImage show(QQuickView& view, const QString& file, const QVariantMap& properties, const QString& name)
    {
        view.engine()->addImportPath(u"qrc:/qt/qml"_s);
        view.setInitialProperties(properties);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(640, 220);
        view.setColor(Qt::white);
        view.setSource(QUrl(u"qrc:/qt/qml/Korvel/CrashSignals/"_s + file));
        if (!view.errors().isEmpty())
            qWarning() << view.errors();
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning() << "the view was never exposed";
        // The picture is taken after the wait for exposure, since a window not yet on screen may
        // have nothing to grab. The same image is saved under the given name and returned.
        const QImage image = view.grabWindow();
        image.save(screenshotFolder() + QLatin1Char('/') + name + u".png"_s);
        return image;
    }

private Q_SLOTS:
    void initTestCase() { m_english.emplace(); }
    void cleanupTestCase() { m_english.reset(); }

    // The crash lines of the messages timeline: the "at" argument wins over
    // the line's own time when it reads, the reported mark follows the
    // sentence, and a line of another kind has no crash text.
    void crashLinesOfTheTimeline()
    {
        // The two times are 25 hours apart and so fall on different dates, which makes the
        // sentence show which of them was used.
        const Instant lineAt = kNow - std::chrono::hours(5);
        const Instant crashAt = kNow - std::chrono::hours(30);
        const QMap<QString, QString> reported{{u"reported"_s, u"1"_s},
                                              {u"at"_s, toUtcDateTime(crashAt).toString(Qt::ISODateWithMs)}};
        QCOMPARE(crashSignalLineText(u"crashSeen"_s, lineAt, reported), crashQuitSentence(crashAt) + u" (reported)"_s);
        // An "at" that cannot be read as a time falls back to the line's own time instead of
        // dropping the sentence.
        QCOMPARE(crashSignalLineText(u"crashSeen"_s, lineAt, {{u"at"_s, u"not a time"_s}}), crashQuitSentence(lineAt));
        QCOMPARE(crashSignalLineText(u"downloadsInterrupted"_s, lineAt, {{u"n"_s, u"2"_s}}),
                 u"2 downloads were interrupted when Korvel closed."_s);
        // A count that is not a number gives the sentence for one download, so the line still
        // reads well.
        QCOMPARE(crashSignalLineText(u"downloadsInterrupted"_s, lineAt, {{u"n"_s, u"many"_s}}),
                 u"1 download was interrupted when Korvel closed."_s);
        // The version is wrapped by fsiIsolate() in the expected text as well, because the
        // invisible direction marks are part of the string and a plain 2.5.0 would not compare
        // equal.
        QCOMPARE(crashSignalLineText(u"crashFixOffered"_s, lineAt, {{u"version"_s, u"2.5.0"_s}}),
                 u"The crash on "_s + signalDate(lineAt) + u" is fixed in Korvel "_s + fsiIsolate(u"2.5.0"_s) + u"."_s);
        QVERIFY(crashSignalLineText(u"crashAgain"_s, lineAt, reported)->endsWith(u"(reported)"_s));
        QVERIFY(!crashSignalLineText(u"fixReady"_s, lineAt, {}));
    }

    // A value with line breaks starts on the line below its key, each of its lines indented by two
    // spaces, while a single-line value stays beside the key. Fields keep the order of the
    // payload: sorted by name, n would come first.
    void previewIndentsMultiLineValues()
    {
        const Json payload{{"stack_trace", "a\nb\nc"}, {"severity", "critical"}, {"n", 3}};
        QCOMPARE(crashPreviewText(payload), u"stack_trace:\n  a\n  b\n  c\nseverity: critical\nn: 3"_s);
    }

    // Follows one card from shown to sent to dismissed. It has a crash time and a held report but
    // no interrupted ids, so the crash sentence is there and the sentence about downloads is
    // empty.
    void bannerShowsTheCrashAndSendsTheHeldReport()
    {
        CrashSignalsState state;
        SessionEndCard card;
        card.shownAt = kNow - std::chrono::minutes(5);
        card.crashAt = heldReport().crashedAt;
        card.unsentReport = heldReport().toJson();
        state.card = card;
        auto controller = controllerWith(state);
        SessionEndBannerModel model(controller, [](const CrashSubmission& s) { return s.toJson(); });
        QVERIFY(model.isVisible());
        QVERIFY(model.crashSentence().startsWith(u"Korvel closed unexpectedly on"_s));
        QVERIFY(model.interruptedSentence().isEmpty());
        QVERIFY(model.canSendReport());
        QVERIFY(model.previewText().contains(u"stack_trace:\n  libkorvel_native.so+0x1a2b"_s));

        // The view is declared after the model and so is destroyed first; its bindings do not
        // outlive the object they read.
        QQuickView view;
        QVERIFY(!show(view, u"SessionEndBanner.qml"_s, {{u"model"_s, QVariant::fromValue<QObject*>(&model)}},
                      u"session-end-banner"_s)
                     .isNull());
        QVERIFY(view.rootObject()->findChild<QQuickItem*>(u"session-end-send-report"_s)->isVisible());

        model.send();
        // The report goes through a coroutine, so the model may change only once the event loop
        // has run, and the check has to wait. The controller's card is read after that, when it
        // must be marked as sent.
        QTRY_VERIFY(!model.canSendReport());
        QVERIFY(controller->state().card->reportSent);
        model.dismiss();
        QVERIFY(!model.isVisible());
        QVERIFY(!view.rootObject()->isVisible());
        // Hiding the banner is not enough: an implicit height of zero keeps it from leaving a gap
        // in the layout around it.
        QCOMPARE(view.rootObject()->implicitHeight(), 0.0);
    }

    // Three downloads interrupted by an unclean end: the plural sentence and
    // the resume action, which empties the card.
    void bannerResumesInterruptedDownloads()
    {
        CrashSignalsState state;
        SessionEndCard card;
        card.shownAt = kNow - std::chrono::minutes(5);
        card.interruptedIds = {4, 5, 6};
        state.card = card;
        auto controller = controllerWith(state);
        QList<qint64> resumed;
        SessionEndBannerModel::Actions actions;
        // The ids are copied before the card is cleared, so the result does not depend on which
        // list the reference points into.
        actions.resume = [&resumed, controller](const QList<qint64>& ids) {
            resumed = ids;
            controller->clearInterrupted();
        };
        SessionEndBannerModel model(controller, [](const CrashSubmission& s) { return s.toJson(); }, actions);
        QCOMPARE(model.interruptedSentence(), u"3 downloads were interrupted when Korvel closed."_s);
        QVERIFY(model.crashSentence().isEmpty());
        QVERIFY(model.canResume());
        QVERIFY(!model.canSendReport());
        QQuickView view;
        show(view, u"SessionEndBanner.qml"_s, {{u"model"_s, QVariant::fromValue<QObject*>(&model)}},
             u"session-end-banner-resume"_s);
        QVERIFY(view.rootObject()->findChild<QQuickItem*>(u"session-end-resume"_s)->isVisible());
        QVERIFY(!view.rootObject()->findChild<QQuickItem*>(u"session-end-send-report"_s)->isVisible());
        model.resume();
        QCOMPARE(resumed, (QList<qint64>{4, 5, 6}));
        // With no crash time and the interrupted ids gone, the card has nothing left to show and
        // the banner hides without a call to dismiss().
        QVERIFY(!model.isVisible());
    }

    // The log chip loads the recent log once; the preview and the report
    // then carry it.
    void previewCarriesTheLogWhenChosen()
    {
        CrashSignalsState state;
        SessionEndCard card;
        card.shownAt = kNow - std::chrono::minutes(5);
        card.crashAt = heldReport().crashedAt;
        card.unsentReport = heldReport().toJson();
        state.card = card;
        auto controller = controllerWith(state);
        int loads = 0;
        SessionEndBannerModel::Actions actions;
        // Counts how often the log is asked for. The counter is declared before the model, so it
        // is still there for a load that the model has started.
        actions.recentLog = [&loads]() -> QCoro::Task<QString> {
            ++loads;
            co_return u"12:00 WARNING [Backend] retry"_s;
        };
        SessionEndBannerModel model(controller, [](const CrashSubmission& s) { return s.toJson(); }, actions);
        QVERIFY(!model.previewText().contains(u"retry"_s));
        model.setIncludeLog(true);
        // The first switch to on has to wait for the load. Switching off takes the text out of the
        // preview at once, and switching on again must use the text already loaded, so the count
        // stays at 1.
        QTRY_VERIFY(model.previewText().contains(u"12:00 WARNING [Backend] retry"_s));
        model.setIncludeLog(false);
        QVERIFY(!model.previewText().contains(u"retry"_s));
        model.setIncludeLog(true);
        QCOMPARE(loads, 1);
    }

    // The five fixed receipts, one to five days old, give three bullets and leave 5 - 3 = 2 for
    // the closing line. The first bullet is the most recent crash.
    void fixBlockListsThreeDatesAndTheRest()
    {
        CrashSignalsState state;
        for (int i = 0; i < 5; ++i)
            state.receipts << fixedReceipt(u"g"_s + QString::number(i), i + 1);
        // Differs from a fixed receipt only in its state. If it were counted, the closing line
        // would say 3 more.
        CrashReceipt open = fixedReceipt(u"x"_s, 1);
        open.state = u"open"_s;
        state.receipts << open;
        auto controller = controllerWith(state);
        UpdateFixBlockModel model(controller, u"2.4.0"_s, u"2.5.0"_s);
        QCOMPARE(model.bullets().size(), 3);
        QCOMPARE(model.bullets().first(), u"• Korvel closing unexpectedly on "_s + signalDate(kNow - std::chrono::hours(24)));
        QCOMPARE(model.more(), u"and 2 more"_s);
        QQuickView view;
        show(view, u"UpdateFixBlock.qml"_s, {{u"model"_s, QVariant::fromValue<QObject*>(&model)}, {u"emphasized"_s, true}},
             u"update-fix-block"_s);
        QVERIFY(view.rootObject()->isVisible());

        // Going from 2.5.0 to 2.5.0 passes no fix, so the block hides although the controller
        // still holds the same receipts.
        UpdateFixBlockModel none(controller, u"2.5.0"_s, u"2.5.0"_s);
        QVERIFY(!none.isVisible());
    }
};

KORVEL_TEST_CLASS(CrashSignalsViewsTest);
#include "tst_crash_signals_views.moc"
