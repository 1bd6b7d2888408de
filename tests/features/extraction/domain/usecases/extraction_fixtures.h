/*
 * Loads JSON fixtures from the source tree that KORVEL_SOURCE_DIR points to, as raw Json or parsed
 * video info, and reduces lists to strings or counts that a test can compare in one line.
 */
#pragma once

#include "core/utils/json.h"
#include "features/ytdlp/data/ytdlp/ytdlp_info_json.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

namespace korvel::test {

inline Json loadFixtureJson(const QString& name)
{
    QFile file(qEnvironmentVariable("KORVEL_SOURCE_DIR") + QStringLiteral("/tests/features/extraction/domain/usecases/fixtures/")
               + name);
    // A file that can't be opened gives a default Json and no error, so a wrong name or an unset
    // variable shows only in later checks.
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    return parseJsonLenient(file.readAll());
}

inline YtDlpVideoInfo loadFixtureInfo(const QString& name) { return parseYtDlpInfoJson(loadFixtureJson(name)); }

template <class List> QStringList locatorsOf(const List& qualities)
{
    QStringList locators;
    for (const auto& quality : qualities)
        locators.append(quality.encryptedUrl);
    return locators;
}

template <class List, class Test> int countWhere(const List& list, Test test)
{
    return int(std::count_if(list.cbegin(), list.cend(), test));
}

template <class List> QStringList labelsOf(const List& qualities)
{
    QStringList labels;
    for (const auto& quality : qualities)
        labels.append(quality.qualityText);
    return labels;
}

} // namespace korvel::test
