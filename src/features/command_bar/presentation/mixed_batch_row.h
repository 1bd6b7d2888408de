#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One of a source row's organisation lines: the library folder or the
// player playlist its downloads go into.
class MixedBatchOrganization {
    Q_GADGET
    QML_VALUE_TYPE(mixedBatchOrganization)
    QML_UNCREATABLE("Made by the mixed batch import")
    Q_PROPERTY(bool isFolder MEMBER isFolder)
    Q_PROPERTY(bool ticked MEMBER ticked)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool enabled MEMBER enabled)
public:
    bool isFolder = false;
    bool ticked = false;
    QString label;
    QString name;
    bool enabled = true;
    bool operator==(const MixedBatchOrganization&) const = default;
};

// An entry of the mixed batch as its row shows it: a direct media link or a
// source with its selection and organisation.
class MixedBatchRow {
    Q_GADGET
    QML_VALUE_TYPE(mixedBatchRow)
    QML_UNCREATABLE("Made by the mixed batch import")
    Q_PROPERTY(QString id MEMBER id)
    // "media" or "source".
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString thumbnail MEMBER thumbnail)
    Q_PROPERTY(QString platformIcon MEMBER platformIcon)
    Q_PROPERTY(bool canRetry MEMBER canRetry)
    Q_PROPERTY(int selectionCount MEMBER selectionCount)
    Q_PROPERTY(bool canPick MEMBER canPick)
    Q_PROPERTY(double minimumHeight MEMBER minimumHeight)
    Q_PROPERTY(QList<korvel::MixedBatchOrganization> organization MEMBER organization)
public:
    QString id;
    QString kind;
    QString title;
    QString subtitle;
    QString thumbnail;
    QString platformIcon = QStringLiteral("link");
    bool canRetry = false;
    int selectionCount = 0;
    bool canPick = false;
    double minimumHeight = 0;
    QList<MixedBatchOrganization> organization;
    bool operator==(const MixedBatchRow&) const = default;
};

} // namespace korvel
