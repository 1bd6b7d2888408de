#pragma once

#include "features/support/domain/messages_panel.h"

#include <functional>

namespace korvel {

// Opens the messages panel, or the support screen when the messages
// feature is off. Opening and closing keep the message being written.
class MessagesPanelNotifier final : public MessagesPanel {
    Q_OBJECT
    Q_PROPERTY(korvel::MessagesPanelState state READ state NOTIFY stateChanged)
public:
    struct Deps {
        std::function<bool()> messagesEnabled;
        std::function<void()> openSupportScreen;
    };

    explicit MessagesPanelNotifier(Deps deps, QObject* parent = nullptr);

    Q_INVOKABLE void open() override;
    void openWithCard(DeviceCardDto card, QString failureId) override;
    Q_INVOKABLE void close() override;
    Q_INVOKABLE void setKind(const QString& kind) override;
    Q_INVOKABLE void setMineDifferent(bool different) override;
    Q_INVOKABLE void removeCard() override;
    void sent() override;

private:
    Deps m_deps;
};

} // namespace korvel
