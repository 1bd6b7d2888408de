/*
 * Decides whether a start may go ahead and where it saves. It turns away overlong links, settles
 * the header's save folder, and checks the library's conditions for automatic starts and its
 * destination. For a folder, an empty result means that the start must not proceed; a refusal
 * leaves a log line and a hint at the field, while an ended flow stops without either. The folder
 * checks suspend for file work and dialogs, so they test the object's lifetime and isMounted()
 * after each await before using members again.
 */
#include "features/url_intake/presentation/start_checks.h"

#include "core/config/brand_config.h"
#include "core/platform/path_service.h"
#include "core/storage/brand_download_path_resolver.h"
#include "core/utils/async/lifetime.h"
#include "features/settings/domain/download_base_folder.h"
#include "features/url_intake/presentation/url_field.h"

#include <QDir>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// A path as a log line can hold it: a line break in a folder name would
// split the line.
QString printablePath(const QString& path) {
    QString shown;
    shown.reserve(path.size());
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control) {
            shown += u"\\u%1"_s.arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace

// The hints are held by reference and must outlive this object.
StartChecks::StartChecks(RoadPorts ports, std::shared_ptr<IntakePrompter> prompter, Lifetime flow,
                         UrlFieldHints& hints, QObject* parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_prompter(std::move(prompter))
    , m_flow(std::move(flow))
    , m_hints(hints) {}

void StartChecks::log(LogLevel level, const QString& line) const { m_ports.reports->log(level, line); }

bool StartChecks::refuseOverlongLink(const ClassifiedLink& input, bool background) {
    // The key serves as both the verdict and the message: when it is set the link is refused, and
    // its text is shown at the field. A background request is refused with the log line alone.
    if (!input.overlongKey) {
        return false;
    }
    log(LogLevel::warning,
        u"[Intake] Refused a link of %1 characters, longer than %2"_s.arg(input.link.trimmed().size())
            .arg(kMaxLinkLength));
    if (!background) {
        m_hints.showError(*input.overlongKey);
    }
    return true;
}

QString StartChecks::headerSaveFolder() const {
    const ActivePresetState preset = m_ports.settings->activePreset();
    // The preset's own folder wins over the base folder. Trimming makes a location of blanks count
    // as none.
    const QString own = preset.currentConfig.saveLocation.value_or(QString()).trimmed();
    return own.isEmpty() ? downloadBaseFolder(m_ports.settings->settings(), m_ports.environment->paths())
                         : own;
}

bool StartChecks::isDefaultSaveFolder(const QString& folder) const {
    const PathService& paths = m_ports.environment->paths();
    // Cleaning both paths removes differences in spelling only: /data/Downloads/ and
    // /data/Downloads compare equal. The disk is not consulted, so this also works for a folder
    // that does not exist.
    const QString base = QDir::cleanPath(BrandDownloadPathResolver(BrandConfig::current(), paths).platformDefaultFolder());
    const QString wanted = QDir::cleanPath(folder);
    if (wanted == base) {
        return true;
    }
    const std::optional<QString> subfolder = BrandConfig::current().firstLaunchDownloadSubfolder();
    // The brand's first-launch subfolder counts as a default too. With a base of /data/Downloads
    // and a subfolder Clips, /data/Downloads/Clips matches but /data/Downloads/Other does not.
    return subfolder && wanted == QDir::cleanPath(QDir(base).filePath(*subfolder));
}

QCoro::Task<std::optional<QString>> StartChecks::admitSaveFolder() {
    const Lifetime life(this);
    const QString folder = headerSaveFolder();
    auto inspecting = inspectSaveFolder(folder);
    const SaveFolderState state = co_await std::move(inspecting);
    if (!life || !isMounted()) {
        co_return std::nullopt;
    }
    if (state == SaveFolderState::usable) {
        co_return folder;
    }
    // Only a missing folder can be made or replaced here. Any other unusable state is refused at
    // once.
    if (state != SaveFolderState::missing) {
        refuseSaveFolder(folder, state, QString());
        co_return std::nullopt;
    }
    // A missing folder that is not a default is never recreated silently: the person is asked for
    // another.
    if (!isDefaultSaveFolder(folder)) {
        auto replacing = replaceGoneSaveFolder(folder);
        co_return co_await std::move(replacing);
    }
    // As a browser does: the system's download folder is made on first use.
    auto creating = createSaveFolder(folder);
    const bool created = co_await std::move(creating);
    if (!life || !isMounted()) {
        co_return std::nullopt;
    }
    if (!created) {
        // The state picks the hint the person sees, while the added reason goes only to the log.
        refuseSaveFolder(folder, SaveFolderState::missing, u"it could not be made"_s);
        co_return std::nullopt;
    }
    log(LogLevel::info, u"[Intake] Made the missing download folder: "_s + printablePath(folder));
    co_return folder;
}

QCoro::Task<std::optional<QString>> StartChecks::replaceGoneSaveFolder(QString gone) {
    const Lifetime life(this);
    const QString reason = saveFolderMessageKey(SaveFolderState::missing);
    log(LogLevel::warning, u"[Intake] The save folder is gone, asking for another: "_s + printablePath(gone));
    // The dialog opens at the nearest folder that still exists, since the missing one cannot be
    // shown.
    auto choosing = m_prompter->chooseSaveFolder(m_ports.texts->translate(reason), nearestExistingFolder(gone));
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!life || !isMounted()) {
        co_return std::nullopt;
    }
    if (!chosen) {
        refuseSaveFolder(gone, SaveFolderState::missing, u"no other folder was chosen"_s);
        co_return std::nullopt;
    }
    // The new choice must pass the same inspection before any setting changes. An unusable one
    // ends the start and leaves the old setting in place, without asking again.
    auto inspecting = inspectSaveFolder(*chosen);
    const SaveFolderState state = co_await std::move(inspecting);
    if (!life || !isMounted()) {
        co_return std::nullopt;
    }
    if (state != SaveFolderState::usable) {
        refuseSaveFolder(*chosen, state, QString());
        co_return std::nullopt;
    }
    auto keeping = m_ports.settings->replaceSaveFolder(gone, *chosen);
    const bool kept = co_await std::move(keeping);
    if (!life || !isMounted()) {
        co_return std::nullopt;
    }
    // The start is refused when the choice cannot be stored, even though the folder itself is
    // usable. The refusal names the old folder, which is still the one in the settings.
    if (!kept) {
        refuseSaveFolder(gone, SaveFolderState::missing, u"the chosen folder could not be kept"_s);
        co_return std::nullopt;
    }
    log(LogLevel::info, u"[Intake] Saving into "_s + printablePath(*chosen) + u" in place of "_s + printablePath(gone));
    co_return chosen;
}

void StartChecks::refuseSaveFolder(const QString& folder, SaveFolderState state, const QString& why) {
    const QString because = why.isEmpty() ? QString() : u" and "_s + why;
    // The three values go in with one arg() call, so a folder name that contains %1 is not taken
    // for a placeholder. With a reason given, the line reads "... and no other folder was chosen:
    // " followed by the path.
    log(LogLevel::warning, u"[Intake] Refused a start: the save folder is %1%2: %3"_s.arg(
                               QString::fromLatin1(toString(state)), because, printablePath(folder)));
    m_hints.showError(saveFolderMessageKey(state));
}

QCoro::Task<bool> StartChecks::libraryAdmitsAutomaticStart(SettingsState settings) {
    const Lifetime life(this);
    // The local pointer keeps the library services alive during the await, even if this object
    // goes away.
    const std::shared_ptr<HomeLibraryServices> library = m_ports.library;
    auto asking = library->isRootConfirmed();
    const bool confirmed = co_await std::move(asking);
    // Both actions take the file out of the library after the download, so either one rules out an
    // automatic start.
    const bool staysInLibrary = settings.postDownloadAction != PostDownloadAction::moveToFolder &&
                                settings.postDownloadAction != PostDownloadAction::deleteAfterMove;
    if (life && isMounted() && confirmed && staysInLibrary)
        co_return true;
    log(LogLevel::warning, u"Automatic admission requires compatible Library settings"_s);
    co_return false;
}

QCoro::Task<std::optional<QString>> StartChecks::readLibraryDownloadDestination() {
    const Lifetime life(this);
    const std::shared_ptr<HomeLibraryServices> library = m_ports.library;
    // The root setting holds no folder before settings start-up resolves it,
    // so nothing under it is a destination yet: without a folder of the
    // preset's own, the start saves where the base-folder rule points, the
    // folder that start-up makes the root.
    const ActivePresetState preset = m_ports.settings->activePreset();
    // A folder of the preset's own skips the shortcut below, so the library is asked for the
    // destination even before its root is resolved.
    const bool ownFolder = !preset.currentConfig.saveLocation.value_or(QString()).trimmed().isEmpty();
    if (!ownFolder && !isDownloadFolderResolved(library->libraryRoot()))
        co_return downloadBaseFolder(m_ports.settings->settings(), m_ports.environment->paths());
    std::optional<QString> folder;
    std::optional<QString> failure;
    try {
        auto reading = library->downloadDestination();
        folder = co_await std::move(reading);
    } catch (const std::exception& e) {
        // The error is only noted here. Logging and the notice use members, so they wait until the
        // lifetime check below has passed.
        failure = QString::fromUtf8(e.what());
    }
    if (!life || !isMounted())
        co_return std::nullopt;
    if (failure) {
        log(LogLevel::warning, u"Download destination unavailable: "_s + *failure);
        m_ports.notices->toast(ToastKind::error, u"home.advancedDefaults.saveLocationMissing"_s);
    }
    // Still empty after a failure. It can also be empty without a notice, when the library
    // answered with no folder.
    co_return folder;
}

} // namespace korvel
