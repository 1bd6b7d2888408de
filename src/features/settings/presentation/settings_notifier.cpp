/*
 * Keeps the published settings in step with the repository. Construction starts init(), which
 * loads the stored settings and fills in an unset download folder; m_initialized finishes after
 * that. setValue finds a setting by key, converts the value and starts a typed write, while the
 * three parts of the default download selection are written as one unit, one update after another.
 * The object may go away during a wait, so code that resumes checks that it still exists and that
 * m_alive holds before it publishes.
 */
#include "features/settings/presentation/settings_notifier.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/presentation/setting_qml_value.h"

#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <qcorofuture.h>

namespace korvel {

namespace S = Settings;

namespace {
QString text(const char* utf8) {
    // The log texts contain emoji, so their bytes have to be read as UTF-8.
    return QString::fromUtf8(utf8);
}
} // namespace

SettingsNotifier::SettingsNotifier(std::shared_ptr<SettingsStore> store,
                                   std::shared_ptr<SettingsRepository> repository,
                                   FolderResolver firstLaunchFolder, ProxyApplier applyProxy, QObject* parent)
    : StateNotifierBase(parent)
    , m_store(std::move(store))
    , m_repository(std::move(repository))
    , m_firstLaunchFolder(std::move(firstLaunchFolder))
    , m_applyProxy(std::move(applyProxy)) {
    // A change in the store is passed on as a state change, so listeners need only this object.
    connect(m_store.get(), &SettingsStore::settingsChanged, this, &StateNotifierBase::stateChanged);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_initialized = done->future();
    detach(start(this, done), this);
}

// Works only through its parameters, so the promise is finished even if the notifier goes during
// init(). That relies on init() catching its failures: an exception from it would skip finish(),
// and dropping the promise would then cancel the future.
QCoro::Task<> SettingsNotifier::start(QPointer<SettingsNotifier> self, std::shared_ptr<QPromise<void>> done) {
    if (self)
        co_await self->init();
    done->finish();
}

SettingsNotifier::~SettingsNotifier() {
    m_alive = false;
}

// A disposed notifier may still exist, so a live QPointer is not enough; that is why m_alive is
// checked beside it.
void SettingsNotifier::dispose() {
    m_alive = false;
}

void SettingsNotifier::bumpSaved() {
    // A counter and not a flag, so two saves in a row are still two distinct values.
    ++m_savedMarker;
    Q_EMIT savedMarkerChanged(m_savedMarker);
}

void SettingsNotifier::bumpSaveFailed() {
    ++m_saveFailedMarker;
    Q_EMIT saveFailedMarkerChanged(m_saveFailedMarker);
}

void SettingsNotifier::logSaved(const char* prefix, const QString& value) {
    appLogger().info(text(prefix) + value);
}

void SettingsNotifier::logRefused() {
    appLogger().warning(text("⚠️ Setting not saved, storage refused the write"));
}

void SettingsNotifier::logNotWritable(const QString& key) {
    appLogger().warning(QStringLiteral("Setting \"") + key +
                        QStringLiteral("\" is not changed by any operation"));
}

void SettingsNotifier::applyProxy(const std::optional<QString>& proxy) {
    if (m_applyProxy)
        m_applyProxy(proxy);
}

// True means that a write was started, not that it succeeded, since the write runs detached. An
// unknown key, a setting that is not writable and a value that does not convert each give false
// and a warning.
bool SettingsNotifier::setValue(const QString& key, const QVariant& value) {
    bool known = false;
    bool started = false;
    S::forEachSetting([&](const auto& setting) {
        if (known || setting.key != key)
            return;
        // The type of the setting's absent value picks the conversion, so each setting gets its
        // own T at compile time.
        known = true;
        using T = std::decay_t<decltype(setting.absent)>;
        if (!setting.writable)
            return;
        std::optional<T> typed = settingFromQml<T>(value);
        if (!typed)
            return;
        started = true;
        detach(set(setting, std::move(*typed)), this);
    });
    if (!known)
        appLogger().warning(QStringLiteral("No setting has the key \"") + key +
                            QStringLiteral("\"; nothing was written"));
    else if (!started)
        appLogger().warning(
            QStringLiteral("Setting \"") + key + QStringLiteral("\" does not take a value of type ") +
            QString::fromLatin1(value.metaType().name()) + QStringLiteral("; nothing was written"));
    return started;
}

// Failures end in the log, so callers do not see them, and whatever was published before the
// failure stays.
QCoro::Task<> SettingsNotifier::init() {
    QPointer<SettingsNotifier> self(this);
    try {
        const std::optional<SettingsState> loaded = co_await m_repository->loadSettings();
        // The pointer is tested first, because m_alive can be read only while the object exists.
        if (!self || !self->m_alive)
            co_return;
        // With nothing stored the current state stays as it is. A caller that wants the defaults
        // has to publish them first, as resetToDefaults does.
        if (!loaded) {
            appLogger().info(text("📝 Using default settings"));
        } else {
            appLogger().info(text("📥 Loaded settings from storage"));
            publish(*loaded);
        }
        co_await resolveDownloadPath();
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to initialize settings"),
                          LogError(std::current_exception()));
    }
}

