#pragma once

#include "features/support/presentation/ticket_messages_model.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class MessagesComposerModel;
class MessagesPanel;
class MessagesPanelSources;
class SupportLocalStore;
struct LocalLine;

// The text of a timeline line; none for a line this build cannot show.
using LocalLineText = std::function<std::optional<QString>(const LocalLine&)>;

// The messages panel beside the shell: open or closed, one timeline of the
// conversation with the team and the lines this device wrote, oldest first,
// and the unread answers its strip button counts. Opening it marks
// everything read and refreshes the conversation and the incident feed; an
// answer that arrives while it is open counts as read too. The timeline is
// keyed: a change of the conversation or the lines moves only the rows it
// touches.
class MessagesPanelModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(korvel::TicketMessagesModel* lines READ lines CONSTANT)
    Q_PROPERTY(korvel::MessagesComposerModel* composer READ composer CONSTANT)
    Q_PROPERTY(bool enabled READ enabled NOTIFY readingChanged)
    Q_PROPERTY(int unread READ unread NOTIFY readingChanged)
    Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY readingChanged)
    Q_PROPERTY(bool hasConversation READ hasConversation NOTIFY readingChanged)
    Q_PROPERTY(QString teamLine READ teamLine NOTIFY readingChanged)
    Q_PROPERTY(bool deleteFailed READ deleteFailed NOTIFY deleteFailedChanged)
    // Each idea as {words, lines}: its words, then what the list says under them.
    Q_PROPERTY(QVariantList ideas READ ideas NOTIFY ideasChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY timelineChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY timelineChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY timelineChanged)
public:
    MessagesPanelModel(std::shared_ptr<MessagesPanel> panel, std::shared_ptr<SupportLocalStore> local,
                       LocalLineText lineText, std::shared_ptr<MessagesPanelSources> sources,
                       MessagesComposerModel* composer = nullptr, QObject* parent = nullptr);
    ~MessagesPanelModel() override;

    bool isOpen() const;
    TicketMessagesModel* lines() { return &m_lines; }
    // None where the panel only shows the timeline.
    MessagesComposerModel* composer() const { return m_composer; }
    bool enabled() const;
    bool hasConversation() const;
    // The team and when it usually answers, in local time.
    QString teamLine() const;
    bool deleteFailed() const { return m_deleteFailed; }
    QVariantList ideas() const { return m_ideas; }
    int unread() const;
    // The count as the badge shows it: "99+" from 100 on.
    QString unreadBadge() const;
    // The first load of the conversation runs with nothing to show yet.
    bool loading() const;
    // The last load of the conversation failed.
    bool failed() const;
    // Nothing to show: no thread and no line of this device.
    bool empty() const;

    // The strip button: opens the panel (or the support screen while the
    // messages feature is off), or closes an open one.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void close();
    Q_INVOKABLE void retry();
    // The update dialog of the offer a crash-fix line names.
    Q_INVOKABLE void showUpdate();
    // After the user confirmed: the conversation goes at the desk, then
    // here, unless the panel closed meanwhile.
    Q_INVOKABLE void deleteConversation();

Q_SIGNALS:
    void openChanged();
    void readingChanged();
    void timelineChanged();
    void deleteFailedChanged();
    void ideasChanged();

private:
    void rebuild();
    QCoro::Task<> deleteEverywhere();
    QCoro::Task<> loadIdeas();
    void setDeleteFailed(bool failed);

    std::shared_ptr<MessagesPanel> m_panel;
    std::shared_ptr<SupportLocalStore> m_local;
    LocalLineText m_lineText;
    std::shared_ptr<MessagesPanelSources> m_sources;
    TicketMessagesModel m_lines;
    MessagesComposerModel* m_composer;
    bool m_wasOpen = false;
    bool m_deleteFailed = false;
    QVariantList m_ideas;
    struct DrawnMessages;
    std::unique_ptr<DrawnMessages> m_drawn;
};

} // namespace korvel
