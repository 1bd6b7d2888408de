/*
 * Turns an idea's record into translated lines: the ladder text always comes first, and the
 * grouping and the number of people follow only when they apply.
 */
#include "features/support/presentation/messages_idea_texts.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/bidi.h"

using namespace Qt::StringLiterals;

namespace korvel {

QString ideaLadderText(const MyIdeaDto& idea)
{
    if (idea.ladder == "seen"_L1)
        return AppLocalizations::tr(u"messages.ladderSeen"_s);
    if (idea.ladder == "shipped"_L1)
        return AppLocalizations::tr(u"messages.ladderShipped"_s, {},
                                    {{u"appName"_s, BrandConfig::current().displayName()},
                                     {u"version"_s, ltrIsolate(idea.shippedIn.value_or(QString()))}});
    if (idea.ladder == "not_planned"_L1) {
        // Only the three codes named below become part of a translation key. A missing or
        // unfamiliar code takes messages.reason.out_of_scope, so the key never depends on
        // unchecked input.
        const QString code = idea.notPlanned.value_or(QString());
        const bool known = code == "already_possible"_L1 || code == "not_on_platform"_L1 || code == "not_allowed"_L1;
        const QString reason = AppLocalizations::tr(u"messages.reason."_s + (known ? code : u"out_of_scope"_s));
        return AppLocalizations::tr(u"messages.ladderNotPlanned"_s, {}, {{u"reason"_s, reason}});
    }
    // Any ladder value not handled above, an unfamiliar one included, reads as received.
    return AppLocalizations::tr(u"messages.ladderReceived"_s);
}

QStringList ideaLines(const MyIdeaDto& idea)
{
    QStringList lines{ideaLadderText(idea)};
    if (idea.grouped)
        lines.append(AppLocalizations::tr(u"messages.ideaGrouped"_s));
    if (idea.peopleBand >= 10)
        lines.append(AppLocalizations::tr(u"messages.ideaPeople"_s, {},
                                          {{u"count"_s, ltrIsolate(QString::number(idea.peopleBand))}}));
    return lines;
}

} // namespace korvel
