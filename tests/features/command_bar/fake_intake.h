/*
 * Sorts text into an input type and pulls the distinct URLs out of it with plain substring and
 * pattern checks, keeping no state between calls. classify first asks parseUrls whether the text
 * holds a list, then tests the trimmed text itself, and the first check that fits decides.
 */
#pragma once

#include "features/url_intake/domain/command_bar_intake.h"

#include <QRegularExpression>
#include <QSet>

namespace korvel::test {

// A classifier and parser with the shape of the intake controller's answers,
// enough to drive the header and the batch dialog without it.
class FakeIntake final : public CommandBarIntake {
public:
    SmartInputType classify(const QString& text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return SmartInputType::empty;
        // Counts distinct URLs, so one link pasted twice is not a list and goes on to the
        // single-link checks.
        if (parseUrls(t).urls.size() > 1)
            return SmartInputType::multipleUrls;
        if (!t.startsWith(QLatin1String("http://")) && !t.startsWith(QLatin1String("https://")))
            return SmartInputType::searchKeyword;
        if (t.contains(QLatin1String("/@")) || t.contains(QLatin1String("/channel/")))
            return SmartInputType::channel;
        // Comes before the video check, so a watch link that also carries list= counts as a
        // playlist.
        if (t.contains(QLatin1String("list=")))
            return SmartInputType::playlist;
        if (t.contains(QLatin1String("youtube.com/watch")) || t.contains(QLatin1String("youtu.be/")) ||
            t.contains(QLatin1String("vimeo.com/")))
            return SmartInputType::singleVideo;
        return SmartInputType::unsupportedUrl;
    }

    BatchImportResult parseUrls(const QString& text) const override
    {
        static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
        static const QRegularExpression comma(QStringLiteral(",\\s+"));
        static const QRegularExpression url(QStringLiteral("https?://\\S+"));
        BatchImportResult result;
        QSet<QString> seen;
        for (const QString& line : text.split(lineBreak)) {
            for (const QString& raw : line.split(comma)) {
                const QString piece = raw.trimmed();
                if (piece.isEmpty())
                    continue;
                QStringList found;
                for (auto it = url.globalMatch(piece); it.hasNext();)
                    found.append(it.next().captured());
                // A piece is invalid only when it holds no URL at all; words beside a URL are
                // dropped without being reported.
                if (found.isEmpty()) {
                    result.invalidEntries.append(piece);
                    continue;
                }
                for (const QString& u : found) {
                    if (seen.contains(u)) {
                        ++result.duplicateCount;
                        continue;
                    }
                    seen.insert(u);
                    result.urls.append(u);
                }
            }
        }
        return result;
    }
};

} // namespace korvel::test
