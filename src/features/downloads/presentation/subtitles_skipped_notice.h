#pragma once

#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

// The display name of a subtitle language code: the translated name for the
// fifteen languages the app names itself ("English (en-US)" for a regional
// code), else the language's own name, else the code unchanged.
QString subtitleLanguageName(const QString& code, const std::function<QString(const QString& key)>& tr);

// Tells the user that a download went without some of the subtitles asked
// for: always in the app, and on the desktop while notifications are on. A
// failure of the desktop notice is logged and goes no further.
class SubtitlesSkippedNotice final : public SubtitlesSkippedReporter {
public:
    struct Deps {
        std::function<QString(const QString& key, const QMap<QString, QString>& arguments)> tr;
        std::function<void(const QString& title, const QString& body)> addInApp;
        std::function<bool()> notificationsEnabled;
        std::function<QCoro::Task<>(QString title, QString body)> showOnDesktop;
        std::function<void(const QString& line)> warn;
    };

    explicit SubtitlesSkippedNotice(Deps deps);
    void report(const QStringList& languageCodes) const override;

private:
    Deps m_deps;
};

} // namespace korvel
