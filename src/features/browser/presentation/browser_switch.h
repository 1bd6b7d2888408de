#pragma once

#include "core/providers/state_notifier.h"

#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel {

class PreferenceStore;

// One on-or-off preference of the in-app browser: on until a stored value
// says otherwise. A flip shows at once and is then written; a refused write
// is not reported and the flip stays until the next start.
class BrowserSwitchNotifier final : public StateNotifier<bool> {
    Q_OBJECT
    Q_PROPERTY(bool state READ state NOTIFY stateChanged)
public:
    BrowserSwitchNotifier(std::shared_ptr<PreferenceStore> preferences, QString key, QObject* parent = nullptr);

    const QString& key() const { return m_key; }
    QCoro::Task<> toggle();
    // The same, for a view that does not wait.
    Q_INVOKABLE void flip();

private:
    std::shared_ptr<PreferenceStore> m_preferences;
    QString m_key;
};

} // namespace korvel
