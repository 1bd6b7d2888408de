/*
 * Asks the library root questions by filling a RootQuestion with texts and running one shared QML
 * dialog for it. Three of the coroutines go through askRootQuestion, which yields the pressed
 * button as a string, and then turn that string into a bool or an enum value. Folder picking
 * bypasses this dialog and uses the file picker, and messages are forwarded to a callback.
 */
#include "features/command_bar/presentation/library_root_prompter.h"

#include "core/ui/app_file_picker.h"
#include "features/command_bar/presentation/app_folder_picker_dialog.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/confirm_choice_dialogs.h"
#include "features/download_submission/domain/save_folder_picker.h"

namespace korvel {

namespace {

const QString kRootAnswerPrimary = QStringLiteral("primary");
const QString kRootAnswerSecondary = QStringLiteral("secondary");

// Callers pass only the last part of the key: "useLibrary" is looked up as
// "libraryExplorer.useLibrary".
QString libraryExplorerText(const char* key) {
    return appText(QStringLiteral("libraryExplorer.") + QLatin1String(key));
}

// Fields that a question leaves unset are still handed to the dialog with their defaults; the
// post-download question sets no path and no secondary button.
struct RootQuestion {
    QString name;
    QString title;
    QString body;
    QString path;
    QString secondaryLabel;
    QString secondaryIcon;
    QString primaryLabel;
    bool closesOnOutsideClick = false;
};

// One of the three questions; the button the user pressed ("primary" or
// "secondary"), none when dismissed.
QCoro::Task<std::optional<QString>> askRootQuestion(QPointer<QObject> view, RootQuestion question) {
    // The view is a QPointer, so one already destroyed reads as null and the question ends as if
    // dismissed.
    if (!view)
        co_return std::nullopt;
    // The model is held in this coroutine's frame, so it outlasts the dialog and its answer can
    // still be read after runDialog has finished.
    DialogModelPtr<ChoiceDialogModel> model(
        new ChoiceDialogModel(question.title, question.body, question.path));
    QVariantMap properties;
    properties.insert(QStringLiteral("dialogName"), question.name);
    properties.insert(QStringLiteral("secondaryLabel"), question.secondaryLabel);
    properties.insert(QStringLiteral("secondaryIcon"), question.secondaryIcon);
    properties.insert(QStringLiteral("primaryLabel"), question.primaryLabel);
    properties.insert(QStringLiteral("closesOnOutsideClick"), question.closesOnOutsideClick);
    auto showing = runDialog(view, QStringLiteral("LibraryRootDialog.qml"), model.get(), properties);
    co_await std::move(showing);
    const std::optional<QString> answer = model->answer();
    co_return answer;
}

// The caller decides what each button means: in askConfirmRoot "primary" gives confirm and
// "secondary" gives change. No answer, or a string that is neither, gives none.
template <class T>
std::optional<T> rootAnswerAs(const std::optional<QString>& answer, T primary, T secondary) {
    if (answer == kRootAnswerPrimary)
        return primary;
    if (answer == kRootAnswerSecondary)
        return secondary;
    return std::nullopt;
}

} // namespace

QmlLibraryRootPrompter::QmlLibraryRootPrompter(Deps deps)
    : m_deps(std::move(deps)) {}

QCoro::Task<bool> QmlLibraryRootPrompter::askUseLibraryAfterDownload() {
    RootQuestion question;
    question.name = QStringLiteral("library-post-download-dialog");
    question.title = libraryExplorerText("postDownloadOrganizationTitle");
    question.body = libraryExplorerText("postDownloadOrganizationBody");
    question.primaryLabel = libraryExplorerText("useLibrary");
    auto asking = askRootQuestion(m_deps.view(), std::move(question));
    const std::optional<QString> answer = co_await std::move(asking);
    // An empty optional compares unequal to a string, so a dismissal counts as false here.
    co_return answer == kRootAnswerPrimary;
}

QCoro::Task<std::optional<LibraryRootAction>> QmlLibraryRootPrompter::askConfirmRoot(QString candidate) {
    RootQuestion question;
    question.name = QStringLiteral("library-root-confirm-dialog");
    question.title = libraryExplorerText("confirmLibraryRoot");
    question.body = libraryExplorerText("libraryRootRealFoldersBody");
    question.path = candidate;
    question.secondaryLabel = appText(QStringLiteral("configDialog.changeFolder"));
    question.secondaryIcon = QStringLiteral("folder_open");
    question.primaryLabel = libraryExplorerText("useThisFolder");
    auto asking = askRootQuestion(m_deps.view(), std::move(question));
    const std::optional<QString> answer = co_await std::move(asking);
    co_return rootAnswerAs(answer, LibraryRootAction::confirm, LibraryRootAction::change);
}

QCoro::Task<std::optional<QString>> QmlLibraryRootPrompter::pickRootFolder(QString startFolder) {
    // The local shared_ptr keeps the picker alive across the suspension even if this prompter is
    // destroyed meanwhile.
    const std::shared_ptr<AppFilePicker> files = m_deps.files;
    if (!files)
        co_return std::nullopt;
    auto picker = std::make_shared<AppFolderPickerDialog>(files, libraryExplorerText("chooseLibraryRoot"));
    auto picking = SaveFolderPicker::openAtExistingFolder(std::move(startFolder), std::move(picker));
    co_return co_await std::move(picking);
}

QCoro::Task<std::optional<LibraryRootChangeMode>> QmlLibraryRootPrompter::askChangeMode() {
    RootQuestion question;
    question.name = QStringLiteral("library-root-change-dialog");
    question.title = libraryExplorerText("changeLibraryRoot");
    question.body = libraryExplorerText("changeRootBody");
    question.secondaryLabel = libraryExplorerText("startEmpty");
    question.primaryLabel = libraryExplorerText("moveLibrary");
    question.closesOnOutsideClick = true;
    auto asking = askRootQuestion(m_deps.view(), std::move(question));
    const std::optional<QString> answer = co_await std::move(asking);
    // The button labelled moveLibrary stands for copy, and the one labelled startEmpty for
    // useNewFolder.
    co_return rootAnswerAs(answer, LibraryRootChangeMode::copy, LibraryRootChangeMode::useNewFolder);
}

void QmlLibraryRootPrompter::showMessage(QString text) {
    // Calling an empty std::function throws, so without a callback the text is dropped.
    if (m_deps.showMessage)
        m_deps.showMessage(text);
}

} // namespace korvel
