#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// Every fixed text of the capture popup in its launch language, one member a
// key, "{appName}" already replaced.
struct PopupTexts {
    Q_GADGET
    QML_VALUE_TYPE(popupTexts)
    QML_UNCREATABLE("Read from the popup")
    Q_PROPERTY(QString menuOpenApp MEMBER menuOpenApp)
    Q_PROPERTY(QString menuSettings MEMBER menuSettings)
    Q_PROPERTY(QString tooltipMore MEMBER tooltipMore)
    Q_PROPERTY(QString tooltipDismiss MEMBER tooltipDismiss)
    Q_PROPERTY(QString tooltipSnooze MEMBER tooltipSnooze)
    Q_PROPERTY(QString actionDownloadNow MEMBER actionDownloadNow)
    Q_PROPERTY(QString actionMoreOptions MEMBER actionMoreOptions)
    Q_PROPERTY(QString actionOpenInApp MEMBER actionOpenInApp)
    Q_PROPERTY(QString actionWorking MEMBER actionWorking)
    Q_PROPERTY(QString commandNotConfirmed MEMBER commandNotConfirmed)
    Q_PROPERTY(QString downloadNotConfirmed MEMBER downloadNotConfirmed)
    Q_PROPERTY(QString stateDownloadStartedTitle MEMBER stateDownloadStartedTitle)
    Q_PROPERTY(QString stateDownloadCompleteTitle MEMBER stateDownloadCompleteTitle)
    Q_PROPERTY(QString stateDownloadFailedTitle MEMBER stateDownloadFailedTitle)
    Q_PROPERTY(QString stateAuthRequiredTitle MEMBER stateAuthRequiredTitle)
    Q_PROPERTY(QString stateAuthRequiredSubtitle MEMBER stateAuthRequiredSubtitle)
    Q_PROPERTY(QString actionOpenAppForDetails MEMBER actionOpenAppForDetails)
    Q_PROPERTY(QString actionOpenFolder MEMBER actionOpenFolder)
    Q_PROPERTY(QString actionPlay MEMBER actionPlay)
    Q_PROPERTY(QString actionClose MEMBER actionClose)
    Q_PROPERTY(QString typePlaylist MEMBER typePlaylist)
    Q_PROPERTY(QString typeChannel MEMBER typeChannel)
    Q_PROPERTY(QString typeLive MEMBER typeLive)
    Q_PROPERTY(QString typeSearch MEMBER typeSearch)
    Q_PROPERTY(QString badgeLink MEMBER badgeLink)
    Q_PROPERTY(QString snooze30m MEMBER snooze30m)
    Q_PROPERTY(QString snooze1h MEMBER snooze1h)
    Q_PROPERTY(QString snooze4h MEMBER snooze4h)
    Q_PROPERTY(QString snooze1d MEMBER snooze1d)
    Q_PROPERTY(QString snoozeManual MEMBER snoozeManual)
public:
    QString menuOpenApp, menuSettings, tooltipMore, tooltipDismiss, tooltipSnooze;
    QString actionDownloadNow, actionMoreOptions, actionOpenInApp, actionWorking;
    QString commandNotConfirmed, downloadNotConfirmed;
    QString stateDownloadStartedTitle, stateDownloadCompleteTitle, stateDownloadFailedTitle;
    QString stateAuthRequiredTitle, stateAuthRequiredSubtitle;
    QString actionOpenAppForDetails, actionOpenFolder, actionPlay, actionClose;
    QString typePlaylist, typeChannel, typeLive, typeSearch, badgeLink;
    QString snooze30m, snooze1h, snooze4h, snooze1d, snoozeManual;
};

// The popup's table of texts: locale code to key to text, read from the
// "capturePopup" section of the bundled translation files.
using PopupTextTable = QHash<QString, QHash<QString, QString>>;

// The popup's texts in one language, English where that language lacks a
// key, the key itself where English lacks it too.
class PopupStrings final {
public:
    PopupStrings(QString localeCode, PopupTextTable table, QString appName);

    // The fifteen bundled languages' popup sections; a file that cannot be
    // read leaves its language out.
    static PopupTextTable bundledTable();

    const QString& localeCode() const { return m_localeCode; }
    QString lookup(const QString& key) const;
    QString queuePosition(int position, int total) const;
    PopupTexts texts() const;

private:
    QString m_localeCode;
    PopupTextTable m_table;
    QString m_appName;
};

// Whether a locale code is laid out right to left.
bool isRtlLocale(const QString& localeCode);

} // namespace korvel
