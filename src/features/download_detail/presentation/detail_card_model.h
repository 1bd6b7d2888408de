#pragma once

#include "features/download_detail/domain/detail_status_card.h"
#include "features/download_detail/presentation/detail_card_button.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A status card as the panel's card view reads it: the icon in its colour
// role, two lines, the thumbnail, the bar and the buttons the model runs.
class DetailCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The card of a download or an execution")
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString iconRole READ iconRole NOTIFY changed)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl NOTIFY changed)
    Q_PROPERTY(QString fallbackThumbnailUrl READ fallbackThumbnailUrl NOTIFY changed)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY changed)
    Q_PROPERTY(QList<korvel::DetailCardButton> actions READ actions NOTIFY changed)

public:
    using QObject::QObject;

    QString icon() const { return m_card.icon; }
    QString iconRole() const { return m_card.iconRole; }
    QString cardTitle() const { return m_card.title; }
    QString subtitle() const { return m_card.subtitle; }
    virtual QString thumbnailUrl() const = 0;
    virtual QString fallbackThumbnailUrl() const = 0;
    bool hasProgress() const { return m_card.progress.has_value(); }
    double progress() const { return m_card.progress.value_or(0); }
    bool indeterminate() const { return m_card.indeterminate; }
    QList<DetailCardButton> actions() const;
    const DetailStatusCard& card() const { return m_card; }

    // Runs the card button at that index; the view that pressed it shows the outcome.
    Q_INVOKABLE virtual void trigger(int index, QObject* view) = 0;

Q_SIGNALS:
    void changed();

protected:
    DetailStatusCard m_card;
};

} // namespace korvel
