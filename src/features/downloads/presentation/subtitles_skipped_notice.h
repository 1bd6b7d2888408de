#pragma once

#include "features/download_model/domain/services/download_texts.h"
#include "features/download_model/domain/services/subtitles_skipped_reporter.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {

// The display name of a subtitle language code: the translated name for the
// fifteen languages the app names itself ("English (en-US)" for a regional
// code), else the language's own name, else the code unchanged.
QString subtitleLanguageName(const QString& code, const DownloadTexts& texts);

// Where a download's notice reaches the user: the notification centre, and
// the desktop while the user keeps notifications on.
class DownloadNoticeOutlets {
public:
    virtual ~DownloadNoticeOutlets() = default;
    virtual void addInApp(const QString& title, const QString& body) = 0;
    virtual bool desktopAllowed() const = 0;
    virtual QCoro::Task<> showOnDesktop(QString title, QString body) = 0;
};

// Tells the user that a download went without some of the subtitles asked
// for: always in the app, and on the desktop while notifications are on. A
// failure of the desktop notice is logged and goes no further.
class SubtitlesSkippedNotice final : public SubtitlesSkippedReporter {
public:
    SubtitlesSkippedNotice(std::shared_ptr<const DownloadTexts> texts,
                           std::shared_ptr<DownloadNoticeOutlets> outlets);
    void report(const QStringList& languageCodes) const override;

private:
    std::shared_ptr<const DownloadTexts> m_texts;
    std::shared_ptr<DownloadNoticeOutlets> m_outlets;
};

} // namespace korvel
