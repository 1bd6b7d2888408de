#pragma once

#include "core/errors/result.h"
#include "core/providers/state_notifier.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/settings_repository.h"
#include "features/settings/domain/settings_store.h"
#include "features/settings/domain/settings_texts.h"
#include "features/settings/presentation/setting_writes_in_flight.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QVariant>
#include <functional>
#include <memory>
#include <qcorotask.h>

namespace korvel {

// Changes the user's settings, which the settings store holds. Every change
// is shown at once, written through the repository and taken back when the
// repository refuses or fails the write, unless a newer change of the field
// replaced it meanwhile. Once disposed it shows nothing more.
class SettingsNotifier final : public StateNotifierBase {
    Q_OBJECT
    Q_PROPERTY(korvel::SettingsState state READ state NOTIFY stateChanged)
    Q_PROPERTY(int savedMarker READ savedMarker NOTIFY savedMarkerChanged)
    Q_PROPERTY(int saveFailedMarker READ saveFailedMarker NOTIFY saveFailedMarkerChanged)
public:
    // The first-launch download folder; may throw.
    using FolderResolver = std::function<QString()>;
    // Applies the application proxy (none clears it) to the shared HTTP clients.
    using ProxyApplier = std::function<void(const std::optional<QString>&)>;

    // Takes the store as it stands (the defaults, or what a store filled
    // from storage or an earlier notifier holds) and loads the stored
    // settings into it.
    SettingsNotifier(std::shared_ptr<SettingsStore> store, std::shared_ptr<SettingsRepository> repository,
                     FolderResolver firstLaunchFolder, ProxyApplier applyProxy, QObject* parent = nullptr);
    ~SettingsNotifier() override;

    const SettingsState& state() const { return m_store->settings(); }
    const std::shared_ptr<SettingsStore>& store() const { return m_store; }

    int savedMarker() const { return m_savedMarker; }
    int saveFailedMarker() const { return m_saveFailedMarker; }
    bool isAlive() const { return m_alive; }
    // Completes when the load started at construction has finished.
    QFuture<void> initialized() const { return m_initialized; }

    // The one write path: the setting's bounds and rules decide what is
    // written, the change is shown and stored, and a refusal is taken back.
    // Answers whether the store accepted the write; an ignored change
    // answers false and touches nothing.
    template <class T> QCoro::Task<bool> set(const Setting<T>& setting, std::type_identity_t<T> value);
    // The write path for QML, by key. An unknown key, a setting nobody
    // changes or a value of another type is refused with a warning and
    // nothing is written; true when the write was started.
    Q_INVOKABLE bool setValue(const QString& key, const QVariant& value);

    // The default download selection: the three keys are written as one,
    // each update after the one before it.
    QCoro::Task<> updateDefaultDownloadSelection(DownloadFileType fileType, DownloadQualityIntent intent,
                                                 std::optional<PortableQualityTarget> target);

    // Removes every settings key and starts again from the defaults; throws
    // when the store refuses ("Storage refused the settings reset") or fails.
    QCoro::Task<> resetToDefaults();
    QCoro::Task<> reloadFromDisk();
    void dispose();

Q_SIGNALS:
    void savedMarkerChanged(int value);
    void saveFailedMarkerChanged(int value);

private:
    // Shows the value at once, writes it and takes it back when refused.
    template <class T> QCoro::Task<bool> persist(const Setting<T>& setting, T value);
    // Writes the value and shows it only once accepted.
    template <class T> QCoro::Task<bool> showOnceWritten(const Setting<T>& setting, T value);
    template <class T> void show(T SettingsState::*field, const T& value) {
        SettingsState next = state();
        next.*field = value;
        publish(std::move(next));
    }
    void applyProxy(const std::optional<QString>& proxy);
    static void logSaved(const char* prefix, const QString& value);
    static void logRefused();
    static void logNotWritable(const QString& key);
    static QCoro::Task<> start(QPointer<SettingsNotifier> self, std::shared_ptr<QPromise<void>> done);
    QCoro::Task<> init();
    QCoro::Task<> resolveDownloadPath();
    QCoro::Task<> runSelectionUpdate(std::optional<QFuture<void>> predecessor, DownloadFileType fileType,
                                     DownloadQualityIntent intent,
                                     std::optional<PortableQualityTarget> target);
    QCoro::Task<bool> writeSelection(const SettingsState& snapshot, DownloadFileType fileType,
                                     DownloadQualityIntent intent,
                                     std::optional<PortableQualityTarget> target);
    QCoro::Task<> reloadChoice();
    void bumpSaved();
    void bumpSaveFailed();
    void publish(SettingsState next) {
        if (m_alive)
            m_store->setSettings(std::move(next));
    }

