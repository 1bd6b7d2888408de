#include "features/command_bar/presentation/library_root_prompter.h"

#include "core/ui/app_file_picker.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/confirm_choice_dialogs.h"
#include "features/url_intake/domain/save_folder_picker.h"

namespace korvel {

namespace {

const QString kPrimary = QStringLiteral("primary");
const QString kSecondary = QStringLiteral("secondary");

QString libraryText(const char* key) {
    return appText(QStringLiteral("libraryExplorer.") + QLatin1String(key));
}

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
    if (!view)
        co_return std::nullopt;
    DialogModelPtr<ChoiceDialogModel> model(
        new ChoiceDialogModel(question.title, question.body, question.path));
    QVariantMap properties;
    properties.insert(QStringLiteral("dialogName"), question.name);
    properties.insert(QStringLiteral("secondaryLabel"), question.secondaryLabel);
    properties.insert(QStringLiteral("secondaryIcon"), question.secondaryIcon);
    properties.insert(QStringLiteral("primaryLabel"), question.primaryLabel);
    properties.insert(QStringLiteral("closesOnOutsideClick"), question.closesOnOutsideClick);
    co_await runDialog(view, QStringLiteral("LibraryRootDialog.qml"), model.get(), properties);
    const std::optional<QString> answer = model->answer();
    co_return answer;
}

} // namespace

QmlLibraryRootPrompter::QmlLibraryRootPrompter(Deps deps)
    : m_deps(std::move(deps)) {}

QCoro::Task<bool> QmlLibraryRootPrompter::askUseLibraryAfterDownload() {
    RootQuestion question;
    question.name = QStringLiteral("library-post-download-dialog");
    question.title = libraryText("postDownloadOrganizationTitle");
    question.body = libraryText("postDownloadOrganizationBody");
    question.primaryLabel = libraryText("useLibrary");
    auto asking = askRootQuestion(m_deps.view(), std::move(question));
    const std::optional<QString> answer = co_await std::move(asking);
    co_return answer == kPrimary;
}

QCoro::Task<std::optional<LibraryRootAction>> QmlLibraryRootPrompter::askConfirmRoot(QString candidate) {
    RootQuestion question;
    question.name = QStringLiteral("library-root-confirm-dialog");
    question.title = libraryText("confirmLibraryRoot");
    question.body = libraryText("libraryRootRealFoldersBody");
    question.path = candidate;
    question.secondaryLabel = appText(QStringLiteral("configDialog.changeFolder"));
    question.secondaryIcon = QStringLiteral("folder_open");
    question.primaryLabel = libraryText("useThisFolder");
    auto asking = askRootQuestion(m_deps.view(), std::move(question));
    const std::optional<QString> answer = co_await std::move(asking);
    if (answer == kPrimary)
        co_return LibraryRootAction::confirm;
    if (answer == kSecondary)
        co_return LibraryRootAction::change;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> QmlLibraryRootPrompter::pickRootFolder(QString startFolder) {
    const std::shared_ptr<AppFilePicker> files = m_deps.files;
    if (!files)
        co_return std::nullopt;
    const QString title = libraryText("chooseLibraryRoot");
    auto open = [files, title](std::optional<QString> start) {
        return files->getDirectoryPath(title, std::move(start));
    };
    auto picking = SaveFolderPicker::openAtExistingFolder(std::move(startFolder), std::move(open));
    co_return co_await std::move(picking);
}

QCoro::Task<std::optional<LibraryRootChangeMode>> QmlLibraryRootPrompter::askChangeMode() {
    RootQuestion question;
    question.name = QStringLiteral("library-root-change-dialog");
    question.title = libraryText("changeLibraryRoot");
    question.body = libraryText("changeRootBody");
    question.secondaryLabel = libraryText("startEmpty");
    question.primaryLabel = libraryText("moveLibrary");
    question.closesOnOutsideClick = true;
    auto asking = askRootQuestion(m_deps.view(), std::move(question));
    const std::optional<QString> answer = co_await std::move(asking);
    if (answer == kPrimary)
        co_return LibraryRootChangeMode::copy;
    if (answer == kSecondary)
        co_return LibraryRootChangeMode::useNewFolder;
    co_return std::nullopt;
}

void QmlLibraryRootPrompter::showMessage(QString text) {
    if (m_deps.showMessage)
        m_deps.showMessage(text);
}

} // namespace korvel
