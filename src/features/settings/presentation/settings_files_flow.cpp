/*
 * Lets the person pick the download folder and the studio folder, and prepares paths for display.
 * Both choices share pick(), which opens the dialog at the current folder if that is usable. The
 * download folder is then probed for writing and saved through the settings, while the studio
 * folder goes straight to its own setter. Disk looks are bounded by a time limit, and a weak
 * pointer is tested after waits, since the flow may be gone by then.
 */
#include "features/settings/presentation/settings_files_flow.h"

#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/await_within.h"
#include "core/utils/async/detach.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/presentation/settings_notifier.h"

#include <QPointer>
#include <stdexcept>

namespace korvel {

namespace {
constexpr QChar leftToRightIsolate(0x2066);
constexpr QChar popDirectionalIsolate(0x2069);

QString filesText(const char* key)
{
    return AppLocalizations::tr(QString::fromLatin1(key));
}
} // namespace

SettingsFilesFlow::SettingsFilesFlow(std::shared_ptr<SettingsNotifier> settings,
                                     StudioFolderPort studio, SettingsFolderPorts ports,
                                     QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_studio(std::move(studio))
    , m_ports(std::move(ports))
{
    if (!m_settings || !m_studio.dir || !m_studio.setDir || !m_studio.notifier || !m_ports.pickFolder || !m_ports.canWrite || !m_ports.isFolder || !m_ports.timers)
        throw std::invalid_argument("SettingsFilesFlow needs the settings, the studio folder, a picker, disk looks and timers");
    // The flow keeps no copy of the studio folder, so the notifier's signal is passed on for the
    // view to read it again. The text form is matched at run time: a renamed signal would still
    // compile and only fail to connect.
    connect(m_studio.notifier.get(), SIGNAL(stateChanged()), this, SIGNAL(studioFolderChanged()));
}

SettingsFilesFlow::~SettingsFilesFlow() = default;

QString SettingsFilesFlow::studioFolder() const
{
    return m_studio.dir();
}

QString SettingsFilesFlow::pathText(const QString& path, bool rightToLeft) const
{
    // In right-to-left text the isolates keep the folders and separators of a path in their
    // left-to-right order.
    return rightToLeft ? leftToRightIsolate + path + popDirectionalIsolate : path;
}

QString SettingsFilesFlow::subfolderExample(const QString& downloadFolder, bool rightToLeft) const
{
    const QChar separator = m_ports.separator;
    // A folder that already ends in the separator gets no second one. With / as the separator and
    // a brand folder named Brand, /home/a gives /home/a/Brand/YouTube Videos, and the root / gives
    // /Brand/YouTube Videos.
    const QString joint = downloadFolder.endsWith(separator) ? QString() : QString(separator);
    return pathText(downloadFolder + joint + m_ports.brandFolder + separator + QStringLiteral("YouTube Videos"),
                    rightToLeft);
}

void SettingsFilesFlow::pickDownloadFolder()
{
    detach(chooseDownloadFolder(), this);
}

void SettingsFilesFlow::pickStudioFolder()
{
    detach(chooseStudioFolder(), this);
}

// None stands for a cancelled dialog, a failed one and a flow that is gone. A failure has already
// been told here, so callers just stop on none.
QCoro::Task<std::optional<QString>> SettingsFilesFlow::pick(QString titleKey, QString current)
{
    QPointer<SettingsFilesFlow> self(this);
    try {
        std::optional<QString> start;
        // A blank folder, or one that is not usable, leaves the start empty and the dialog opens
        // without a proposed place.
        if (!current.trimmed().isEmpty()) {
            auto looking = folderUsable(current);
            if (co_await std::move(looking))
                start = current;
        }
        if (!self)
            co_return std::nullopt;
        // The local copy keeps the callable alive while its dialog is open, even if the flow is
        // destroyed.
        const auto picker = m_ports.pickFolder;
        auto picking = picker(AppLocalizations::tr(titleKey), start);
        std::optional<QString> chosen = co_await std::move(picking);
        if (self)
            co_return chosen;
    } catch (...) {
        if (self)
            pickerFailed(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SettingsFilesFlow::folderUsable(QString folder)
{
    auto looking = awaitWithin(*m_ports.timers, m_ports.diskLimit, m_ports.isFolder(folder));
    const std::optional<bool> answer = co_await std::move(looking);
    // No answer within the limit counts as not usable, so a hanging drive cannot hold the dialog
    // back.
    co_return answer.value_or(false);
}

QCoro::Task<> SettingsFilesFlow::chooseDownloadFolder()
{
    QPointer<SettingsFilesFlow> self(this);
    auto picking = pick(QStringLiteral("settings.downloadLocation"), m_settings->state().downloadPath);
    const std::optional<QString> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return;
    try {
        // awaitWithin() gets the timers by reference, so this share must last as long as the wait.
        const std::shared_ptr<TimerSource> timers = m_ports.timers;
        auto probing = awaitWithin(*timers, m_ports.diskLimit, m_ports.canWrite(*chosen));
        const bool writable = (co_await std::move(probing)).value_or(false);
        if (!self)
            co_return;
        // A folder that refuses writing and one that did not answer in time get the same notice,
        // and the setting stays untouched.
        if (!writable) {
            Q_EMIT notice(true, AppLocalizations::tr(QStringLiteral("errors.permission"), {},
                                                     {{QStringLiteral("message"), *chosen}}));
            co_return;
        }
        const std::shared_ptr<SettingsNotifier> settings = m_settings;
        auto saving = settings->set(Settings::downloadPath, *chosen);
        const bool saved = co_await std::move(saving);
        if (!self)
            co_return;
        if (!saved) {
            Q_EMIT notice(true, filesText("home.preferenceSaveFailed"));
            co_return;
        }
        // The notice shows the path from the settings' state after saving, not the picked text.
        Q_EMIT notice(false, filesText("settings.downloadLocation") + QStringLiteral(": ") + settings->state().downloadPath);
    } catch (...) {
        if (self)
            failed(std::current_exception());
    }
}

QCoro::Task<> SettingsFilesFlow::chooseStudioFolder()
{
    QPointer<SettingsFilesFlow> self(this);
    auto picking = pick(QStringLiteral("settingsFiles.studioOutput"), studioFolder());
    const std::optional<QString> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return;
    try {
        // Only a failure is told here; success gives no notice of its own.
        const auto setDir = m_studio.setDir;
        auto saving = setDir(*chosen);
        co_await std::move(saving);
    } catch (...) {
        if (self)
            failed(std::current_exception());
    }
}

// The details go to the log and the person gets a fixed text, whereas failed() puts the readable
// message into the notice itself.
void SettingsFilesFlow::pickerFailed(const std::exception_ptr& error)
{
    appLogger().error(QStringLiteral("[Settings] Folder picker failed"), LogError(error));
    Q_EMIT notice(true, filesText("studio.picker.folderPickerFailed"));
}

void SettingsFilesFlow::failed(const std::exception_ptr& error)
{
    Q_EMIT notice(true, filesText("common.error") + QStringLiteral(": ") +
                            AppExceptionX::readableMessage(error, [](const QString& key) { return AppLocalizations::tr(key); }));
}

} // namespace korvel
