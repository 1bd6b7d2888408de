#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class PreferenceStore;

// The quality fallback switch of the downloads page. It writes its key
// straight to the store, bypassing the settings notifier: no saved notice,
// nothing taken back; after the write every reader is told to read the key
// again, so a refused write simply shows the old value.
class SettingsQualityFallback final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell")
    Q_PROPERTY(bool on READ on NOTIFY changed)
public:
    // `read` answers what the downloads read now; `invalidate` makes them
    // read the key again.
    SettingsQualityFallback(std::shared_ptr<PreferenceStore> preferences, std::function<bool()> read,
                            std::function<void()> invalidate, QObject* parent = nullptr);

    bool on() const { return m_read(); }
    QCoro::Task<> toggle();
    // Removes the key, so the fallback is on again; throws "Storage refused
    // the quality fallback reset" when the store refuses. Either way the
    // store is read again and the readers are told.
    QCoro::Task<> reset();
    Q_INVOKABLE void flip();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<PreferenceStore> m_preferences;
    std::function<bool()> m_read;
    std::function<void()> m_invalidate;
};

} // namespace korvel
