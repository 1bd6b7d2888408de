#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <utility>

namespace korvel {

// What a support request tells about this installation.
struct SupportReport {
    QString appVersion;
    QString operatingSystem;
    QString language;
    // Tool identifier and status, in the order they were added.
    QList<std::pair<QString, QString>> tools;
    QString engine;
    bool proxy = false;
    int parallelDownloads = 0;
    QStringList recentFailures;

    // The report as the user sees it and as it travels in a message.
    QString toPlainText() const;
};

// "linux" and the system's version text.
QString supportOperatingSystem();
// The locale's language, script and country codes joined by "_"; the script
// only when it is not the usual one for the language in that country.
QString supportLanguage(const QLocale& locale);

} // namespace korvel
