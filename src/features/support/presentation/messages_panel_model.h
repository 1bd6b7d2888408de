#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class MessagesComposerModel;
class MessagesPanel;
class MessagesReading;
class SupportLocalStore;
struct LocalLine;

// The text of a timeline line; none for a line this build cannot show.
using LocalLineText = std::function<std::optional<QString>(const LocalLine&)>;

// The local lines of the messages timeline that have a text, oldest first.
class MessagesTimelineModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by MessagesPanelModel")
public:
    enum Role { TextRole = Qt::UserRole + 1, TimeRole };

    MessagesTimelineModel(std::shared_ptr<SupportLocalStore> local, LocalLineText lineText,
                          QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        QString text;
        QString time;
    };
    void rebuild();

    std::shared_ptr<SupportLocalStore> m_local;
    LocalLineText m_lineText;
    QList<Row> m_rows;
};

// The messages panel beside the shell: open or closed, its timeline, and
// the unread answers its strip button counts. Opening it marks everything
// read and refreshes the conversation and the incident feed; an answer that
// arrives while it is open counts as read too.
class MessagesPanelModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(korvel::MessagesTimelineModel* lines READ lines CONSTANT)
    Q_PROPERTY(korvel::MessagesComposerModel* composer READ composer CONSTANT)
    Q_PROPERTY(bool enabled READ enabled NOTIFY readingChanged)
    Q_PROPERTY(int unread READ unread NOTIFY readingChanged)
    Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY readingChanged)
public:
    MessagesPanelModel(std::shared_ptr<MessagesPanel> panel, std::shared_ptr<SupportLocalStore> local,
                       LocalLineText lineText, std::shared_ptr<MessagesReading> reading,
                       MessagesComposerModel* composer = nullptr, QObject* parent = nullptr);

    bool isOpen() const;
    bool enabled() const;
    int unread() const;
    // The count as the badge shows it: "99+" from 100 on.
    QString unreadBadge() const;
    MessagesTimelineModel* lines() { return &m_lines; }
    // None where the panel only shows the timeline.
    MessagesComposerModel* composer() const { return m_composer; }
    // The strip button: opens the panel (or the support screen while the
    // messages feature is off), or closes an open one.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void openChanged();
    void readingChanged();

private:
    std::shared_ptr<MessagesPanel> m_panel;
    MessagesTimelineModel m_lines;
    std::shared_ptr<MessagesReading> m_reading;
    MessagesComposerModel* m_composer;
    bool m_wasOpen = false;
};

} // namespace korvel
