/*
 * Drives the command bar's dialogs, pickers, save-folder edits and header models, mostly inside
 * real Qt Quick views. A dialog test starts a call that returns a task, finds the opened dialog by
 * object name, acts on it by click, key or model, and only then waits for the task's answer.
 * Waiting sooner would stall, because nothing would have closed the dialog yet. The tests share
 * state through the fixture, which supplies settings, presets, timers and the folder chooser's
 * answers, and those answers are set before the edit that uses them starts.
 */
#include "command_bar_fixture.h"
#include "core/providers/provider_invalidator.h"
#include "features/command_bar/domain/preset_option_rules.h"
#include "features/command_bar/presentation/advanced_defaults_model.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "features/command_bar/presentation/batch_import_dialog_model.h"
#include "features/command_bar/presentation/confirm_choice_dialogs.h"
#include "features/command_bar/presentation/language_picker_model.h"
#include "features/command_bar/presentation/library_root_prompter.h"
#include "features/command_bar/presentation/line_number_gutter.h"
#include "features/command_bar/presentation/option_picker_model.h"
#include "features/command_bar/presentation/preset_chip_model.h"
#include "features/command_bar/presentation/rename_pattern_dialog.h"
#include "features/settings/domain/settings_catalog.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Callers check the result for null before using it. The size matters to some tests: a narrower
// window selects another dialog layout or makes a long line wrap.
std::unique_ptr<QQuickView> host(bool dark = false, QSize size = QSize(1200, 860))
{
    return makeView(kThemedHostScene, {{QStringLiteral("dark"), dark}}, size);
}

// A folder check whose answer a test can change between probes. It also counts the probes, so a
// test can prove that no check took place.
class SwitchableExists {
public:
    QSet<QString> present;
    int asked = 0;
    // The returned function holds a pointer to this object, so the object has to outlive whatever
    // keeps the function. Declare it before the model that receives it.
    FolderExists probe()
    {
        // The path is taken by value so that the coroutine owns its copy. Nothing is awaited
        // inside, so the count and the lookup are done by the time the call returns.
        return [this](QString path) -> QCoro::Task<bool> {
            ++asked;
            co_return present.contains(path);
        };
    }
};

// Wraps a known value in a task that is already finished when it is returned, for callbacks that
// must hand back a task.
QCoro::Task<std::optional<QString>> answer(std::optional<QString> folder)
{
    co_return folder;
}

// The folder dialog of a test that never chooses a folder.
AdvancedDefaultsModel::FolderPick noFolder()
{
    // The suggested folder is ignored and the answer is empty, as if the user had dismissed the
    // folder dialog.
    return [](std::optional<QString>) { return answer(std::nullopt); };
}

} // namespace

// Qt Test runs init, the test and cleanup again for each data row, so settings or presets changed
// by one row are not seen by the next.
class CommandBarDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CommandBarFixture> m_fx;

    // Looks up the controller on each call, so after an import it reads the rebuilt one. It
    // returns a reference into live state: take a copy, as the cancel test does with its opening
    // configuration, when a value must survive a later update.
    const FormatPresetExtended& current() const { return m_fx->presets()->state().currentConfig; }

    // What a settings import does: a backup's one preset stored and made
    // active, the working copy gone, the presets read again as one change.
    void importAPreset()
    {
        // A failing QVERIFY in this helper returns from the helper only; the calling test carries
        // on and fails at its own later checks.
        PreferenceStore& store = m_fx->data.store();
        QVERIFY(waitTask(store.setString(
            Settings::formatPresets,
            QStringLiteral(R"([{"id":"clips","name":"Clips","containerFormat":"mkv","maxResolution":720,)"
                           R"("saveLocation":"/media/Clips","schemaVersion":4}])"))));
        // The id has to match the one in the JSON above, or the active preset would point at
        // nothing in the stored list.
        QVERIFY(waitTask(store.setString(Settings::activePresetId, QStringLiteral("clips"))));
        QVERIFY(waitTask(store.remove(Settings::currentConfig)));
        // Comes after the three writes, so the rebuilt controller reads the finished set and never
        // a mix of old and new keys.
        rereadImportedPresets(ProviderInvalidator(*m_fx->container));
    }

