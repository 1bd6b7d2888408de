#pragma once

#include "core/network/support_records.h"
#include "core/platform/clock.h"

#include <QObject>
#include <QStringList>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class IncidentSeenLog;
class SupportLocalStore;

// What the maker says about the incident behind a failure: corrections of
// what the user saw before, the cause, the advice, the progress ladder, how
// many are affected and when it was last updated.
// A step of the progress ladder: its text and its mark.
class IncidentLadderStep {
    Q_GADGET
    QML_VALUE_TYPE(incidentLadderStep)
    QML_UNCREATABLE("Made by the incident note")
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString mark MEMBER mark)
public:
    QString label;
    QString mark;
    bool operator==(const IncidentLadderStep&) const = default;
};

class IncidentNoteModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the failure section")
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QStringList corrections READ corrections NOTIFY changed)
    Q_PROPERTY(QString cause READ cause NOTIFY changed)
    Q_PROPERTY(QString advice READ advice NOTIFY changed)
    Q_PROPERTY(QString signInUnlikely READ signInUnlikely NOTIFY changed)
    Q_PROPERTY(QList<korvel::IncidentLadderStep> ladder READ ladder NOTIFY changed)
    Q_PROPERTY(QString band READ band NOTIFY changed)
    Q_PROPERTY(QString update READ update NOTIFY changed)
    // Changes with every new revision of the incident.
    Q_PROPERTY(QString revision READ revision NOTIFY changed)
public:
    IncidentNoteModel(std::shared_ptr<SupportLocalStore> local, std::shared_ptr<IncidentSeenLog> recorder,
                      std::shared_ptr<const Clock> clock, QObject* parent = nullptr);

    void setIncident(IncidentDto incident, bool signInSuppressed);

    QString label() const;
    QStringList corrections() const;
    QString cause() const;
    QString advice() const;
    // Empty unless signing in is unlikely to help.
    QString signInUnlikely() const;
    // An IncidentLadderStep each, marked "done", "current" or "open"; one
    // step marked "only" for an incident that can't be fixed.
    QList<IncidentLadderStep> ladder() const;
    QString band() const;
    QString update() const;
    QString revision() const;

    // Records that the user saw this revision, with its corrections.
    Q_INVOKABLE void recordSeen();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<SupportLocalStore> m_local;
    std::shared_ptr<IncidentSeenLog> m_recorder;
    std::shared_ptr<const Clock> m_clock;
    IncidentDto m_incident;
    bool m_signInSuppressed = false;
};

} // namespace korvel
