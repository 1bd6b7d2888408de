/*
 * Turns the raw strings of support tickets into what the user reads: the author, the visible text,
 * labels, colours and dates. A message first gets its author from messageAuthorOf, and that author
 * then decides both the caption and whether visibleMessageText strips a closing disclaimer.
 * Backend values are matched exactly, and an unknown one gets a fallback instead of an error. The
 * functions keep no state of their own.
 */
#include "features/support/domain/ticket_texts.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/format/formatters.h"

#include <QLocale>
#include <QStringList>
#include <initializer_list>
#include <optional>

using namespace Qt::StringLiterals;

namespace korvel {

MessageAuthor messageAuthorOf(const QString& senderType, const QString& content)
{
    if (senderType == "device"_L1)
        return MessageAuthor::you;
    if (senderType == "admin"_L1)
        return MessageAuthor::team;
    if (senderType == "ai_agent"_L1)
        return MessageAuthor::automatic;
    // The content counts only for system messages, so a user who types this prefix still reads as
    // the author of the text.
    if (senderType == "system"_L1 && content.startsWith("Diagnostic log tail:"_L1))
        return MessageAuthor::diagnosticLog;
    return MessageAuthor::system;
}

QString localizeMaskTokens(QString text, const QString& maskedLabel)
{
    // Every occurrence is replaced: with the label "hidden", "Key [key removed] sent" becomes "Key
    // hidden sent".
    for (const QLatin1StringView token : {"[token removed]"_L1, "[key removed]"_L1, "[email removed]"_L1})
        text.replace(token, maskedLabel);
    return text;
}

QString visibleMessageText(MessageAuthor author, const QString& content, const QString& maskedLabel)
{
    QString text = localizeMaskTokens(content, maskedLabel);
    // Only automatic answers lose a footer; a person who quotes the disclaimer keeps it.
    if (author != MessageAuthor::automatic)
        return text;
    for (const QLatin1StringView sentence :
         {"_This is an automatic answer written by AI. A person on the team will read your ticket._"_L1,
          "_This is an automated AI response. A human agent will review your ticket shortly._"_L1}) {
        // The rule and the sentence must be the very end of the text, so "Hi" followed by this
        // footer becomes "Hi", while a footer with anything after it stays.
        const QString footer = "\n\n---\n"_L1 + sentence;
        if (text.endsWith(footer))
            text.chop(footer.size());
    }
    return text;
}

QString messageAuthorLabel(MessageAuthor author)
{
    switch (author) {
    case MessageAuthor::you:
        return AppLocalizations::tr(u"messages.authorYou"_s);
    case MessageAuthor::automatic:
        return AppLocalizations::tr(u"messages.authorAutomatic"_s);
    // System lines and diagnostic logs share the team's caption. The switch names each enumerator
    // and has no default, so a compiler can warn when a new author is added.
    case MessageAuthor::team:
    case MessageAuthor::system:
    case MessageAuthor::diagnosticLog:
        break;
    }
    return AppLocalizations::tr(u"messages.authorTeam"_s, {}, {{u"appName"_s, BrandConfig::current().displayName()}});
}

namespace {

struct TicketTextKey {
    QLatin1StringView value;
    const char* key;
};

// The translation key that stands for `value` in `table`, or none.
std::optional<QString> ticketTextKey(const QString& value, std::initializer_list<TicketTextKey> table)
{
    // An exact, case-sensitive scan in table order; the first match wins.
    for (const TicketTextKey& entry : table)
        if (value == entry.value)
            return QString::fromLatin1(entry.key);
    return std::nullopt;
}

} // namespace

QString ticketStatusLabel(const QString& status)
{
    const std::optional<QString> key = ticketTextKey(status, {{"open"_L1, "support.statusOpen"},
                                                      {"in_progress"_L1, "support.statusInProgress"},
                                                      {"waiting_for_customer"_L1, "support.statusWaiting"},
                                                      {"resolved"_L1, "support.statusResolved"},
                                                      {"closed"_L1, "support.statusClosed"}});
    return AppLocalizations::tr(key.value_or(u"support.statusOther"_s));
}

QString ticketCategoryLabel(const QString& category)
{
    if (const std::optional<QString> key = ticketTextKey(category, {{"general"_L1, "createTicket.categoryGeneral"},
                                                            {"billing"_L1, "createTicket.categoryBilling"},
                                                            {"technical"_L1, "createTicket.categoryTechnical"},
                                                            {"feature_request"_L1, "createTicket.categoryFeatureRequest"}}))
        return AppLocalizations::tr(*key);
    // A category without a translation is made readable from its id: "bug_report" becomes "Bug
    // Report". Skipping empty parts guarantees that word[0] exists, even for doubled underscores,
    // and an empty id gives an empty label.
    QStringList words = QString(category).replace(u'_', u' ').split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words)
        word[0] = word[0].toUpper();
    return words.join(u' ');
}

QColor ticketStatusColor(const QString& status, Brand brand)
{
    // The open status is the only one whose colour depends on the brand; two brands have their own
    // and the others share the one after the switch.
    if (status == "open"_L1) {
        switch (brand) {
        case Brand::korvel:
            return QColor::fromRgba(0xFFD73555);
        case Brand::murello:
            return QColor::fromRgba(0xFF03BEFE);
        case Brand::ostrane:
        case Brand::dunvale:
            break;
        }
        return QColor::fromRgba(0xFF4EA1FF);
    }
    if (status == "in_progress"_L1)
        return QColor::fromRgba(0xFF0D9488);
    if (status == "waiting_for_customer"_L1)
        return QColor::fromRgba(0xFFB45309);
    if (status == "resolved"_L1)
        return QColor::fromRgba(0xFF15803D);
    // Closed tickets and unknown statuses both end here.
    return QColor::fromRgba(0xFF64748B);
}

QString ticketUpdatedText(const QString& iso, Instant now, const Formatters& formatters)
{
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid())
        return iso;
    const QDateTime local = at.toLocalTime();
    // Whole days, truncated towards zero, so a time ahead counts as recent.
    const qint64 days = (now - fromDateTime(local)).count() / 86'400'000'000LL;
    // An update 6 days and 23 hours old counts as 6 and is shown relatively; at exactly 7 days the
    // date takes over. A time ahead gives zero or a negative count and stays relative.
    if (days < 7)
        return formatters.formatRelativeTime(local);
    // Numeric day, month and a full year, in the locale's order.
    QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    // Widens a pattern such as "dd/MM/yy" to "dd/MM/yyyy". Without the check, a pattern that
    // already has four letters would have each "yy" doubled to eight in all.
    if (!pattern.contains("yyyy"_L1))
        pattern.replace("yy"_L1, "yyyy"_L1);
    return QLocale().toString(local.date(), pattern);
}

} // namespace korvel
