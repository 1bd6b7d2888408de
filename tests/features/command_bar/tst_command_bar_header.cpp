/*
 * Drives a CommandBarHeaderModel against fakes for the clipboard radar, busy state, paste, focus,
 * pending history and browser fallback, and checks what it shows and signals. A test pushes a
 * change into a fake or calls the model as the QML would, then reads properties and signal spies.
 * Objects are rebuilt around every test, and time moves through the fixture's timers, so delays
 * are checked without waiting. Two tests build a header of their own on a counting intake to see
 * which texts are classified again. The last test loads the QML scene, sends real key events and
 * saves screenshots.
 */
#include "command_bar_fixture.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "features/command_bar/presentation/command_bar_header_model.h"
#include "features/command_bar/presentation/command_bar_view_values.h"
#include "features/command_bar/presentation/preset_chip_model.h"
#include "features/extraction/domain/history/pending_extraction_history_list.h"
#include "support/app_log_capture.h"
#include "support/test_registry.h"

#include <QQmlExtensionPlugin>
#include <QSignalSpy>

// Statically linked QML modules have to be imported by name, or the linker may drop them and the
// imports in kScene fail at run time.
Q_IMPORT_QML_PLUGIN(Korvel_CommandBarPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The four required properties must be supplied under these names when the view is made, otherwise
// the root object is not created. Animations are switched off on completion, before the theme is
// chosen, so that screenshots don't depend on timing. The header takes the page width less 24 px
// on both sides.
const QByteArray kScene = R"(
import QtQuick
import Korvel.Theme
import Korvel.CommandBar
Rectangle {
    id: page
    required property CommandBarHeaderModel header
    required property AutomationRowModel automation
    required property PresetChipModel chip
    required property bool dark
    color: Theme.roles.background
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
    Column {
        x: 24; y: 24; width: page.width - 48; spacing: 16
        CommandBarHeader { objectName: "header"; width: parent.width; model: page.header; automation: page.automation }
        PresetChip { model: page.chip; textScale: page.header.textScale }
    }
}
)";

// The fake intake's answers, with every text it was asked to classify.
// A pending history the test publishes a number of entries to.
class FakePending final : public PendingExtractionHistoryList {
public:
    // Entries are default-built, as the tests look at their number alone. The revision rises on
    // every call, so publishing the same count twice still yields a different state; the header
    // has to notice by itself that its count stayed the same.
    void publish(int count)
    {
        setState({QList<CacheEntry>(count), state().revision + 1});
    }
};

// Passes both calls on to a FakeIntake and so answers as it does, but keeps a record of the
// classified texts. Calls to parseUrls leave no trace in that record.
class CountingIntake final : public CommandBarIntake {
public:
    // Mutable because classify is const in the interface. Texts are kept in call order with
    // repeats, so count(text) tells how often one was classified.
    mutable QStringList asked;

    SmartInputType classify(const QString& text) const override
    {
        asked << text;
        return m_answers.classify(text);
    }
    BatchImportResult parseUrls(const QString& text) const override { return m_answers.parseUrls(text); }

private:
    FakeIntake m_answers;
};

// What changes between two readings of the header in
// derivedValuesFollowOnlyTheirInputs.
enum Step { RadarLoading, RadarLoaded, RadarText, CaretMove, BusyOn, BusyOff, BusyLabel };

} // namespace

// Qt Test calls init before and cleanup after every test function, and for data-driven ones around
// every row, so no fake carries state from one row to the next.
class CommandBarHeaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CommandBarFixture> m_fx;
    // Handed to the header as a bare pointer, unlike the shared fakes below: this class owns it
    // and must keep it alive longer than any header built on it.
    std::unique_ptr<FakeFieldServices> m_fields;
    // Assigning its loading member tells nobody. Tests follow the assignment with setText or
    // setPreview, which announce the new state even if the text is the same as before.
    std::shared_ptr<FakeFindings> m_radar;
    std::shared_ptr<FakeBusy> m_busy;
    std::shared_ptr<FakePaste> m_paste;
    std::shared_ptr<FakeFocus> m_focus;
    std::shared_ptr<FakePending> m_pending;
    std::shared_ptr<FakeBrowserFallback> m_fallback;
    std::unique_ptr<CommandBarHeaderModel> m_header;

    // Gives the field focus before the text, as when a user types. The dropdown tests start here,
    // since losing focus is one of the things that closes the suggestions.
    void typeText(const QString& text)
    {
        m_header->setFieldFocused(true);
        m_header->setUrlText(text);
    }

