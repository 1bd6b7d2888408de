#pragma once

#include "core/network/support_records.h"
#include "core/providers/state_notifier.h"

#include <QObject>
#include <functional>
#include <optional>

namespace korvel {

// Whether the messages panel is open, and what a message opened from a
// failure carries.
struct MessagesPanelState {
    Q_GADGET
    Q_PROPERTY(bool open MEMBER open)
    Q_PROPERTY(QString failureId MEMBER failureId)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(bool mineDifferent MEMBER mineDifferent)
public:
    bool open = false;
    // Set when the panel opened to write about one failed download.
    QString failureId;
    std::optional<DeviceCardDto> card;
    // The topic of the message being written ("problem" for a failure);
    // empty when none is chosen.
    QString kind;
    // The user says their case differs from the known incident.
    bool mineDifferent = false;

    bool operator==(const MessagesPanelState& other) const
    {
        return open == other.open && failureId == other.failureId && kind == other.kind
               && mineDifferent == other.mineDifferent && card.has_value() == other.card.has_value()
               && (!card || card->toJson() == other.card->toJson());
    }
};

// Opens the messages panel, or the support screen when the messages
// feature is off. Opening and closing keep the message being written.
class MessagesPanelNotifier final : public StateNotifier<MessagesPanelState> {
    Q_OBJECT
    Q_PROPERTY(korvel::MessagesPanelState state READ state NOTIFY stateChanged)
public:
    struct Deps {
        std::function<bool()> messagesEnabled;
        std::function<void()> openSupportScreen;
    };

    explicit MessagesPanelNotifier(Deps deps, QObject* parent = nullptr);

    Q_INVOKABLE void open();
    // A message of kind "problem" about one failure, with its device card.
    void openWithCard(DeviceCardDto card, QString failureId);
    Q_INVOKABLE void close();
    // The composer's topic ("problem", "idea", "hard", "think", "money"; empty for none).
    Q_INVOKABLE void setKind(const QString& kind);
    Q_INVOKABLE void setMineDifferent(bool different);
    // The card leaves the message; its failure can no longer be different.
    Q_INVOKABLE void removeCard();
    // The message went out: a fresh composition, the panel as it was.
    void sent();

private:
    Deps m_deps;
};

} // namespace korvel