private Q_SLOTS:
    void init() { m_fx = std::make_unique<CommandBarFixture>(); }
    // Views and models are locals of the tests, so they are already destroyed when the fixture
    // goes.
    void cleanup() { m_fx.reset(); }

    // The confirm button and Ctrl+Enter in the editor both return the URLs.
    void batchDialogParsesAndReturnsTheUrls_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("confirm button") << false;
        QTest::newRow("ctrl+enter") << true;
    }
    void batchDialogParsesAndReturnsTheUrls()
    {
        QFETCH(bool, byKeyboard);
        auto view = host();
        QVERIFY(view);
        QStringList drafts;
        // Four lines: two distinct URLs, a repeat of the first, and plain words. The status
        // therefore reads 2 valid and 1 invalid, while the repeat is counted only on the
        // duplicates line.
        const QString text = QStringLiteral("https://a.example/1\nhttps://b.example/2\nhttps://a.example/1\nsome words");
        auto shown = BatchImportDialogModel::show(view->rootObject(), m_fx->intake, m_fx->settings, text,
                                                  [&drafts](const QString& t) { drafts << t; });
        QObject* dialog = openedDialog(*view, QStringLiteral("batch-url-import-dialog"));
        QVERIFY(dialog);
        // The cast gives null if the property holds another type, hence the check before the model
        // is used.
        auto* model = dialog->property("model").value<BatchImportDialogModel*>();
        QVERIFY(model);
        QCOMPARE(model->statusTone(), QStringLiteral("warning"));
        QVERIFY(model->statusLine().contains(QStringLiteral("2 valid, 1 invalid")));
        QVERIFY(model->duplicatesLine().startsWith(QStringLiteral("1 ")));
        if (byKeyboard) {
            // Key events go to the focused item, so the shortcut is sent only once the editor has
            // taken focus.
            QTRY_VERIFY(findAnywhere(*view, QStringLiteral("batch-url-import-field"))->property("activeFocus").toBool());
            QTest::keyClick(view.get(), Qt::Key_Return, Qt::ControlModifier);
        } else {
            QVERIFY(saveShot(*view, QStringLiteral("batch-dialog-light")));
            click(findAnywhere(*view, QStringLiteral("batch-url-import-confirm")));
        }
        const auto urls = waitTask(std::move(shown));
        // The answer keeps the order of first appearance, without the repeat and without the line
        // that is no URL.
        QCOMPARE(urls, std::optional<QStringList>({QStringLiteral("https://a.example/1"), QStringLiteral("https://b.example/2")}));
    }

    void batchDialogWithoutUrlsIgnoresCtrlEnterAndLowersTen()
    {
        // Stored before the dialog opens, because opening is what lowers the value. The test
        // expects 10 to become 9 both in the dialog and in the settings.
        waitTask(m_fx->settings->set(Settings::maxConcurrentDownloads, 10));
        auto view = host(true);
        QVERIFY(view);
        auto shown = BatchImportDialogModel::show(view->rootObject(), m_fx->intake, m_fx->settings, QString(), {});
        QObject* dialog = openedDialog(*view, QStringLiteral("batch-url-import-dialog"));
        QVERIFY(dialog);
        auto* model = dialog->property("model").value<BatchImportDialogModel*>();
        QCOMPARE(model->concurrency(), 9);
        // The model shows 9 at once, but the write to the settings finishes later, so this one is
        // polled.
        QTRY_COMPARE(m_fx->settings->state().maxConcurrentDownloads, 9);
        QVERIFY(!model->hasResult());
        QVERIFY(!findAnywhere(*view, QStringLiteral("batch-url-import-confirm"))->property("enabled").toBool());
        QCOMPARE(model->confirmLabel(), QStringLiteral("Download all"));
        QTest::keyClick(view.get(), Qt::Key_Return, Qt::ControlModifier);
        // With nothing to return, the shortcut must leave the dialog open, which shows as a task
        // that is still unfinished.
        QVERIFY(!shown.isReady());
        QVERIFY(saveShot(*view, QStringLiteral("batch-dialog-empty-dark")));
        // A change made in the dialog reaches the settings while it is still open, without any
        // confirmation. Leaving by Escape afterwards still answers nothing.
        model->setConcurrency(6);
        QTRY_COMPARE(m_fx->settings->state().maxConcurrentDownloads, 6);
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(shown)), std::nullopt);
    }

    void gutterNumbersEveryLineOnceAndFollowsScrolling()
    {
        // Narrow enough that the 220-character last line has to wrap inside the editor.
        auto view = host(false, QSize(900, 860));
        QVERIFY(view);
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("https://example.com/%1\n").arg(i);
        // Forty lines that end in a newline plus this one without make 41, so no empty line
        // follows to be numbered.
        text += QStringLiteral("https://example.com/") + QString(200, QLatin1Char('x'));
        auto shown = BatchImportDialogModel::show(view->rootObject(), m_fx->intake, m_fx->settings, text, {});
        QObject* dialog = openedDialog(*view, QStringLiteral("batch-url-import-dialog"));
        QVERIFY(dialog);
        auto* gutter = findAnywhere(*view, QStringLiteral("batch-url-editor"))->findChild<LineNumberGutter*>();
        QVERIFY(gutter);
        QCOMPARE(gutter->lineCount(), 41);
        // Line numbers given to lineRect start at 1, so 41 is the long last line.
        const QRectF first = gutter->lineRect(1);
        const QRectF wrapped = gutter->lineRect(41);
        // One row would give a ratio of about 1 and two rows about 2, so 1.5 separates them
        // without depending on exact font metrics.
        QVERIFY2(wrapped.height() > first.height() * 1.5, "a wrapped line spans its rows in one box");
        QTRY_VERIFY(gutter->contentY() > 0); // the caret at the end scrolled the field
        QVERIFY(saveShot(*view, QStringLiteral("batch-dialog-scrolled")));
        // The dialog is closed and its task finished before the view is destroyed at the end of
        // the test.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        waitTask(std::move(shown));
    }

    void advancedDefaultsCancelPutsTheOpeningConfigurationBack()
    {
        auto view = host();
        QVERIFY(view);
        // This has to be a copy: the dialog edits the application's configuration directly, and a
        // reference would change along with it.
        const FormatPresetExtended opening = current();
        // Passing true with no starting configuration makes the dialog work on the active one, so
        // edits show in current() before it closes. The copy test passes false and a configuration
        // of its own.
        auto shown = AdvancedDefaultsModel::show(view->rootObject(), m_fx->presets(), m_fx->settings, true,
                                                 noFolder(), std::nullopt);
        QObject* dialog = openedDialog(*view, QStringLiteral("advanced-download-defaults-dialog"));
        QVERIFY(dialog);
        auto* model = dialog->property("model").value<AdvancedDefaultsModel*>();
        model->setFormat(QStringLiteral("mov"));
        QTRY_COMPARE(current().containerFormat, QStringLiteral("mov"));
        QVERIFY(saveShot(*view, QStringLiteral("advanced-wide-mov")));
        // Choosing mov alone accounts for the single alert. The model has it immediately, whereas
        // the matching item in the view is polled for.
        QCOMPARE(model->alerts().size(), 1);
        QTRY_VERIFY(findAnywhere(*view, QStringLiteral("advanced-defaults-conversion-alert")));
        model->setMediaType(true);
        QTRY_VERIFY(current().audioOnly);
        // Switching to audio rebuilds the form: the video codec disappears, the audio codec stays
        // but is locked, and subtitles are turned off.
        QVERIFY(!model->form().videoCodec.visible);
        QVERIFY(!model->form().audioCodec.enabled);
        QVERIFY(!model->form().subtitlesEnabled.value);
        click(findAnywhere(*view, QStringLiteral("advanced-defaults-cancel")));
        QCOMPARE(waitTask(std::move(shown)), std::nullopt);
        // Since the edits were already applied, cancelling has to write the opening values back,
        // and that arrives a little after the dialog's empty answer.
        QTRY_COMPARE(current().containerFormat, opening.containerFormat);
        QCOMPARE(current().audioOnly, false);
        // Restoring also goes through the store, so the test waits for a stored configuration to
        // exist and then checks that the abandoned format is not in it. The quotes in the search
        // match mov as a whole JSON value.
        QTRY_VERIFY(m_fx->storedConfigJson().has_value());
        QVERIFY(!m_fx->storedConfigJson()->contains(QStringLiteral("\"mov\"")));
    }

    void advancedDefaultsOnACopyReturnsItOnDone()
    {
        // At 720 wide the dialog uses its narrow scrolling layout, which is checked below by
        // object name.
        auto view = host(true, QSize(720, 900));
        QVERIFY(view);
        FormatPresetExtended start;
        start.id = QStringLiteral("batch");
        start.maxResolution = 900;
        const AdvancedDefaultsModel::FolderPick pick = [](std::optional<QString>) {
            return answer(std::optional<QString>(QStringLiteral("/picked")));
        };
        auto shown = AdvancedDefaultsModel::show(view->rootObject(), m_fx->presets(), m_fx->settings, false, pick, start);
        QObject* dialog = openedDialog(*view, QStringLiteral("advanced-download-defaults-dialog"));
        QVERIFY(dialog);
        QVERIFY(findAnywhere(*view, QStringLiteral("advanced-defaults-narrow-scroll")));
        auto* model = dialog->property("model").value<AdvancedDefaultsModel*>();
        const QList<OptionChoice> qualities = model->form().quality.options;
        // The height from the starting configuration has to be among the choices, or the form
        // could not show what is currently set.
        QCOMPARE(qualities.at(5).value, QStringLiteral("900"));
        QVERIFY(findAnywhere(*view, QStringLiteral("advanced-defaults-audio-conversion-alert")) == nullptr);
        QVERIFY(saveShot(*view, QStringLiteral("advanced-narrow-dark")));
        model->applyLanguage(QStringLiteral("audio"), QStringLiteral("ja"));
        // The value "choose" is no folder but a request to run the pick callback. Its answer
        // reaches the model later, so the test waits for it before pressing Done; otherwise the
        // result could lack the folder.
        model->setLocation(QStringLiteral("choose"));
        QTRY_COMPARE(model->current().saveLocation, std::optional<QString>(QStringLiteral("/picked")));
        click(findAnywhere(*view, QStringLiteral("advanced-defaults-done")));
        const auto result = waitTask(std::move(shown));
        QVERIFY(result);
        QCOMPARE(result->saveLocation, std::optional<QString>(QStringLiteral("/picked")));
        QCOMPARE(result->maxResolution, 900);
        QCOMPARE(result->preferredAudioLanguage, QStringLiteral("ja"));
        // The test sets only the language code. The policy has to come out as
        // preferred-if-available, so that the code is a wish and not a requirement.
        QVERIFY(result->audioLanguagePolicy == LanguagePreferencePolicy::preferredIfAvailable);
        // The application's configuration and the store were left alone.
        QVERIFY(!m_fx->storedConfigJson().has_value());
    }

    void languagePickerSearchesAndPicks()
    {
        auto view = host();
        QVERIFY(view);
        // The catalogue and the list are declared before the task, so they are still alive while
        // the picker uses them.
        LocaleNameCatalogue catalogue;
        LanguageList list(catalogue, appTranslate());
        // English names are prepared first because the search below relies on them: "germ" has to
        // match German.
        list.ensure(QStringLiteral("en"));
        auto picked = LanguagePickerModel::pick(view->rootObject(), QStringLiteral("Subtitle language"), &list,
                                                QStringLiteral("pt"), QStringLiteral("Source default"));
        QObject* dialog = openedDialog(*view, QStringLiteral("language-search-dialog"));
        QVERIFY(dialog);
        QVERIFY(saveShot(*view, QStringLiteral("language-picker")));
        auto* model = dialog->property("model").value<LanguagePickerModel*>();
        // The language passed in as current is listed first, ahead of the others, while the query
        // is empty.
        QCOMPARE(model->filteredCodes().first(), QStringLiteral("pt"));
        // The keys are sent to the window without clicking anything, which also proves that the
        // search field has focus when the dialog opens.
        for (const char key : {'g', 'e', 'r', 'm'})
            QTest::keyClick(view.get(), key);
        QTRY_COMPARE(model->query(), QStringLiteral("germ"));
        QCOMPARE(model->filteredCodes(), QStringList{QStringLiteral("de")});
        // Only one match is left, so Return takes it without a row having been selected.
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(waitTask(std::move(picked)), std::optional<QString>(QStringLiteral("de")));
    }

    void pickersReturnTheTappedValue()
    {
        auto view = host(false, QSize(1000, 800));
        QVERIFY(view);
        FormatPresetExtended c;
        c.maxResolution = 900;
        auto quality = OptionPickerModel::pick(view->rootObject(), QStringLiteral("Quality"),
                                               PresetOptionRules::qualityPickerOptions(c, appTranslate()), 900, true);
        // The quality pick passes true as its last argument and opens under this name; the format
        // pick below passes false and opens under preset-option-picker.
        QVERIFY(openedDialog(*view, QStringLiteral("preset-quality-picker")));
        QVERIFY(saveShot(*view, QStringLiteral("picker-quality")));
        click(findAnywhere(*view, QStringLiteral("preset-quality-picker-close")));
        // Closing answers nothing, even though 900 was passed in as the current value. Waiting
        // here also ends the first picker before the second one opens in the same view.
        QCOMPARE(waitTask(std::move(quality)), std::nullopt);

        // The options are built from the configuration, so avi is set on it before the list is
        // made.
        c.containerFormat = QStringLiteral("avi");
        auto format = OptionPickerModel::pick(view->rootObject(), QStringLiteral("Format"),
                                              PresetOptionRules::formatPickerOptions(c, appTranslate()),
                                              QStringLiteral("avi"), false);
        QObject* dialog = openedDialog(*view, QStringLiteral("preset-option-picker"));
        QVERIFY(dialog);
        QVERIFY(saveShot(*view, QStringLiteral("picker-format")));
        // The argument of choose is a position in the option list, not a value. Position 1 is mp4
        // here, so a reordered list breaks this check.
        dialog->property("model").value<OptionPickerModel*>()->choose(1);
        QCOMPARE(waitTask(std::move(format)), std::optional<QVariant>(QStringLiteral("mp4")));
    }

    void missingFolderDialogAnswers()
    {
        auto view = host();
        QVERIFY(view);
        auto asked = showMissingSaveFolderDialog(view->rootObject(), QStringLiteral("/home/me/Videos/Old clips"));
        QVERIFY(openedDialog(*view, QStringLiteral("missing-save-folder-dialog")));
        QVERIFY(saveShot(*view, QStringLiteral("missing-folder-dialog")));
        click(findAnywhere(*view, QStringLiteral("missing-save-folder-recreate")));
        QCOMPARE(waitTask(std::move(asked)), std::optional(MissingSaveFolderChoice::recreate));

        // Asked only after the first answer has arrived, since both dialogs carry the same object
        // name and a lookup could otherwise find the old one.
        auto dismissed = showMissingSaveFolderDialog(view->rootObject(), QStringLiteral("/x"));
        QVERIFY(openedDialog(*view, QStringLiteral("missing-save-folder-dialog")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        // Escape yields an empty optional, so callers can tell a dismissal from any of the real
        // choices.
        QCOMPARE(waitTask(std::move(dismissed)), std::nullopt);
    }

    void libraryRootQuestionsAnswerThroughTheirButtons_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // The confirmation shows the folder and answers change or confirm, the
    // change question answers move or start empty, the post-download
    // question answers use the library; cancel and Escape answer nothing.
    void libraryRootQuestionsAnswerThroughTheirButtons()
    {
        QFETCH(bool, dark);
        auto view = host(dark);
        QVERIFY(view);
        // The prompter gets the root through a function, and the guarded pointer turns null if the
        // view's root is destroyed, so no dangling pointer is handed out.
        const QPointer<QObject> root(view->rootObject());
        QmlLibraryRootPrompter prompter({[root] { return root; }, nullptr, {}});
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const auto shoot = [&view, &theme](const char* name) {
            return saveWindowShot(*view, QStringLiteral("/tmp/intake26-%1-%2.png").arg(QLatin1String(name), theme));
        };

        auto confirming = prompter.askConfirmRoot(QStringLiteral("/home/me/Videos/Media library"));
        QObject* confirm = openedDialog(*view, QStringLiteral("library-root-confirm-dialog"));
        QVERIFY(confirm);
        QVERIFY(findAnywhere(*view, QStringLiteral("library-root-confirm-dialog-path"))->property("visible").toBool());
        QVERIFY(shoot("library-root-confirm"));
        click(findAnywhere(*view, QStringLiteral("library-root-confirm-dialog-secondary")));
        QCOMPARE(waitTask(std::move(confirming)), std::optional(LibraryRootAction::change));
        // Asked again because a dialog gives one answer and closes: the first round covers the
        // secondary button, this one the primary.
        auto confirmingAgain = prompter.askConfirmRoot(QStringLiteral("/home/me/Library"));
        QVERIFY(openedDialog(*view, QStringLiteral("library-root-confirm-dialog")));
        click(findAnywhere(*view, QStringLiteral("library-root-confirm-dialog-primary")));
        QCOMPARE(waitTask(std::move(confirmingAgain)), std::optional(LibraryRootAction::confirm));

        auto changing = prompter.askChangeMode();
        QVERIFY(openedDialog(*view, QStringLiteral("library-root-change-dialog")));
        QVERIFY(shoot("library-root-change"));
        click(findAnywhere(*view, QStringLiteral("library-root-change-dialog-primary")));
        QCOMPARE(waitTask(std::move(changing)), std::optional(LibraryRootChangeMode::copy));
        auto escaping = prompter.askChangeMode();
        QVERIFY(openedDialog(*view, QStringLiteral("library-root-change-dialog")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(waitTask(std::move(escaping)), std::nullopt);

        auto keeping = prompter.askUseLibraryAfterDownload();
        QVERIFY(openedDialog(*view, QStringLiteral("library-post-download-dialog")));
        QVERIFY(shoot("library-post-download"));
        click(findAnywhere(*view, QStringLiteral("library-post-download-dialog-cancel")));
        QVERIFY(!waitTask(std::move(keeping)));
    }

    void enterOnTheClearDialogKeepsTheFiles()
    {
        auto view = host();
        QVERIFY(view);
        auto asked = showClearDownloadsDialog(view->rootObject(), ClearDownloadsKind::failed, 3);
        QObject* dialog = openedDialog(*view, QStringLiteral("clear-downloads-dialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->property("model").value<ChoiceDialogModel*>()->message().contains(QStringLiteral("3")));
        QVERIFY(saveShot(*view, QStringLiteral("clear-failed-dialog")));
        // Focus has to start on the button that removes only the records, so that a hasty Return
        // cannot delete files. The key is sent once that focus has arrived.
        QTRY_VERIFY(findAnywhere(*view, QStringLiteral("clear-downloads-records-only"))->property("activeFocus").toBool());
        QTest::keyClick(view.get(), Qt::Key_Return);
        // This is a real answer with the value false, meaning the files stay. An empty optional
        // would mean that no choice was made.
        QCOMPARE(waitTask(std::move(asked)), std::optional(false));
    }

    // The batch bar's rename question opens from the module and answers
    // the pattern trimmed.
    void renamePatternAnswersTrimmed()
    {
        auto view = host();
        QVERIFY(view);
        auto asked = askRenamePattern(view->rootObject());
        QObject* dialog = openedDialog(*view, QStringLiteral("rename-pattern-dialog"));
        QVERIFY(dialog);
        QObject* field = findAnywhere(*view, QStringLiteral("rename-pattern-field"));
        QVERIFY(field);
        // Two spaces on either side must go, while the single spaces and the braces inside the
        // pattern must stay.
        field->setProperty("text", QStringLiteral("  {title} - {index}  "));
        click(findAnywhere(*view, QStringLiteral("rename-pattern-ok")));
        QCOMPARE(waitTask(std::move(asked)), std::optional<QString>(QStringLiteral("{title} - {index}")));
    }

    void saveLocationEdit_data()
    {
        // The value "=wanted" is a marker that the test replaces with the folder the configuration
        // already has. The column "written" tells whether the edit itself changes the
        // configuration, and "errors" how many messages it shows.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("vault");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("switchPreset");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("errors");
        QTest::newRow("another folder is written") << "/media/clips" << false << true << false << true << 0;
        QTest::newRow("the wanted folder again writes nothing") << "=wanted" << false << true << false << false << 0;
        // The folder is the same, yet there is still something to change: picking a folder also
        // turns saving to the vault off.
        QTest::newRow("the wanted folder with the vault on writes") << "=wanted" << true << true << false << true << 0;
        QTest::newRow("not writable shows the permission error") << "/ro" << false << false << false << false << 1;
        QTest::newRow("a configuration changed meanwhile drops the choice")
            << "/media/clips" << false << true << true << false << 0;
    }
    void saveLocationEdit()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, vault);
        QFETCH(bool, writable);
        QFETCH(bool, switchPreset);
        QFETCH(bool, written);
        QFETCH(int, errors);
        FormatPresetExtended config = current();
        config.saveLocation = QStringLiteral("/wanted");
        config.saveToVault = vault;
        // Waited for before the spy is created, so this preparing change is not counted as a write
        // by the edit.
        waitTask(m_fx->presets()->updateConfig(config));
        m_fx->nextFolder = chosen == QLatin1String("=wanted") ? QStringLiteral("/wanted") : chosen;
        m_fx->writable = writable;
        QObject owner;
        QSignalSpy writes(m_fx->presets().get(), &StateNotifierBase::stateChanged);
        if (switchPreset) {
            // Keeps the folder chooser waiting until finish is called, which gives the test a
            // moment to change the configuration while the choice is still open.
            m_fx->holdChooser.emplace();
            m_fx->holdChooser->start();
        }
        auto edit = m_fx->edits->editSaveLocation(&owner, config);
        if (switchPreset) {
            FormatPresetExtended other = config;
            other.saveLocation = QStringLiteral("/elsewhere");
            // From here on the active configuration is no longer the one the edit was started
            // with, so the folder chosen afterwards has to be dropped.
            waitTask(m_fx->presets()->updateConfig(other));
            m_fx->holdChooser->finish();
        }
        waitTask(std::move(edit));
        // In the switching row the test's own update accounts for one change. One signal there
        // means the edit wrote nothing and two would mean it wrote; in the other rows a single
        // signal is already a write.
        const bool wrote = writes.size() > (switchPreset ? 1 : 0);
        // The chooser must have been offered the configuration's own folder as its starting point.
        QCOMPARE(m_fx->wantedFolders.last(), std::optional<QString>(QStringLiteral("/wanted")));
        QVERIFY2(m_fx->errors.size() == errors, qPrintable(m_fx->errors.join(QLatin1Char('|'))));
        QCOMPARE(wrote, written);
        if (written)
            QVERIFY(current().saveLocation == m_fx->nextFolder && !current().saveToVault);
        // The running mark has to be cleared after a write, an unchanged folder, an error and a
        // dropped choice alike, or later edits would be refused.
        QVERIFY(!m_fx->edits->saveLocationEditRunning());
    }

    void secondSaveLocationEditWhileTheFirstWaitsDoesNothing()
    {
        QObject owner;
        m_fx->nextFolder = QStringLiteral("/media/a");
        m_fx->holdChooser.emplace();
        // Holding the chooser keeps the first edit unfinished, which is the only state in which
        // the second call can be refused.
        m_fx->holdChooser->start();
        auto first = m_fx->edits->editActiveDownloadLocation(&owner);
        QVERIFY(m_fx->edits->saveLocationEditRunning());
        auto second = m_fx->edits->editActiveDownloadLocation(&owner);
        // The second call finishes at once without asking for a folder: one request is recorded,
        // and the first edit still completes normally afterwards.
        QVERIFY(second.isReady());
        QCOMPARE(m_fx->wantedFolders.size(), 1);
        m_fx->holdChooser->finish();
        waitTask(std::move(first));
        QCOMPARE(current().saveLocation, std::optional<QString>(QStringLiteral("/media/a")));
        QVERIFY(!m_fx->edits->saveLocationEditRunning());
    }

    void qualityEditsThroughThePicker()
    {
        auto view = host();
        QVERIFY(view);
        // Turned on beforehand so that the check below means something: picking a quality has to
        // leave manual mode.
        waitTask(m_fx->presets()->setManualMode(true));
        auto edit = m_fx->edits->editQuality(view->rootObject(), current());
        QObject* dialog = openedDialog(*view, QStringLiteral("preset-quality-picker"));
        QVERIFY(dialog);
        dialog->property("model").value<OptionPickerModel*>()->choose(4); // 1080
        waitTask(std::move(edit));
        QVERIFY(!m_fx->presets()->state().useManualMode);
        QCOMPARE(current().maxResolution, 1080);
    }

    void saveFolderWatch()
    {
        // Declared before the row, so it is destroyed after it; the row keeps a probe that points
        // here.
        SwitchableExists folders;
        FormatPresetExtended config = current();
        config.saveLocation = QStringLiteral("/gone");
        waitTask(m_fx->presets()->updateConfig(config));
        AutomationRowModel row(m_fx->edits, m_fx->timers, folders.probe(), Brand::korvel);
        // The folder is not in the set, so the probe answers no. The answer comes through a task,
        // hence the polling.
        QTRY_VERIFY(row.locationMissing());
        // The count is remembered instead of being compared with a fixed number, because only
        // further probes matter here.
        const int afterFirst = folders.asked;
        row.setAvailableWidth(600);
        QCOMPARE(folders.asked, afterFirst); // a rebuild with the same location does not probe
        folders.present.insert(QStringLiteral("/gone"));
        // The fixture's timers are advanced by hand, so the recheck happens without real waiting.
        // Ten seconds is enough for one to run and notice the folder.
        m_fx->timers->advance(10s);
        QTRY_VERIFY(!row.locationMissing());
        const int afterFound = folders.asked;
        m_fx->timers->advance(30s);
        QCOMPARE(folders.asked, afterFound); // the recheck timer stopped

        // A location of blanks counts as no location: nothing is reported missing, and the probe
        // count stays as it was.
        config.saveLocation = QStringLiteral("   ");
        waitTask(m_fx->presets()->updateConfig(config));
        QVERIFY(!row.locationMissing());
        QCOMPARE(folders.asked, afterFound);
    }

    void inlineChoicesEditTheActiveConfiguration()
    {
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::korvel);
        // The value carries its kind before the colon, so one list can hold both containers and
        // playback platforms. This one sets the playback target to android.
        row.chooseFormat(QStringLiteral("platform:android"));
        QTRY_COMPARE(current().playbackTarget, std::optional(PlaybackPlatformTarget::android));
        row.chooseMedia(QStringLiteral("audio"));
        QTRY_VERIFY(current().audioOnly);
        // The part after the colon becomes the bitrate, so this stores the number 192.
        row.chooseQuality(QStringLiteral("explicitBitrate:192"));
        QTRY_COMPARE(current().audioBitrate, std::optional<int>(192));
        QSignalSpy tiktok(&row, &AutomationRowModel::tiktokProfileRequested);
        // The spaces around the link have to be ignored when it is recognised. No parent item is
        // passed, since the request goes out as a signal.
        row.pressAdvanced(nullptr, QStringLiteral(" https://www.tiktok.com/@a/video/1 "));
        QCOMPARE(tiktok.size(), 1);
        // The switch is the inverse of the stored flag: automatic download off means manual mode
        // on.
        row.setAutoDownload(false);
        QTRY_VERIFY(m_fx->presets()->state().useManualMode);
        QVERIFY(!row.autoDownload());
    }

    // The chip and the row show the imported preset and edit it, not the
    // controller they were made with; that one tells them nothing more.
    void theHeaderFollowsARebuiltController()
    {
        PresetChipModel chip(m_fx->edits);
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::korvel);
        // Holding a shared pointer keeps the replaced controller alive, so the test can still
        // change it and look at its state after the import.
        const std::shared_ptr<ActivePresetController> before = m_fx->presets();
        QCOMPARE(chip.chipValue(), QStringLiteral("Windows · 1080p"));
        QSignalSpy chipChanges(&chip, &PresetChipModel::changed);
        QSignalSpy rowChanges(&row, &AutomationRowModel::changed);
        importAPreset();
        // Both models have to announce the change themselves; a view bound to them would otherwise
        // go on showing the old preset.
        QTRY_VERIFY(chipChanges.size() > 0 && rowChanges.size() > 0);
        QCOMPARE(chip.chipValue(), QStringLiteral("MKV · 720p"));
        QCOMPARE(chip.saveLocationValue(), QStringLiteral("Clips"));
        QCOMPARE(row.locationLabel(), QStringLiteral("Clips"));
        QCOMPARE(row.quality().value, QStringLiteral("720"));

        chipChanges.clear();
        waitTask(before->setManualMode(true));
        // Gives queued signals a chance to arrive. Without it, a count of zero could merely mean
        // that delivery was still pending.
        QCoreApplication::processEvents();
        QCOMPARE(chipChanges.size(), 0);
        row.chooseQuality(QStringLiteral("480"));
        QTRY_COMPARE(current().maxResolution, 480);
        // The spy was cleared before, so this is the edit alone: one quality change tells the chip
        // exactly once.
        QCOMPARE(chipChanges.size(), 1);
        chip.setType(true);
        QTRY_VERIFY(current().audioOnly);
        // Editing through the row and the chip changes the imported preset's configuration and
        // does not switch to another preset.
        QCOMPARE(m_fx->presets()->state().activePresetId, QStringLiteral("clips"));
        // The replaced controller owns no copy: it shows the preset in place.
        QCOMPARE(before->state().currentConfig.maxResolution, 480);
        QVERIFY(before->state().currentConfig.audioOnly);
    }

    // A quality picked while an import replaced the configuration it was
    // picked for is written nowhere.
    void anEditOpenAcrossARebuildIsDropped()
    {
        auto view = host();
        QVERIFY(view);
        const std::shared_ptr<ActivePresetController> before = m_fx->presets();
        // The picker is opened for the configuration as it was before the import, and that is what
        // the edit later compares against.
        auto edit = m_fx->edits->editQuality(view->rootObject(), current());
        QObject* dialog = openedDialog(*view, QStringLiteral("preset-quality-picker"));
        QVERIFY(dialog);
        importAPreset();
        dialog->property("model").value<OptionPickerModel*>()->choose(2); // 480
        waitTask(std::move(edit));
        // The imported preset has 720. A late write would have turned it into the picked 480.
        QCOMPARE(current().maxResolution, 720);
        QCOMPARE(before->state().currentConfig.maxResolution, 720);
    }

    void presetChipAndPopover_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void presetChipAndPopover()
    {
        QFETCH(bool, dark);
        // Declared before the view, so the scene that refers to it is destroyed first.
        PresetChipModel chip(m_fx->edits);
        // The scene is written inline because the chip needs its model as a required property,
        // filled from the map below. Animations are disabled so that the popover reaches its final
        // state quickly and screenshots are steady.
        auto view = makeView(R"(
import QtQuick
import Korvel.Theme
import Korvel.CommandBar
Rectangle {
    required property PresetChipModel chip
    required property bool dark
    color: Theme.roles.background
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
    PresetChip { x: 24; y: 24; model: parent.chip }
}
)",
                             {{QStringLiteral("chip"), QVariant::fromValue<QObject*>(&chip)},
                              {QStringLiteral("dark"), dark}},
                             QSize(480, 520));
        QVERIFY(view);
        auto* control = findNamed<QQuickItem>(*view, QStringLiteral("command-bar-preset-control"));
        control->forceActiveFocus();
        QTest::keyClick(view.get(), Qt::Key_Space);
        QObject* popover = nullptr;
        // The lookup is part of the polled condition, so it is repeated until the popover exists.
        // Checking opened as well waits until it has finished opening, not just appeared.
        QTRY_VERIFY((popover = findAnywhere(*view, QStringLiteral("command-bar-preset-popover"))) &&
                    popover->property("opened").toBool());
        // The row's tag goes into the name, so the light and dark runs do not overwrite each
        // other's picture.
        QVERIFY(saveShot(*view, QStringLiteral("preset-popover-") + QString::fromLatin1(QTest::currentDataTag())));
        chip.setType(true);
        QTRY_VERIFY(chip.audioOnly());
        // Changing the type from inside the popover must not close it, since the user may want to
        // set more than one thing.
        QVERIFY(popover->property("visible").toBool());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!popover->property("visible").toBool());
    }
};

// The class is declared with Q_OBJECT in a source file, so its generated meta-object code has to
// be included after it; Qt Test finds the slots through that code.
KORVEL_TEST_CLASS(CommandBarDialogsTest);
#include "tst_command_bar_dialogs.moc"
