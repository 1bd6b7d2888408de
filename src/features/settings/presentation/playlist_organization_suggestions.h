#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class PreferenceStore;

// Whether a playlist download first offers to file its items into a new
// collection. The state is read from the store once and then held: the
// switch flips at once, before the store has answered.
class PlaylistOrganizationSuggestions final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell")
    Q_PROPERTY(bool on READ on NOTIFY changed)
public:
    explicit PlaylistOrganizationSuggestions(std::shared_ptr<PreferenceStore> preferences, QObject* parent = nullptr);

    bool on() const { return m_on; }
    // The store's answer is not checked: the held state is the choice.
    QCoro::Task<> set(bool on);
    // Removes the key, so the suggestions are on again; either way the store
    // is read again, then a refusal throws "Storage refused the playlist
    // suggestions reset".
    QCoro::Task<> reset();
    Q_INVOKABLE void choose(bool on);
    Q_INVOKABLE void flip();

Q_SIGNALS:
    void changed();

private:
    void reread();

    std::shared_ptr<PreferenceStore> m_preferences;
    bool m_on = true;
};

} // namespace korvel
