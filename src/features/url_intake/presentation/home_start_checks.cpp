/*
 * Decides whether a home start may go ahead, by the length of the link and the state of the folder
 * the header saves into. admitSaveFolder inspects that folder: a usable one passes, a missing
 * default is created, another missing one goes to replaceGoneSaveFolder, which asks for a
 * substitute, and other states are refused. Folder refusals meet in refuseSaveFolder, which logs
 * them and puts a message on the URL field. The controller can be destroyed or disposed during a
 * wait, so the coroutines check for both before they touch members again.
 */
#include "features/url_intake/presentation/home_download_controller.h"

#include "core/config/brand_config.h"
#include "core/platform/path_service.h"
#include "core/storage/brand_download_path_resolver.h"

#include <QDir>
#include <QPointer>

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

// True means the link was refused and the caller should stop. A background start only leaves the
// log line, which holds the trimmed length and not the link itself.
bool HomeDownloadController::refuseOverlongLink(const QString& link, bool background) {
    const std::optional<QString> key = overlongLinkMessageKey(link);
    if (!key) {
        return false;
    }
    log(LogLevel::warning, u"[Intake] Refused a link of %1 characters, longer than %2"_s.arg(link.trimmed().size())
                               .arg(kMaxLinkLength));
    if (!background) {
        showUrlFieldError(*key);
    }
    return true;
}

// A save location of only spaces trims to empty and counts as unset, so the road's base path is
// used.
QString HomeDownloadController::headerSaveFolder() const {
    const ActivePresetState preset = m_ports.settings->activePreset();
    const QString own = preset.currentConfig.saveLocation.value_or(QString()).trimmed();
    return own.isEmpty() ? m_road->resolveBatchDownloadBasePath() : own;
}

// Two folders count as default: the platform's own and, where the brand names one, its first
// launch subfolder. Cleaning both sides lets "/a/Downloads/" match "/a/Downloads".
bool HomeDownloadController::isDefaultSaveFolder(const QString& folder) const {
    const PathService& paths = m_ports.environment->paths();
    const QString base = QDir::cleanPath(BrandDownloadPathResolver(BrandConfig::current(), paths).platformDefaultFolder());
    const QString wanted = QDir::cleanPath(folder);
    if (wanted == base) {
        return true;
    }
    const std::optional<QString> subfolder = BrandConfig::current().firstLaunchDownloadSubfolder();
    return subfolder && wanted == QDir::cleanPath(QDir(base).filePath(*subfolder));
}

QCoro::Task<bool> HomeDownloadController::admitSaveFolder() {
    QPointer<HomeDownloadController> self(this);
    const QString folder = headerSaveFolder();
    auto inspecting = inspectSaveFolder(folder);
    const SaveFolderState state = co_await std::move(inspecting);
    // `self` has to be tested first: m_disposed is read through `this`, which is dangling once
    // `self` is null.
    if (!self || m_disposed) {
        co_return false;
    }
    if (state == SaveFolderState::usable) {
        co_return true;
    }
    // Only a missing folder can be made or replaced; any other unusable state ends the start here.
    if (state != SaveFolderState::missing) {
        refuseSaveFolder(folder, state, QString());
        co_return false;
    }
    if (!isDefaultSaveFolder(folder)) {
        auto replacing = replaceGoneSaveFolder(folder);
        co_return co_await std::move(replacing);
    }
    // As a browser does: the system's download folder is made on first use.
    auto creating = createSaveFolder(folder);
    const bool created = co_await std::move(creating);
    if (!self || m_disposed) {
        co_return false;
    }
    if (!created) {
        refuseSaveFolder(folder, SaveFolderState::missing, u"it could not be made"_s);
        co_return false;
    }
    log(LogLevel::info, u"[Intake] Made the missing download folder: "_s + printablePath(folder));
    co_return true;
}

// `gone` is taken by value so that the coroutine frame owns it across the waits.
QCoro::Task<bool> HomeDownloadController::replaceGoneSaveFolder(QString gone) {
    QPointer<HomeDownloadController> self(this);
    const QString reason = saveFolderMessageKey(SaveFolderState::missing);
    log(LogLevel::warning, u"[Intake] The save folder is gone, asking for another: "_s + printablePath(gone));
    auto choosing = m_prompter->chooseSaveFolder(text(reason), nearestExistingFolder(gone));
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!self || m_disposed) {
        co_return false;
    }
    if (!chosen) {
        refuseSaveFolder(gone, SaveFolderState::missing, u"no other folder was chosen"_s);
        co_return false;
    }
    // The choice is inspected before the settings are written, so an unusable folder never
    // replaces the old one.
    auto inspecting = inspectSaveFolder(*chosen);
    const SaveFolderState state = co_await std::move(inspecting);
    if (!self || m_disposed) {
        co_return false;
    }
    if (state != SaveFolderState::usable) {
        refuseSaveFolder(*chosen, state, QString());
        co_return false;
    }
    auto keeping = m_ports.settings->replaceSaveFolder(gone, *chosen);
    const bool kept = co_await std::move(keeping);
    if (!self || m_disposed) {
        co_return false;
    }
    if (!kept) {
        // The settings still point at the old folder here, so the refusal names that one and not
        // the choice.
        refuseSaveFolder(gone, SaveFolderState::missing, u"the chosen folder could not be kept"_s);
        co_return false;
    }
    log(LogLevel::info, u"[Intake] Saving into "_s + printablePath(*chosen) + u" in place of "_s + printablePath(gone));
    co_return true;
}

// `why` reaches the log only; the field's message depends on the state alone.
void HomeDownloadController::refuseSaveFolder(const QString& folder, SaveFolderState state, const QString& why) {
    const QString because = why.isEmpty() ? QString() : u" and "_s + why;
    // One arg() call with three strings fills the places in a single pass, so a "%1" inside a
    // folder name stays as it is.
    log(LogLevel::warning, u"[Intake] Refused a start: the save folder is %1%2: %3"_s.arg(
                               QString::fromLatin1(toString(state)), because, printablePath(folder)));
    showUrlFieldError(saveFolderMessageKey(state));
}

} // namespace korvel