QCoro::Task<> SettingsNotifier::resolveDownloadPath() {
    QPointer<SettingsNotifier> self(this);
    const QString path = state().downloadPath;
    // Only the unresolved marker and a blank path are replaced. A saved folder that is missing,
    // for example on a drive not plugged in, is logged but kept as the user's choice.
    if (path != unresolvedDownloadPath && !path.trimmed().isEmpty()) {
        if (!QFileInfo(path).isDir())
            appLogger().warning(text("📂 Saved download folder is missing: ") + path);
        co_return;
    }
    const QString folder = m_firstLaunchFolder();
    if (!self || !self->m_alive)
        co_return;
    // The state is read after the resolver has run, so changes made meanwhile are kept. Publishing
    // comes before the save, so the folder can be used in this session even if the save throws.
    SettingsState next = state();
    next.downloadPath = folder;
    publish(std::move(next));
    co_await m_repository->save(S::downloadPath, folder);
    logSaved("📂 Download path resolved to: ", folder);
}

// Queues the updates: each one puts its promise into m_pendingSelection and waits for the one it
// found there. If B is called while A runs, and then C, C waits for B and B for A.
QCoro::Task<> SettingsNotifier::updateDefaultDownloadSelection(DownloadFileType fileType,
                                                               DownloadQualityIntent intent,
                                                               std::optional<PortableQualityTarget> target) {
    std::optional<QFuture<void>> predecessor;
    if (m_pendingSelection)
        predecessor = m_pendingSelection->future();
    auto finished = std::make_shared<QPromise<void>>();
    finished->start();
    m_pendingSelection = finished;
    const Lifetime life(this);
    auto updating = runSelectionUpdate(predecessor, fileType, intent, target);
    // Caught so that finish() is reached after a failure too; the error goes to the caller
    // afterwards. The next update waits for the end of this one, not for its success.
    const Caught<void> updated = co_await caught(std::move(updating));
    finished->finish();
    // Only the last update in the queue empties the slot. If a newer one has put its promise
    // there, clearing it would let a third update run beside it.
    if (life && m_pendingSelection == finished)
        m_pendingSelection.reset();
    updated.dataOrThrow();
}

QCoro::Task<> SettingsNotifier::runSelectionUpdate(std::optional<QFuture<void>> predecessor,
                                                   DownloadFileType fileType, DownloadQualityIntent intent,
                                                   std::optional<PortableQualityTarget> target) {
    QPointer<SettingsNotifier> self(this);
    if (predecessor)
        co_await *predecessor;
    if (!self || !self->m_alive)
        co_return;
    // Taken after the predecessor has ended, so a rollback returns to what that update left and
    // not to a value it has itself taken back.
    const SettingsState snapshot = state();
    SettingsState next = state();
    next.defaultDownloadFileType = fileType;
    next.defaultDownloadQualityIntent = intent;
    next.defaultDownloadQualityTarget = target;
    // Shown before it is stored; the part below takes it back if the write fails.
    publish(std::move(next));

    auto writing = writeSelection(snapshot, fileType, intent, target);
    const Caught<bool> written = co_await caught(std::move(writing));
    // An exception carries no data and so counts as not accepted, like a refusal. The error
    // pointer tells the two apart further down.
    const bool accepted = written.dataOrNull().value_or(false);
    const std::exception_ptr error = written.exceptionOrNull();
    if (accepted) {
        if (self && self->m_alive)
            bumpSaved();
        appLogger().info(text("💾 Saved default download selection: ") + toString(fileType) + u'/' +
                         toString(intent));
        co_return;
    }
    if (!error)
        logRefused();
    if (self && self->m_alive) {
        const SettingsState& now = state();
        // Rolls back only while all three values are still the ones set here. If one was changed
        // during the write, the newer choice stays. The copy comes from the current state, so
        // other settings changed meanwhile are kept as well.
        if (now.defaultDownloadFileType == fileType && now.defaultDownloadQualityIntent == intent &&
            now.defaultDownloadQualityTarget == target) {
            SettingsState back = now;
            back.defaultDownloadFileType = snapshot.defaultDownloadFileType;
            back.defaultDownloadQualityIntent = snapshot.defaultDownloadQualityIntent;
            back.defaultDownloadQualityTarget = snapshot.defaultDownloadQualityTarget;
            publish(std::move(back));
        }
        bumpSaveFailed();
    }
    // An undo write can fail too, so storage may hold a mix of old and new; reading it back makes
    // the state show what is really there.
    if (self)
        co_await reloadChoice();
    if (error)
        std::rethrow_exception(error);
}

