#pragma once

#include "core/network/state_cell.h"
#include "core/platform/clock.h"
#include "features/support/domain/incident_rules.h"

#include <QObject>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class FailureRows;
class FixRetries;
class IncidentFeed;
class IncidentNoteModel;
class IncidentSeenLog;
class MessagesPanel;
class SupportLocalStore;

// A line of the device card: its text and its icon.
class SupportCardLine {
    Q_GADGET
    QML_VALUE_TYPE(supportCardLine)
    QML_UNCREATABLE("Made by the failure section")
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString icon MEMBER icon)
public:
    QString text;
    QString icon;
    bool operator==(const SupportCardLine&) const = default;
};

// The block under a failed download: the note of the incident that explains
// it, a short device card, the tell-me-when-fixed control and the way to a
// person. Shown only while the messages feature is on.
class SupportFailureSectionModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built for one failed download")
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(bool hasIncident READ hasIncident NOTIFY changed)
    Q_PROPERTY(korvel::IncidentNoteModel* note READ note CONSTANT)
    Q_PROPERTY(QString cardTitle READ cardTitle CONSTANT)
    Q_PROPERTY(QList<korvel::SupportCardLine> cardLines READ cardLines NOTIFY changed)
    Q_PROPERTY(TellMe tellMe READ tellMe NOTIFY changed)
    Q_PROPERTY(QString tellMeText READ tellMeText NOTIFY changed)
public:
    // The tell-me control: ask to be told, the marks of a request, or the
    // try-again of a fix that is ready.
    enum class TellMe { Ask, FailedHere, TryAgain, Expired, Waiting };
    Q_ENUM(TellMe)

    struct Sources {
        std::shared_ptr<SupportLocalStore> local;
        std::shared_ptr<FailureRows> rows;
        std::shared_ptr<IncidentFeed> feed;
        std::shared_ptr<StateCell<bool>> messagesEnabled;
        std::shared_ptr<StateCell<bool>> signInSuppressed;
        std::shared_ptr<FixRetries> watcher;
        std::shared_ptr<MessagesPanel> panel;
        std::shared_ptr<IncidentSeenLog> recorder;
        std::shared_ptr<const Clock> clock;
        QString appVersion;
        QString os;
    };

    SupportFailureSectionModel(Sources sources, FailedRow row, QObject* parent = nullptr);

    bool isShown() const;
    // Whether an incident explains the failure; the note then tells of it.
    bool hasIncident() const { return m_incident.has_value(); }
    IncidentNoteModel* note() const { return m_note; }
    QString cardTitle() const;
    // A SupportCardLine each; its icon is "reported", "proxyInUse" or "dot".
    QList<SupportCardLine> cardLines() const;
    TellMe tellMe() const;
    QString tellMeText() const;

    // Once the section is first on screen: brings the feed up to date
    // within its usual limits, whether or not anything is shown.
    Q_INVOKABLE void firstShown();
    Q_INVOKABLE void askToBeTold();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void talkToPerson();

Q_SIGNALS:
    void changed();

private:
    std::optional<FailureFacts> facts() const;
    std::optional<TellMeFlag> flag() const;
    void recompute();

    Sources m_sources;
    FailedRow m_row;
    std::optional<IncidentDto> m_incident;
    IncidentNoteModel* m_note;
};

} // namespace korvel