private Q_SLOTS:
    // The fakes come first because the header takes them in its constructor.
    void init()
    {
        m_fx = std::make_unique<CommandBarFixture>();
        m_fields = std::make_unique<FakeFieldServices>();
        m_radar = std::make_shared<FakeFindings>();
        m_busy = std::make_shared<FakeBusy>();
        m_paste = std::make_shared<FakePaste>();
        m_focus = std::make_shared<FakeFocus>();
        m_pending = std::make_shared<FakePending>();
        m_fallback = std::make_shared<FakeBrowserFallback>();
        // Shares the timers with m_fx, which is how advance() on them can run the header's delays.
        m_header = std::make_unique<CommandBarHeaderModel>(m_fx->intake, std::make_shared<FakeFieldText>(), m_radar,
                                                           m_busy, m_paste, m_focus, m_pending, m_fallback,
                                                           m_fields.get(), m_fx->timers, Brand::korvel);
        // 1100 lies above 1040, the width from which the layout rules use their wide minimum for
        // the main button.
        m_header->setBarWidth(1100);
    }
    void cleanup()
    {
        // The header goes first, while the field services it points to and the fakes it listens to
        // still exist. The fixture that owns the timers goes last.
        m_header.reset();
        m_fallback.reset();
        m_pending.reset();
        m_focus.reset();
        m_paste.reset();
        m_busy.reset();
        m_radar.reset();
        m_fields.reset();
        m_fx.reset();
    }

    void anyEditClearsTheFieldError()
    {
        // Set straight on the fake with no signal, so the next line also shows that urlError reads
        // the services at the time of the call.
        m_fields->error = QStringLiteral("Invalid link");
        QCOMPARE(m_header->urlError(), QStringLiteral("Invalid link"));
        m_header->setUrlText(QStringLiteral("h"));
        QCOMPARE(m_header->urlError(), QString());
        // setUrlText has already cleared the error, so the count is compared with its value at
        // this point. noteFieldEdit must ask for a clear although no error is left and the text
        // doesn't change.
        const int before = m_fields->errorClears;
        m_header->noteFieldEdit();
        QCOMPARE(m_fields->errorClears, before + 1);
    }

    // The history badge counts the pending history only once the home
    // screen's first frame has run, then follows each of its changes.
    void historyBadgeFollowsThePendingHistoryAfterTheFirstFrame()
    {
        // Published before showPendingHistory, so the two entries must stay hidden: count 0 and an
        // empty badge.
        m_pending->publish(2);
        QCOMPARE(m_header->pendingHistoryCount(), 0);
        QCOMPARE(m_header->historyBadge(), CommandBarRules::badgeText(0));
        QSignalSpy inputs(m_header.get(), &CommandBarHeaderModel::inputsChanged);
        m_header->showPendingHistory();
        QCOMPARE(m_header->pendingHistoryCount(), 2);
        QCOMPARE(m_header->historyBadge(), CommandBarRules::badgeText(2));
        // Count and badge move together under a single inputsChanged.
        QCOMPARE(inputs.size(), 1);
        m_pending->publish(5);
        QCOMPARE(m_header->pendingHistoryCount(), 5);
        m_pending->publish(5);
        // One signal from showing the history and one from the first publish(5) make 2. The second
        // publish(5) has a new revision but the same length, and adds none.
        QCOMPARE(inputs.size(), 2);
        m_pending->publish(0);
        QCOMPARE(m_header->pendingHistoryCount(), 0);
        QCOMPARE(m_header->historyBadge(), QString());
    }

    // The two answers read the field differently: the clear button looks at the raw text, where
    // three spaces count, while the main button looks at the trimmed text, finds nothing and turns
    // to the clipboard link.
    void spacesShowTheClearButtonButActOnTheClipboard()
    {
        m_radar->setText(QStringLiteral(" https://youtu.be/abc "));
        m_header->setUrlText(QStringLiteral("   "));
        QVERIFY(m_header->showsClearButton());
        QCOMPARE(m_header->ctaValueKey(), QStringLiteral("idle-paste-and-download"));
    }

    // The animation belongs to the change from false to true. Setting true again is silent, and
    // going back to false arms it for the next rise.
    void autoPastePlaysOncePerRise()
    {
        QSignalSpy play(m_header.get(), &CommandBarHeaderModel::autoPasteAnimationRequested);
        m_header->setAutoPasteActive(true);
        m_header->setAutoPasteActive(true);
        QCOMPARE(play.size(), 1);
        m_header->setAutoPasteActive(false);
        m_header->setAutoPasteActive(true);
        QCOMPARE(play.size(), 2);
    }

    // paste() passes the request on and returns. The active flag and the animation wait for
    // finish(), so a paste still under way plays nothing.
    void pasteGoesToTheIntakeAndPlaysOnceDone()
    {
        QSignalSpy play(m_header.get(), &CommandBarHeaderModel::autoPasteAnimationRequested);
        m_header->paste();
        QCOMPARE(m_paste->asked, 1);
        QCOMPARE(play.size(), 0);
        m_paste->finish();
        QVERIFY(m_header->autoPasteActive());
        QCOMPARE(play.size(), 1);
    }

    // The radar's findings reach the header when they change, and only then.
    void radarFindingsShowBesideTheirText()
    {
        QSignalSpy inputs(m_header.get(), &CommandBarHeaderModel::inputsChanged);
        // Silent by itself; the setText after it delivers loading state and text together, hence
        // one signal for two changes.
        m_radar->loading = true;
        m_radar->setText(QStringLiteral("https://youtu.be/abc"));
        QCOMPARE(inputs.size(), 1);
        // Differs by a trailing space only. The header compares trimmed text, so nothing is
        // announced, and clipboardText below still reads without the space.
        m_radar->setText(QStringLiteral("https://youtu.be/abc "));
        QCOMPARE(inputs.size(), 1);
        // The radar is loading, but the field is empty and so doesn't hold the radar's text. Once
        // both hold the same link the spinner shows.
        QVERIFY(!m_header->showsClipboardSpinner());
        m_header->setUrlText(QStringLiteral("https://youtu.be/abc"));
        QVERIFY(m_header->showsClipboardSpinner());
        QCOMPARE(m_header->clipboardText(), QStringLiteral("https://youtu.be/abc"));
    }

    // Rebuilds for the radar, the width or the busy state ask nothing new
    // about texts already classified.
    void eachTextIsClassifiedOnce()
    {
        // The shared m_header asks the fixture's intake. A separate header on a counting intake
        // keeps its questions out of this tally, though both listen to the same radar and busy
        // state.
        auto intake = std::make_shared<CountingIntake>();
        CommandBarHeaderModel header(intake, std::make_shared<FakeFieldText>(), m_radar, m_busy, m_paste, m_focus,
                                     m_pending, m_fallback, m_fields.get(), m_fx->timers, Brand::korvel);
        header.setFieldFocused(true);
        const QString clip = QStringLiteral("https://youtu.be/abc");
        m_radar->setText(clip);
        // Announces a loading change with the text unchanged. Together with the new width this
        // rebuilds the header twice, and the clip must still have been classified just once.
        m_radar->loading = true;
        m_radar->setText(clip);
        header.setBarWidth(900);
        QCOMPARE(intake->asked.count(clip), 1);
        const QString link = QStringLiteral("https://vimeo.com/1");
        header.setUrlText(link);
        // From here the radar's text and loading state change and busy goes on and off, while the
        // field keeps its link. The answer for the link has to survive all of that.
        m_radar->loading = false;
        m_radar->setText(QStringLiteral("https://youtu.be/xyz"));
        m_busy->set(true);
        m_busy->set(false);
        QCOMPARE(intake->asked.count(link), 1);
    }

    // One change to what the header is told: the rules run again only for a
    // text or a busy state they read, and every property then reads as on a
    // header built afresh from the same inputs.
    void derivedValuesFollowOnlyTheirInputs_data()
    {
        // The first four columns set up the header and the step, the rest hold what must be read
        // after it. "classified" lists the texts put to the intake during the step alone, so an
        // empty list means that earlier answers were reused.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("classified");
        QTest::addColumn<QString>("valueKey");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("card");
        const QString video = QStringLiteral("https://youtu.be/abc");
        const QString other = QStringLiteral("https://vimeo.com/1");
        const QString search = QStringLiteral("cat videos");
        const QString idle = QStringLiteral("idle-singleVideo");
        const QString download = QStringLiteral("download");
        const QString spinner = QStringLiteral("spinner");
        // Field and radar hold the same link, so the radar's loading state shows as a spinner. In
        // the next row the finished preview replaces that spinner with the card.
        QTest::newRow("radar loading, same text")
            << video << false << int(RadarLoading) << QString() << QStringList() << idle << download << true << false;
        QTest::newRow("radar loaded, same text")
            << video << false << int(RadarLoaded) << QString() << QStringList() << idle << download << false << true;
        // With a blank field the button works on the clipboard, so the new radar text has to be
        // classified. The next row makes the same change beside a filled field, where the text
        // isn't read and nothing is asked.
        QTest::newRow("new radar text, blank field")
            << QString() << false << int(RadarText) << search << QStringList{search}
            << QStringLiteral("idle-searchKeyword") << QStringLiteral("search") << false << false;
        QTest::newRow("new radar text, filled field")
            << other << false << int(RadarText) << search << QStringList() << idle << download << false << false;
        QTest::newRow("caret move") << other << false << int(CaretMove) << QString() << QStringList() << idle
                                    << download << false << false;
        // BusyOn passes no label, so the value key is built from the translated default text
        // rather than from the intake's own words.
        QTest::newRow("busy on") << other << false << int(BusyOn) << QString() << QStringList()
                                 << QStringLiteral("extract-Fetching the page…") << spinner << false << false;
        QTest::newRow("busy label while busy")
            << other << true << int(BusyLabel) << QStringLiteral("Resolving") << QStringList()
            << QStringLiteral("extract-Resolving") << spinner << false << false;
        QTest::newRow("busy off") << other << true << int(BusyOff) << QString() << QStringList() << idle << download
                                  << false << false;
        // A label without a busy state is not read by the button, which keeps its idle key and
        // icon.
        QTest::newRow("busy label while idle") << other << false << int(BusyLabel) << QStringLiteral("Resolving")
                                               << QStringList() << idle << download << false << false;
    }
    void derivedValuesFollowOnlyTheirInputs()
    {
        QFETCH(QString, field);
        QFETCH(bool, busy);
        QFETCH(int, step);
        QFETCH(QString, value);
        const QString video = QStringLiteral("https://youtu.be/abc");
        auto intake = std::make_shared<CountingIntake>();
        auto text = std::make_shared<FakeFieldText>();
        // Set before the header is built, so the constructor has to pick up the radar's present
        // state without a signal.
        m_radar->setText(video);
        CommandBarHeaderModel header(intake, text, m_radar, m_busy, m_paste, m_focus, m_pending, m_fallback,
                                     m_fields.get(), m_fx->timers, Brand::korvel);
        header.setBarWidth(1100);
        header.setUrlText(field);
        m_busy->set(busy);
        // This step is the change from loading to loaded, so loading is announced during the
        // setup; without it the row would have no spinner to take away.
        if (step == RadarLoaded) {
            m_radar->loading = true;
            m_radar->setText(video);
        }
        // Setup has classified texts and sent signals of its own. The record is emptied and the
        // spy made here, so that what follows belongs to the step.
        intake->asked.clear();
        QSignalSpy derived(&header, &CommandBarHeaderModel::derivedChanged);

        switch (Step(step)) {
        case RadarLoading:
            m_radar->loading = true;
            m_radar->setText(video);
            break;
        case RadarLoaded: {
            VideoPreview preview;
            // The same link as in the field, which is the condition for showing the card.
            preview.rawUrl = video;
            preview.platform = VideoPlatform::youtube;
            preview.title = QStringLiteral("A video");
            m_radar->loading = false;
            m_radar->setPreview(preview);
            break;
        }
        case RadarText:
            m_radar->setText(value);
            break;
        case CaretMove:
            // Reports an edit while the text stays as it is, like a moved caret.
            header.noteFieldEdit();
            break;
        case BusyOn:
            m_busy->set(true);
            break;
        case BusyOff:
            m_busy->set(false);
            break;
        case BusyLabel:
            // Repeats the row's busy value so that the label is all that changes.
            m_busy->set(busy, value);
            break;
        }

        // One announcement for every kind of step, even for rows whose visible values stay the
        // same.
        QCOMPARE(derived.size(), 1);
        QTEST(intake->asked, "classified");
        QTEST(header.ctaValueKey(), "valueKey");
        QTEST(header.ctaIcon(), "icon");
        QTEST(header.showsClipboardSpinner(), "spinner");
        QTEST(header.showsPreviewCard(), "card");
        // Builds a second header from the values read back from the first. Text, busy state and
        // label go into its fakes before construction, so it derives everything at once instead of
        // step by step.
        auto freshText = std::make_shared<FakeFieldText>();
        freshText->value = header.urlText();
        auto freshBusy = std::make_shared<FakeBusy>();
        freshBusy->value = header.isBusy();
        freshBusy->label = header.busyLabel();
        CommandBarHeaderModel fresh(m_fx->intake, freshText, m_radar, freshBusy, m_paste, m_focus, m_pending,
                                    m_fallback, m_fields.get(), m_fx->timers, Brand::korvel);
        fresh.setBarWidth(header.barWidth());
        const QMetaObject& meta = CommandBarHeaderModel::staticMetaObject;
        // Starts at propertyOffset to skip what QObject declares, such as objectName, and then
        // covers every property of the model, so one added later is checked without touching this
        // test. QVariant compares with the type's own equality, so a new property type needs an
        // operator== to pass here.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            QVERIFY2(property.read(&header) == property.read(&fresh), property.name());
        }
    }

    // The header follows the intake's busy state: on at a start, its label
    // beside it, and off at the end; a word from the state that changes
    // nothing (a row's progress sample) leaves every property and signal alone.
    void busyFollowsTheIntake()
    {
        m_header->setUrlText(QStringLiteral("https://vimeo.com/1"));
        QSignalSpy inputs(m_header.get(), &CommandBarHeaderModel::inputsChanged);
        QSignalSpy derived(m_header.get(), &CommandBarHeaderModel::derivedChanged);
        const QString label = QStringLiteral("Fetching video info…");
        m_busy->set(true, label);
        QVERIFY(m_header->isBusy());
        QCOMPARE(m_header->busyLabel(), label);
        // Busy flag and label both changed, and inputsChanged came twice. The end below clears
        // both and counts two again.
        QCOMPARE(inputs.size(), 2);
        QCOMPARE(m_header->ctaValueKey(), QStringLiteral("extract-") + label);

        // Both spies restart at zero, so that the repeated state must add nothing.
        inputs.clear();
        derived.clear();
        m_busy->set(true, label);
        QCOMPARE(inputs.size(), 0);
        QCOMPARE(derived.size(), 0);

        m_busy->set(false);
        QVERIFY(!m_header->isBusy());
        QCOMPARE(m_header->busyLabel(), QString());
        QCOMPARE(inputs.size(), 2);
        QCOMPARE(m_header->ctaValueKey(), QStringLiteral("idle-singleVideo"));
    }

    // Tokens are compared for being different, not for being larger: from 3 to 1 counts as new,
    // while the second 3 does not. That gives two requests for three calls.
    void attentionFollowsEveryNewToken()
    {
        QSignalSpy attention(m_header.get(), &CommandBarHeaderModel::inputAttentionRequested);
        m_header->setInputAttentionToken(3);
        m_header->setInputAttentionToken(3);
        m_header->setInputAttentionToken(1);
        QCOMPARE(attention.size(), 2);
    }

    // What a busy header drops, the log tells.
    void busyBlocksSubmitAndBatchButNotHistory()
    {
        // Must exist before the blocked actions run, as it gathers what they log.
        AppLogCapture log;
        QSignalSpy download(m_header.get(), &CommandBarHeaderModel::downloadRequested);
        QSignalSpy batch(m_header.get(), &CommandBarHeaderModel::batchRequested);
        QSignalSpy history(m_header.get(), &CommandBarHeaderModel::toggleHistoryRequested);
        m_header->setUrlText(QStringLiteral("https://vimeo.com/1"));
        m_busy->set(true);
        m_header->submitField();
        m_header->activateCta();
        m_header->openBatch();
        m_header->toggleHistory();
        QCOMPARE(download.size(), 0);
        QCOMPARE(batch.size(), 0);
        // The history button has no busy check, so its request passes while the other three
        // actions are dropped.
        QCOMPARE(history.size(), 1);
        const QString logged = log.text();
        for (const QString& action : {QStringLiteral("Enter in the URL field"), QStringLiteral("The download button"),
                                      QStringLiteral("The batch button")})
            QVERIFY2(logged.contains(QStringLiteral("[Intake] %1 dropped: the header is busy").arg(action)),
                     qPrintable(logged));
        m_busy->set(false);
        m_header->submitField();
        // One request, from the submit just made. The attempts during the busy time were dropped,
        // not queued.
        QCOMPARE(download.size(), 1);
    }

    void ctaRoutesByBrowserMode()
    {
        QSignalSpy download(m_header.get(), &CommandBarHeaderModel::downloadRequested);
        QSignalSpy browser(m_header.get(), &CommandBarHeaderModel::openInBrowserRequested);
        // Field and clipboard are both empty, and for Brand::korvel that makes the button open the
        // browser.
        m_header->activateCta();
        QCOMPARE(browser.size(), 1);
        m_header->setUrlText(QStringLiteral("https://vimeo.com/1"));
        m_header->activateCta();
        QCOMPARE(download.size(), 1);
        // The fallback port's URL turns the button to the browser while the field holds it.
        QSignalSpy inputs(m_header.get(), &CommandBarHeaderModel::inputsChanged);
        m_fallback->set(QStringLiteral("https://vimeo.com/1"));
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(m_header->browserFallbackUrl(), QStringLiteral("https://vimeo.com/1"));
        QCOMPARE(m_header->ctaIcon(), QStringLiteral("globe"));
        QCOMPARE(m_header->ctaLabel(), appText(QStringLiteral("home.cta.openInBrowser")));
        m_header->activateCta();
        QCOMPARE(browser.size(), 2);
        // With the fallback gone the same link downloads again, so the browser mode hangs on the
        // port's present value and leaves nothing behind in the header.
        m_fallback->set(std::nullopt);
        QCOMPARE(m_header->ctaIcon(), QStringLiteral("download"));
        m_header->activateCta();
        QCOMPARE(download.size(), 2);
    }

    void suggestionKeyWalk()
    {
        typeText(QStringLiteral("lofi music"));
        QVERIFY(m_header->suggestionsShown());
        // No recent search matches and no online answer has come, so the dropdown is open with a
        // loading line and no rows.
        QCOMPARE(m_header->suggestionRows().size(), 0);
        QVERIFY(m_header->suggestionsLoading());
        // Only the loading line: keys go to the field.
        QVERIFY(!m_header->handleSuggestionKey(Qt::Key_Escape));
        m_fields->arrive({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Rows exist but none is highlighted. The key is refused, which leaves Enter to the field
        // for submitting the typed text.
        QVERIFY(!m_header->handleSuggestionKey(Qt::Key_Return));
        QList<int> seen;
        // Four presses on three rows: from no highlight to 0, then 1, 2 and round to 0.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(m_header->handleSuggestionKey(Qt::Key_Down));
            seen << m_header->highlightedSuggestion();
        }
        QCOMPARE(seen, (QList<int>{0, 1, 2, 0}));
        QVERIFY(m_header->handleSuggestionKey(Qt::Key_Escape));
        QVERIFY(!m_header->suggestionsShown());
        // Escape holds for the text it closed. A different text opens the dropdown again, with the
        // highlight back at -1.
        m_header->setUrlText(QStringLiteral("lofi musi"));
        QVERIFY(m_header->suggestionsShown());
        QCOMPARE(m_header->highlightedSuggestion(), -1);
        m_fields->arrive({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Up from no highlight enters at the bottom, so three rows give index 2.
        QVERIFY(m_header->handleSuggestionKey(Qt::Key_Up));
        QCOMPARE(m_header->highlightedSuggestion(), 2);

        QSignalSpy download(m_header.get(), &CommandBarHeaderModel::downloadRequested);
        // Return on a highlighted row does three things at once: puts "c" in the field, requests
        // the download and closes the dropdown.
        QVERIFY(m_header->handleSuggestionKey(Qt::Key_Return));
        QCOMPARE(m_header->urlText(), QStringLiteral("c"));
        QCOMPARE(download.size(), 1);
        QVERIFY(!m_header->suggestionsShown());
    }

    void recentSearchesUntilOnlineOnesArrive()
    {
        // Matching ignores case, so "Lofi beats" and "lofi rain" stay for "lofi" and "jazz" falls
        // out.
        m_fields->recent = {QStringLiteral("Lofi beats"), QStringLiteral("jazz"), QStringLiteral("lofi rain")};
        typeText(QStringLiteral("lofi"));
        QCOMPARE(m_header->suggestionRows().size(), 2);
        QVERIFY(m_header->suggestionRows().first().recent);
        m_header->handleSuggestionKey(Qt::Key_Up);
        QCOMPARE(m_header->highlightedSuggestion(), 1);
        // Online answers replace the recent rows. With one row left, the highlight at 1 would
        // point past the end, so it must come back to 0.
        m_fields->arrive({QStringLiteral("lofi hip hop")});
        QCOMPARE(m_header->suggestionRows().size(), 1);
        QCOMPARE(m_header->highlightedSuggestion(), 0);
        // A URL closes the dropdown and clears the suggestions.
        m_header->setUrlText(QStringLiteral("https://youtu.be/x"));
        QVERIFY(!m_header->suggestionsShown());
        QVERIFY(m_fields->online.isEmpty());
    }

    // The intake hears of every change of the field's focus, once.
    void focusChangesReachTheIntake()
    {
        m_header->setFieldFocused(true);
        m_header->setFieldFocused(true);
        m_header->setFieldFocused(false);
        // The second true is no change, so three calls lead to two messages.
        QCOMPARE(m_focus->told, (QList<bool>{true, false}));
    }

    void focusLossClosesOnlyAfterTheDelay()
    {
        typeText(QStringLiteral("news today"));
        m_fields->arrive({QStringLiteral("news today live")});
        m_header->setFieldFocused(false);
        // One millisecond short of the 180 ms delay. The fake timers move at once, with no real
        // waiting.
        m_fx->timers->advance(179ms);
        QVERIFY(m_header->suggestionsShown());
        // A click on a row lands inside the delay and still selects it.
        QSignalSpy download(m_header.get(), &CommandBarHeaderModel::downloadRequested);
        m_header->selectSuggestion(QStringLiteral("news today live"));
        QCOMPARE(download.size(), 1);

        // Focuses the field again and opens the dropdown for a new text, so the second half
        // measures a full delay from its own loss of focus.
        typeText(QStringLiteral("weather"));
        m_header->setFieldFocused(false);
        m_fx->timers->advance(180ms);
        QVERIFY(!m_header->suggestionsShown());
    }

    void busyClosesTheDropdownAndSelectionWaits()
    {
        typeText(QStringLiteral("cats"));
        QVERIFY(m_header->suggestionsShown());
        m_busy->set(true);
        QVERIFY(!m_header->suggestionsShown());
        // A selection while busy is ignored, so the field keeps what was typed.
        m_header->selectSuggestion(QStringLiteral("dogs"));
        QCOMPARE(m_header->urlText(), QStringLiteral("cats"));
    }

    void previewCardReplacesTheFieldForItsUrl()
    {
        VideoPreview preview;
        // Padded on purpose: the card has to match the field's link after trimming.
        preview.rawUrl = QStringLiteral(" https://www.youtube.com/watch?v=abc ");
        preview.platform = VideoPlatform::youtube;
        preview.title = QStringLiteral("  ");
        preview.itemId = QStringLiteral("abc");
        m_radar->setPreview(preview);
        m_header->setUrlText(QStringLiteral("https://vimeo.com/1"));
        QVERIFY(!m_header->showsPreviewCard());
        m_header->setUrlText(QStringLiteral("https://www.youtube.com/watch?v=abc"));
        QVERIFY(m_header->showsPreviewCard());
        const CommandBarPreviewCard card = m_header->previewCard();
        QVERIFY(card.shown);
        QCOMPARE(card.platform, QStringLiteral("youtube"));
        // The blank title is trimmed away, so the name stops right after its separator. With the
        // spaces kept it would not end in ": ".
        QVERIFY(card.accessibleName.endsWith(QStringLiteral(": ")));
        QVERIFY(card.siteLine.endsWith(QStringLiteral("youtube.com/watch?v=abc")));
        // The preview brings no thumbnail of its own, so the address is put together from itemId
        // "abc".
        QCOMPARE(card.fallbackThumbnail, QStringLiteral("https://i.ytimg.com/vi/abc/hqdefault.jpg"));
    }

    void clearingEmptiesAndRefocuses()
    {
        QSignalSpy dismiss(m_header.get(), &CommandBarHeaderModel::dismissClipboardPreviewRequested);
        QSignalSpy focus(m_header.get(), &CommandBarHeaderModel::focusFieldRequested);
        typeText(QStringLiteral("some words"));
        m_header->clearInput();
        QCOMPARE(m_header->urlText(), QString());
        // The dismissal is requested on every clear, here even with no clipboard preview on show.
        QCOMPARE(dismiss.size(), 1);
        QCOMPARE(focus.size(), 1);
        QVERIFY(focus.first().first().toBool());
        QVERIFY(!m_header->suggestionsShown());
    }

    void screenshotsAndKeyboardWalk_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("scale");
        // The row name ends up in the screenshot names, for example "header-idle-light", so rows
        // need distinct names. 1.5 is the scale where the rules begin to count text as large.
        QTest::newRow("light") << false << 1.0;
        QTest::newRow("dark") << true << 1.0;
        QTest::newRow("light-scale150") << false << 1.5;
    }
    void screenshotsAndKeyboardWalk()
    {
        QFETCH(bool, dark);
        QFETCH(double, scale);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        m_header->setTextScale(scale);
        m_pending->publish(3);
        m_header->showPendingHistory();
        // These models are locals declared before the view, so the view, which binds to them, is
        // destroyed first.
        AutomationRowModel automation(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::korvel);
        PresetChipModel chip(m_fx->edits);
        // The keys repeat the required properties of kScene.
        auto view = makeView(kScene,
                             {{QStringLiteral("header"), QVariant::fromValue<QObject*>(m_header.get())},
                              {QStringLiteral("automation"), QVariant::fromValue<QObject*>(&automation)},
                              {QStringLiteral("chip"), QVariant::fromValue<QObject*>(&chip)},
                              {QStringLiteral("dark"), dark}},
                             QSize(1180, 560));
        QVERIFY(view);
        auto* ctaLabel = findNamed<QQuickItem>(*view, QStringLiteral("home-download-primary-label"));
        QVERIFY(ctaLabel);
        // A new label fades in; the shots wait until it stands.
        const auto settledShot = [&](const QString& name) {
            QTRY_COMPARE(ctaLabel->opacity(), 1.0);
            QVERIFY(saveShot(*view, name + tag));
        };
        settledShot(QStringLiteral("header-idle-"));

        // Tab reaches the paste pill; Enter pastes.
        const int pastesBefore = m_paste->asked;
        auto* field = findNamed<QQuickItem>(*view, QStringLiteral("home-url-field"));
        QVERIFY(field);
        field->forceActiveFocus();
        // Focus travels from the QML item to the model, so it is polled rather than read once.
        QTRY_VERIFY(m_header->fieldFocused());
        QTest::keyClick(view.get(), Qt::Key_Tab);
        auto* pill = findNamed<QQuickItem>(*view, QStringLiteral("home-paste-pill"));
        QTRY_VERIFY(pill->hasActiveFocus());
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(m_paste->asked, pastesBefore + 1);

        // A pasted URL: the clear button, the badge, the start label; Enter submits.
        QSignalSpy download(m_header.get(), &CommandBarHeaderModel::downloadRequested);
        m_header->setUrlText(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
        // The paste above was asked for but never finished in the fake, so the active state is set
        // by hand.
        m_header->setAutoPasteActive(true);
        field->forceActiveFocus();
        QTRY_VERIFY(findNamed<QQuickItem>(*view, QStringLiteral("home-url-clear"))->isVisible());
        settledShot(QStringLiteral("header-pasted-"));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(download.size(), 1);

        m_busy->set(true, QStringLiteral("Fetching video info…"));
        settledShot(QStringLiteral("header-busy-"));
        // The state after a started download: idle, an empty field and a link on the clipboard.
        m_busy->set(false);
        m_header->setUrlText(QString());
        m_radar->setText(QStringLiteral("https://youtu.be/abc"));
        settledShot(QStringLiteral("header-after-start-"));

        typeText(QStringLiteral("lofi"));
        // typeText sets the focus flag in the model but moves no QML focus. The item needs it as
        // well for the Down key to reach the field.
        field->forceActiveFocus();
        m_fields->arrive({QStringLiteral("lofi hip hop radio"), QStringLiteral("lofi girl"), QStringLiteral("lofi rain")});
        QTest::keyClick(view.get(), Qt::Key_Down);
        QCOMPARE(m_header->highlightedSuggestion(), 0);
        QTRY_VERIFY(findAnywhere(*view, QStringLiteral("home-search-suggestions-surface"))->property("visible").toBool());
        QVERIFY(saveShot(*view, QStringLiteral("header-suggestions-") + tag));

        // Below 760 the bar stacks whatever its labels measure. Both 700 and the row the smaller
        // view leaves, 720 - 48 = 672, are under it.
        m_header->setBarWidth(700);
        view->resize(720, 620);
        QTRY_VERIFY(m_header->stacked());
        QVERIFY(saveShot(*view, QStringLiteral("header-stacked-") + tag));
    }
};

// A Q_OBJECT class defined in a .cpp needs its generated .moc included after it, or its
// meta-object code is missing at link time.
KORVEL_TEST_CLASS(CommandBarHeaderTest);
#include "tst_command_bar_header.moc"
