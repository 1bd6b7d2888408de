/*
 * Decides whether environment values may change the brand, browser experience or timer periods of
 * a running program. Each switch passes the same folder gate first and then checks its own value
 * strictly, giving nullopt for whatever it does not accept. Timers go through testPeriodOr, which
 * gathers the variable, the program's folder and the build's folder and falls back to the timer's
 * own period.
 */
#include "core/config/test_brand_switch.h"

#include "core/config/build_constants.h"

#include <QFile>
#include <QFileInfo>

namespace korvel {

namespace {

bool switchAllowed(const QByteArray& wanted, const QString& programFolder, const QString& switchFolder)
{
    if (wanted.isEmpty() || switchFolder.isEmpty() || programFolder.isEmpty())
        return false;
    // Canonical paths make a symlinked route to the folder match. They are empty for a folder that
    // does not exist, so without the emptiness test two missing folders would compare equal.
    const QString running = QFileInfo(programFolder).canonicalFilePath();
    return !running.isEmpty() && running == QFileInfo(switchFolder).canonicalFilePath();
}

} // namespace

std::optional<Brand> testBrandSwitch(const QByteArray& wanted, const QString& programFolder,
                                     const QString& switchFolder)
{
    if (!switchAllowed(wanted, programFolder, switchFolder))
        return std::nullopt;
    // brandFromString falls back to a brand for any text; a misspelt switch
    // must not start one.
    for (Brand brand : {Brand::korvel, Brand::murello, Brand::ostrane, Brand::dunvale})
        if (brandName(brand) == QString::fromUtf8(wanted))
            return brand;
    return std::nullopt;
}

std::optional<BrowserExperience> testBrowserExperienceSwitch(const QByteArray& wanted, const QString& programFolder,
                                                             const QString& switchFolder)
{
    if (!switchAllowed(wanted, programFolder, switchFolder) || wanted != "companion")
        return std::nullopt;
    return BrowserExperience::companion;
}

std::optional<std::chrono::seconds> testPeriodSwitch(const QByteArray& wanted, const QString& programFolder,
                                                     const QString& switchFolder, std::chrono::seconds longest)
{
    // At most nine digits, so the largest value, 999999999, fits an int and toInt cannot overflow.
    if (!switchAllowed(wanted, programFolder, switchFolder) || wanted.size() > 9)
        return std::nullopt;
    for (const char digit : wanted)
        if (digit < '0' || digit > '9')
            return std::nullopt;
    const int seconds = wanted.toInt();
    if (seconds < 1 || seconds > longest.count())
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

std::chrono::seconds testPeriodOr(const char* variable, std::chrono::seconds own)
{
    // An unset variable reads as empty and yields `own`, which is also the upper limit: with 300
    // s, "5" gives 5 s while "0" and "301" give 300 s.
    return testPeriodSwitch(qgetenv(variable), runningProgramFolder(), QString::fromUtf8(build::kBrandSwitchFolder), own)
        .value_or(own);
}

QString runningProgramFolder()
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

} // namespace korvel
