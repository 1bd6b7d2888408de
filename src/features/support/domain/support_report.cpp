/*
 * Gathers what a support request says about the device and its failed downloads. The report's
 * fields become an aligned plain text, failed downloads are picked newest first and each can be
 * put into one short line, and two free functions name the operating system and the language.
 * Error details pass through the scrubber in one shared method, which the one-line description
 * uses as well.
 */
#include "features/support/domain/support_report.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/pii_scrubber.h"
#include "features/download_model/domain/entities/download_error_code.h"

#include <QSysInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

QString SupportReport::toPlainText() const
{
    QString text = u"--- "_s + AppLocalizations::appName() + u" diagnostics ---\n"_s;
    text += u"App:      "_s + appVersion + u'\n';
    text += u"OS:       "_s + operatingSystem + u'\n';
    text += u"Language: "_s + language + u'\n';
    text += u"Engine:   "_s + engine + u'\n';
    text += u"Proxy:    "_s + (proxy ? u"on"_s : u"off"_s) + u'\n';
    text += u"Parallel: "_s + QString::number(parallelDownloads) + u'\n';
    // Nine columns and a space line the statuses up with the fixed labels above, which are ten
    // wide. A longer tool name is not cut; it only pushes its status to the right.
    for (const auto& [id, status] : tools)
        text += id.leftJustified(9) + u' ' + status + u'\n';
    if (!recentFailures.isEmpty()) {
        text += u"\nRecent failures:\n"_s;
        for (const QString& failure : recentFailures)
            text += u"  - "_s + failure + u'\n';
    }
    // The text ends without a line feed, nor a blank tail of the last line.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

std::optional<QString> SupportReport::errorDetailOf(const DownloadEntity& download)
{
    // Trimmed first, so a detail of blanks alone counts as none.
    const QString detail = download.errorDetail().value_or(QString()).trimmed();
    if (detail.isEmpty())
        return std::nullopt;
    return scrubString(detail);
}

QString SupportReport::describeFailure(const DownloadEntity& download)
{
    const std::optional<QString> stored =
        download.errorMessage ? std::optional<QString>(*download.errorMessage) : std::nullopt;
    const auto code = DownloadErrorCodeX::fromStoredMessage(stored);
    // Folds line breaks and runs of blanks into single spaces, so that a failure stays on one
    // line. The detail is scrubbed before the cut below; cutting first could split a piece of text
    // so that the scrubber no longer recognises it.
    QString detail = errorDetailOf(download).value_or(QString()).simplified();
    // A detail of 300 characters becomes its first 240 and an ellipsis, 241 in all.
    if (detail.size() > 240)
        detail = detail.left(240) + u"…"_s;
    // A failure with neither a known code nor a detail still gives a line: its platform, then
    // "unknown".
    QString line = download.platform + u" · "_s + (code ? toString(*code) : u"unknown"_s);
    if (!detail.isEmpty())
        line += u" · "_s + detail;
    return line;
}

QList<DownloadEntity> SupportReport::reportedFailures(const QList<DownloadEntity>& downloads)
{
    QList<DownloadEntity> failed;
    for (const DownloadEntity& download : downloads)
        if (download.status == DownloadStatus::failed)
            failed.append(download);
    // Must come before the cut to eight, which would otherwise keep the first in the list and not
    // the latest. Failures updated at the same time keep their order.
    std::stable_sort(failed.begin(), failed.end(),
                     [](const DownloadEntity& a, const DownloadEntity& b) { return a.updatedAt > b.updatedAt; });
    if (failed.size() > 8)
        failed.resize(8);
    return failed;
}

QString supportOperatingSystem()
{
    return QStringLiteral("linux ") + QSysInfo::prettyProductName() + QStringLiteral(" (kernel ")
        + QSysInfo::kernelVersion() + QLatin1Char(')');
}

QString supportLanguage(const QLocale& locale)
{
    QStringList parts{QLocale::languageToCode(locale.language())};
    // The locale Qt picks for this language and territory when no script is asked for. The script
    // is named only where it differs: Serbian in Serbia gives "sr_RS" in Cyrillic, but
    // "sr_Latn_RS" in Latin script.
    const QLocale usual(locale.language(), locale.territory());
    if (locale.script() != QLocale::AnyScript && locale.script() != usual.script())
        parts << QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        parts << QLocale::territoryToCode(locale.territory());
    return parts.join(QLatin1Char('_'));
}

} // namespace korvel
