#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One group of recent failures as its card shows it.
class SupportFailureCard {
    Q_GADGET
    QML_VALUE_TYPE(supportFailureCard)
    QML_UNCREATABLE("Made by the support screen")
    // A number in QML, which knows no 64-bit integers.
    Q_PROPERTY(double latestId READ latestIdNumber)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString subline MEMBER subline)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QStringList hints MEMBER hints)
    Q_PROPERTY(bool offersBrowser MEMBER offersBrowser)
    Q_PROPERTY(bool offersRetry MEMBER offersRetry)
    Q_PROPERTY(bool offersSettings MEMBER offersSettings)
    Q_PROPERTY(bool expanded MEMBER expanded)
public:
    qint64 latestId = 0;
    QString name;
    QString subline;
    QString body;
    QStringList hints;
    bool offersBrowser = false;
    bool offersRetry = false;
    bool offersSettings = false;
    // Whether its row is open; cards show everything.
    bool expanded = false;
    double latestIdNumber() const { return double(latestId); }
    bool operator==(const SupportFailureCard&) const = default;
};

// A category chip of the FAQ; `category` is -1 for all.
class SupportFaqChip {
    Q_GADGET
    QML_VALUE_TYPE(supportFaqChip)
    QML_UNCREATABLE("Made by the FAQ")
    Q_PROPERTY(int category MEMBER category)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(bool dimmed MEMBER dimmed)
public:
    int category = -1;
    QString label;
    int count = 0;
    bool selected = false;
    bool dimmed = false;
    bool operator==(const SupportFaqChip&) const = default;
};

// A question of the FAQ; `heading` is set on the first of a category in the grouped view.
class SupportFaqRow {
    Q_GADGET
    QML_VALUE_TYPE(supportFaqRow)
    QML_UNCREATABLE("Made by the FAQ")
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString question MEMBER question)
    Q_PROPERTY(QString answer MEMBER answer)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(bool expanded MEMBER expanded)
    Q_PROPERTY(bool highlighted MEMBER highlighted)
public:
    QString key;
    QString question;
    QString answer;
    QString heading;
    bool expanded = false;
    bool highlighted = false;
    bool operator==(const SupportFaqRow&) const = default;
};

} // namespace korvel