    std::shared_ptr<SettingsStore> m_store;
    std::shared_ptr<SettingsRepository> m_repository;
    FolderResolver m_firstLaunchFolder;
    ProxyApplier m_applyProxy;
    int m_savedMarker = 0;
    int m_saveFailedMarker = 0;
    bool m_alive = true;
    QFuture<void> m_initialized;
    std::shared_ptr<QPromise<void>> m_pendingSelection;
    SettingWritesInFlight m_inFlight;
};

// How a value reads in the log line of an accepted write.
template <class T> QString describeSettingValue(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, int>)
        return QString::number(value);
    else if constexpr (std::is_same_v<T, QStringList>)
        return QStringLiteral("[") + value.join(QStringLiteral(", ")) + u']';
    else if constexpr (requires { displayName(value); })
        return displayName(value);
    else if constexpr (std::is_enum_v<T>)
        return toString(value);
    else if constexpr (std::is_convertible_v<T, QString>)
        return value;
    else
        return QString();
}

template <class T>
QCoro::Task<bool> SettingsNotifier::set(const Setting<T>& setting, std::type_identity_t<T> value) {
    QPointer<SettingsNotifier> self(this);
    if (!setting.writable || !setting.field) {
        logNotWritable(setting.key);
        co_return false;
    }
    const std::optional<T> admitted = setting.admit(value);
    if (!admitted || (setting.unchangedIgnored && state().*setting.field == *admitted))
        co_return false;
    bool written = false;
    if (setting.shownAfterWrite) {
        auto writing = showOnceWritten(setting, *admitted);
        written = co_await std::move(writing);
    } else {
        auto writing = persist(setting, *admitted);
        written = co_await std::move(writing);
    }
    if (!written || !self)
        co_return written;
    if constexpr (std::is_same_v<T, std::optional<QString>>)
        if (setting.key == Settings::proxyUrl.key)
            applyProxy(*admitted);
    if (setting.savedLog)
        logSaved(setting.savedLog,
                 setting.describe ? setting.describe(*admitted) : describeSettingValue(*admitted));
    co_return true;
}

template <class T> QCoro::Task<bool> SettingsNotifier::persist(const Setting<T>& setting, T value) {
    QPointer<SettingsNotifier> self(this);
    const quint64 ticket = m_inFlight.begin(setting.key, state().*setting.field, value);
    show(setting.field, value);

    // The write finishes even when the notifier goes away meanwhile.
    const std::shared_ptr<SettingsRepository> repository = m_repository;
    auto writing = repository->save(setting, value);
    const Caught<bool> saved = co_await caught(std::move(writing));
    const bool written = saved.dataOrNull().value_or(false);
    const std::exception_ptr error = saved.exceptionOrNull();
    if (written) {
        if (self) {
            m_inFlight.accepted(setting.key, ticket);
            if (m_alive)
                bumpSaved();
        }
        co_return true;
    }
    if (!error)
        logRefused();
    if (self) {
        const std::optional<T> back = m_inFlight.refused(setting.key, ticket, state().*setting.field);
        if (m_alive) {
            if (back)
                show(setting.field, *back);
            bumpSaveFailed();
        }
    }
    if (error)
        std::rethrow_exception(error);
    co_return false;
}

template <class T> QCoro::Task<bool> SettingsNotifier::showOnceWritten(const Setting<T>& setting, T value) {
    QPointer<SettingsNotifier> self(this);
    const std::shared_ptr<SettingsRepository> repository = m_repository;
    auto writing = repository->save(setting, value);
    const bool written = co_await std::move(writing);
    if (!self || !m_alive)
        co_return written;
    if (written) {
        show(setting.field, value);
        bumpSaved();
    } else {
        bumpSaveFailed();
    }
    co_return written;
}

} // namespace korvel
