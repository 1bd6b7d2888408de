#pragma once

#include "core/network/state_cell.h"
#include "features/incidents/domain/failure_advice.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class AdviceShownLog;

// The advice on the failure card of one download: its text, the line that
// the same error came back, the offer of a person, and the record that the
// advice was shown.
class FailureAdviceModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built for one failed download")
    Q_PROPERTY(QString adviceId READ adviceId NOTIFY changed)
    Q_PROPERTY(QString adviceText READ adviceText NOTIFY changed)
    Q_PROPERTY(bool showMeHow READ showMeHow NOTIFY changed)
    Q_PROPERTY(bool sameErrorLine READ sameErrorLine NOTIFY changed)
    Q_PROPERTY(bool offersPerson READ offersPerson NOTIFY changed)
    Q_PROPERTY(QString downloadKey READ downloadKey CONSTANT)
    Q_PROPERTY(QString errorCode READ errorCode CONSTANT)
public:
    struct Actions {
        std::function<void()> talkToPerson;
        std::function<void(const QString& adviceId)> openHelp;
    };

    FailureAdviceModel(std::shared_ptr<StateCell<CardAdvice>> advice, std::shared_ptr<AdviceShownLog> notifier,
                       QString downloadKey, QString errorCode, Actions actions, QObject* parent = nullptr);

    // Empty when the card shows no advice.
    QString adviceId() const { return m_advice->state().adviceId.value_or(QString()); }
    QString adviceText() const;
    bool showMeHow() const;
    bool sameErrorLine() const { return m_advice->state().line; }
    bool offersPerson() const { return m_advice->state().person; }
    QString downloadKey() const { return m_downloadKey; }
    QString errorCode() const { return m_errorCode; }

    Q_INVOKABLE void recordShown(const QString& adviceId, const QString& downloadKey, const QString& errorCode);
    Q_INVOKABLE void talkToPerson();
    Q_INVOKABLE void openHelp();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<StateCell<CardAdvice>> m_advice;
    std::shared_ptr<AdviceShownLog> m_notifier;
    QString m_downloadKey;
    QString m_errorCode;
    Actions m_actions;
};

} // namespace korvel
