#pragma once

#include "core/network/support_records.h"
#include "core/providers/state_notifier.h"

#include <QObject>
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

// The messages panel as the screens open, fill and close it.
class MessagesPanel : public StateNotifier<MessagesPanelState> {
public:
    using StateNotifier::StateNotifier;

    virtual void open() = 0;
    // A message of kind "problem" about one failure, with its device card.
    virtual void openWithCard(DeviceCardDto card, QString failureId) = 0;
    virtual void close() = 0;
    // The composer's topic ("problem", "idea", "hard", "think", "money"; empty for none).
    virtual void setKind(const QString& kind) = 0;
    virtual void setMineDifferent(bool different) = 0;
    // The card leaves the message; its failure can no longer be different.
    virtual void removeCard() = 0;
    // The message went out: a fresh composition, the panel as it was.
    virtual void sent() = 0;
};

} // namespace korvel
