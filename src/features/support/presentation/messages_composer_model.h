#pragma once

#include "core/platform/clock.h"
#include "features/support/domain/incident_rules.h"
#include "features/support/presentation/messages_composer_port.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class MessagesPanel;
class SupportConversation;
class DesktopFiles;
class SupportLocalStore;

// The foot of the messages panel: a topic, the words, the card of a failed
// download with its title, today's log, the mine-is-different mark, what
// will be sent, and the send. The topic, the card and the mark belong to the
// panel's state and outlive the panel; the words and the chips do not.
class MessagesComposerModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString cardSite READ cardSite NOTIFY changed)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY changed)
    Q_PROPERTY(bool mineDifferent READ mineDifferent NOTIFY changed)
    Q_PROPERTY(QString attachableSite READ attachableSite NOTIFY changed)
    Q_PROPERTY(bool showsStarters READ showsStarters NOTIFY changed)
    Q_PROPERTY(bool includeLog READ includeLog WRITE setIncludeLog NOTIFY changed)
    Q_PROPERTY(bool includeTitle READ includeTitle WRITE setIncludeTitle NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool sendFailed READ sendFailed NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool secretWarning READ secretWarning NOTIFY changed)
    // A message about money links the brand's terms, where the brand has a page of them.
    Q_PROPERTY(bool showsTerms READ showsTerms NOTIFY changed)
    Q_PROPERTY(bool termsOpenFailed READ termsOpenFailed NOTIFY changed)
public:
    struct Services {
        std::shared_ptr<MessagesPanel> panel;
        std::shared_ptr<SupportConversation> conversation;
        std::shared_ptr<SupportLocalStore> local;
        std::shared_ptr<const Clock> clock;
        // Everything else the composer asks for; required.
        std::shared_ptr<MessagesComposerPort> port;
        // Opens the terms page in the system's browser.
        std::shared_ptr<DesktopFiles> desktop;
        // The brand's terms page; none for a brand without one.
        std::optional<QUrl> termsPage;
    };

    explicit MessagesComposerModel(Services services, QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString kind() const;
    bool hasCard() const;
    QString cardSite() const;
    bool mineDifferent() const;
    QString attachableSite() const;
    bool showsStarters() const;
    bool includeLog() const { return m_includeLog; }
    void setIncludeLog(bool on);
    bool includeTitle() const { return m_includeTitle; }
    void setIncludeTitle(bool on);
    bool sending() const { return m_sending; }
    bool sendFailed() const { return m_sendFailed; }
    bool canSend() const;
    bool secretWarning() const;
    bool showsTerms() const;
    bool termsOpenFailed() const { return m_termsOpenFailed; }

    // The lines of "What will be sent", as translation keys.
    Q_INVOKABLE QStringList sentItems() const;
    Q_INVOKABLE void setKind(const QString& kind);
    Q_INVOKABLE void setMineDifferent(bool different);
    // The card comes off, and its failure is not offered again while the composer lives.
    Q_INVOKABLE void removeCard();
    Q_INVOKABLE void attachFailure();
    Q_INVOKABLE void removeSecrets();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void send();
    // The failed rows moved: the failure offered for attaching may change.
    void failuresChanged();

    QCoro::Task<> sendMessage();
    // A failed delete of the conversation speaks instead of the failed send.
    void forgetSendFailure();

Q_SIGNALS:
    void changed();

private:
    Services m_services;
    QString m_text;
    bool m_includeLog = false;
    bool m_includeTitle = false;
    bool m_sending = false;
    bool m_sendFailed = false;
    bool m_termsOpenFailed = false;
    std::optional<QString> m_dismissedFailureId;
    std::optional<FailedRow> m_attachable;
};

} // namespace korvel