// Gives true only when all three writes went through. If type and intent are stored and the target
// is refused, both are written back from the snapshot and the answer is false.
QCoro::Task<bool> SettingsNotifier::writeSelection(const SettingsState& snapshot, DownloadFileType fileType,
                                                   DownloadQualityIntent intent,
                                                   std::optional<PortableQualityTarget> target) {
    const DownloadFileType previousType = snapshot.defaultDownloadFileType;
    const DownloadQualityIntent previousIntent = snapshot.defaultDownloadQualityIntent;
    // The undo writes must run even when the notifier goes away meanwhile.
    const std::shared_ptr<SettingsRepository> repo = m_repository;
    // Each write runs once the one before it went through; the first failure is the answer's.
    std::exception_ptr error;
    // Keeps the first exception, so a later failing undo cannot hide the cause, and turns both a
    // refusal and an exception into false.
    const auto wrote = [&error](const Caught<bool>& write) {
        if (!error)
            error = write.exceptionOrNull();
        return write.dataOrNull().value_or(false);
    };
    auto writingType = repo->save(S::defaultDownloadFileType, fileType);
    const bool typeWritten = wrote(co_await caught(std::move(writingType)));
    bool intentWritten = false;
    if (typeWritten) {
        auto writingIntent = repo->save(S::defaultDownloadQualityIntent, intent);
        intentWritten = wrote(co_await caught(std::move(writingIntent)));
    }
    if (intentWritten) {
        auto writingTarget = repo->save(S::defaultDownloadQualityTarget, target);
        const Caught<bool> targetWrite = co_await caught(std::move(writingTarget));
        // The target is written last, so its success completes the unit and it never needs an
        // undo.
        if (wrote(targetWrite))
            co_return true;
    }
    // The three writes are one unit: undo the ones that went through.
    if (typeWritten) {
        auto undoingType = repo->save(S::defaultDownloadFileType, previousType);
        wrote(co_await caught(std::move(undoingType)));
    }
    if (intentWritten) {
        auto undoingIntent = repo->save(S::defaultDownloadQualityIntent, previousIntent);
        wrote(co_await caught(std::move(undoingIntent)));
    }
    // Refusals alone leave no exception and answer false; an exception is thrown on, even when it
    // came from an undo.
    if (error)
        std::rethrow_exception(error);
    co_return false;
}

// Takes only the three selection values from storage. The rest stays as published, so a setting
// changed meanwhile is not put back to its stored value.
QCoro::Task<> SettingsNotifier::reloadChoice() {
    QPointer<SettingsNotifier> self(this);
    const std::optional<SettingsState> loaded = co_await m_repository->loadSettings();
    if (!self || !self->m_alive || !loaded)
        co_return;
    SettingsState next = state();
    next.defaultDownloadFileType = loaded->defaultDownloadFileType;
    next.defaultDownloadQualityIntent = loaded->defaultDownloadQualityIntent;
    next.defaultDownloadQualityTarget = loaded->defaultDownloadQualityTarget;
    publish(std::move(next));
}

QCoro::Task<> SettingsNotifier::resetToDefaults() {
    const Lifetime life(this);
    auto clearing = m_repository->clearSettings();
    const Caught<bool> cleared = co_await caught(std::move(clearing));
    std::exception_ptr error = cleared.exceptionOrNull();
    // A refusal is made into an exception, so that both kinds of failure take the same path.
    if (cleared.isSuccess() && !*cleared.dataOrNull())
        error = std::make_exception_ptr(AppException::storage(QStringLiteral("Storage refused the settings reset")));
    if (error) {
        // With the object gone there is no state to bring up to date, but the caller still learns
        // of the failure.
        if (!life)
            std::rethrow_exception(error);
        const std::optional<SettingsState> loaded = co_await m_repository->loadSettings();
        if (life && m_alive) {
            // After a failed clear the state follows what storage still holds, or the defaults
            // when it holds nothing.
            publish(loaded.value_or(SettingsState{}));
            bumpSaveFailed();
            // Caught here so that the caller gets the reset's own error and not one about the
            // folder.
            try {
                co_await resolveDownloadPath();
            } catch (...) {
                appLogger().error(QStringLiteral("Failed to resolve the download folder"),
                                  LogError(std::current_exception()));
            }
        }
        std::rethrow_exception(error);
    }
    if (!life)
        co_return;
    // Storage is already cleared at this point, so the proxy is lifted even for a disposed
    // notifier; only publishing needs m_alive.
    if (m_applyProxy)
        m_applyProxy(std::nullopt);
    if (!m_alive)
        co_return;
    // The defaults must go out before init(), which leaves the state alone when storage is empty.
    // init() then resolves the download folder if the defaults leave it open.
    publish(SettingsState{});
    co_await init();
    appLogger().info(text("🔄 Reset settings to defaults"));
}

QCoro::Task<> SettingsNotifier::reloadFromDisk() {
    // The same load as at launch, so imported settings without a download folder get one resolved.
    co_await init();
    appLogger().info(text("📥 Reloaded settings from disk after import"));
}

} // namespace korvel
