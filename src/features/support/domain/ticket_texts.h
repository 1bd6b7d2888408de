#pragma once

#include "core/config/brand_config.h"
#include "core/platform/clock.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace korvel {

class Formatters;

// Who wrote a message of a support ticket or of the messages panel.
enum class MessageAuthor { you, team, automatic, system, diagnosticLog };

// The author of a ticket message from its sender type; a sender nobody knows reads as a system line.
MessageAuthor messageAuthorOf(const QString& senderType, const QString& content);
// The removed-token marks of the server's scrubber, shown as `maskedLabel`.
QString localizeMaskTokens(QString text, const QString& maskedLabel);
// What the user sees of a message: masks translated, an automatic answer without its disclaimer.
QString visibleMessageText(MessageAuthor author, const QString& content, const QString& maskedLabel);
// The caption's name of the author.
QString messageAuthorLabel(MessageAuthor author);

QString ticketStatusLabel(const QString& status);
QString ticketCategoryLabel(const QString& category);
QColor ticketStatusColor(const QString& status, Brand brand);

// A ticket's last update as the tickets list shows it: relative within a
// week (also ahead), the numeric date after, the text itself when it is no time.
QString ticketUpdatedText(const QString& iso, Instant now, const Formatters& formatters);

} // namespace korvel
