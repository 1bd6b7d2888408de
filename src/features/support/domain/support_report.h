#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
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
    // One line of the recent failures: platform, the stored code's name and the detail.
    static QString describeFailure(const DownloadEntity& download);
    // The stored error detail, trimmed and scrubbed; none when empty.
    static std::optional<QString> errorDetailOf(const DownloadEntity& download);
    // The failed downloads that go into a report: the 8 most recently updated, dismissed ones too.
    static QList<DownloadEntity> reportedFailures(const QList<DownloadEntity>& downloads);
};

// "linux" and the system's version text.
QString supportOperatingSystem();
// The locale's language, script and country codes joined by "_"; the script
// only when it is not the usual one for the language in that country.
QString supportLanguage(const QLocale& locale);

} // namespace korvel
