/*
 * Merges the conversation's messages, the notes on incident-linked threads and this device's own
 * lines into one timeline sorted by time, and hands it to the keyed list model. Changes in the
 * sources or the local store lead to a full rebuild, which reuses the lines drawn earlier for
 * unchanged messages. Opening the panel marks everything read, refreshes the sources and loads the
 * ideas; a conversation change while it is open marks read and loads the ideas again. Loading
 * ideas and deleting the conversation are coroutines that check after waiting whether the model
 * still lives before they touch it.
 */
#include "features/support/presentation/messages_panel_model.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/format/formatters.h"
#include "features/support/domain/incident_rules.h"
#include "features/support/domain/ticket_texts.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/support/domain/messages_panel.h"
#include "features/support/presentation/messages_composer_model.h"
#include "features/support/presentation/messages_idea_texts.h"
#include "features/support/domain/messages_panel_sources.h"
#include "features/support/domain/support_local_store.h"

#include <QLocale>
#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Carries the instant a line is sorted by, which is dropped once the order is settled.
struct TimedLine {
    Instant at;
    TicketChatLine line;
};

// The texts every message of one timeline shares, translated once.
struct TimelineTexts {
    // Compares every member, the locale included. A new text that drawn lines depend on belongs in
    // this struct, or a language change would leave old lines on screen.
    bool operator==(const TimelineTexts&) const = default;
    QString masked = AppLocalizations::tr(u"messages.masked"_s);
    QString logRequest = AppLocalizations::tr(u"messages.logRequest"_s);
    QString you = messageAuthorLabel(MessageAuthor::you);
    QString team = messageAuthorLabel(MessageAuthor::team);
    QString automatic = messageAuthorLabel(MessageAuthor::automatic);
    // Dates are drawn in the locale's own way.
    QString locale = QLocale().name();
};

// One message of the conversation as the panel shows it: the user's on the
// end side, the team's and the helper's on the start side under their name
// and time, anything else as a system line with its words as they came.
TicketChatLine messageLine(const ConversationMessageDto& message, const Formatters& formatters,
                           const TimelineTexts& texts, const MessagesPanelSources& sources)
{
    TicketChatLine line;
    // The prefixes "message:", "linked:" and "line:" keep the keys of the three kinds of row
    // apart, even where their own ids are equal.
    line.id = u"message:"_s + message.id;
    const MessageAuthor author = message.author == "you"_L1         ? MessageAuthor::you
                                 : message.author == "team"_L1      ? MessageAuthor::team
                                 : message.author == "automatic"_L1 ? MessageAuthor::automatic
                                                                    : MessageAuthor::system;
    // A system line leaves early: it gets no caption and no card, and its words skip the mask
    // handling below.
    if (author == MessageAuthor::system) {
        line.system = true;
        line.text = message.content;
        return line;
    }
    line.mine = author == MessageAuthor::you;
    // The team's label is the fallback for a missing or empty author name. All the choices are
    // existing strings, so the reference binds without a copy.
    const QString& name = author == MessageAuthor::you         ? texts.you
                          : author == MessageAuthor::automatic ? texts.automatic
                          : message.authorName && !message.authorName->isEmpty() ? *message.authorName
                                                                                 : texts.team;
    line.caption = name + u" · "_s + formatters.formatDateTime(message.createdAt.toLocalTime());
    if (message.card && !message.card->site.isEmpty())
        line.card = AppLocalizations::tr(u"messages.chipCard"_s, {}, {{u"site"_s, sources.siteLabel(message.card->site)}});
    // A log request shows the shared translated text in place of its own content.
    line.text = message.kind == "log_request"_L1 ? texts.logRequest
                                                 : visibleMessageText(author, message.content, texts.masked);
    return line;
}

// The words a thread linked to an incident is about: its first message from
// the user, cut at 40 characters.
std::optional<TicketChatLine> linkedLine(const ConversationThreadDto& thread, const TimelineTexts& texts)
{
    const auto first = std::find_if(thread.messages.begin(), thread.messages.end(), [](const ConversationMessageDto& m) {
        return m.author == "you"_L1 && !m.content.isEmpty();
    });
    // A thread without any words from the user gets no linked line, even when its incident is
    // listed.
    if (first == thread.messages.end())
        return std::nullopt;
    // Mask tokens are replaced before the cut, so that the cut cannot split a token and leave it
    // untranslated.
    QString quote = localizeMaskTokens(first->content, texts.masked);
    const QList<uint> points = quote.toUcs4();
    // Counts code points rather than UTF-16 units, so a surrogate pair is never split. 40 points
    // stay whole; 41 become the first 39 plus the ellipsis, which is 40 again.
    if (points.size() >= 41)
        quote = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 39) + u"…"_s;
    TicketChatLine line;
    line.id = u"linked:"_s + thread.id;
    line.linked = true;
    line.text = AppLocalizations::tr(u"messages.linked"_s, {}, {{u"quote"_s, quote}});
    // Any reason other than "card", a missing one included, takes the wording for a recent link.
    line.caption = AppLocalizations::tr(thread.linkReason == u"card"_s ? u"messages.linkCard"_s : u"messages.linkRecent"_s);
    return line;
}

// Says whether a message would draw the same line as before. It has to cover each field
// messageLine reads; one left out here would keep showing its old value after a reload.
bool sameShownMessage(const ConversationMessageDto& a, const ConversationMessageDto& b)
{
    // Of the card only the site is drawn, so other changes in it do not cause a redraw.
    const auto site = [](const ConversationMessageDto& m) { return m.card ? std::optional(m.card->site) : std::nullopt; };
    return a.author == b.author && a.authorName == b.authorName && a.kind == b.kind && a.content == b.content
           && a.createdAt == b.createdAt && site(a) == site(b);
}

} // namespace

// The line drawn for each message last time: a reload hands back thousands
// of unchanged messages, and their times are costly to format again.
struct MessagesPanelModel::DrawnMessages {
    TimelineTexts texts;
    // Keyed by the bare message id; the message is kept beside its line for the comparison on the
    // next rebuild.
    QHash<QString, std::pair<ConversationMessageDto, TicketChatLine>> byId;
};

// Defined here because the unique_ptr needs the complete DrawnMessages to delete it, and the
// header only declares that type.
MessagesPanelModel::~MessagesPanelModel() = default;

// The panel and the local store must not be null, as both are used during construction; null
// sources throw. The composer is not owned and may be null, but one that is given must outlive its
// use here.
MessagesPanelModel::MessagesPanelModel(std::shared_ptr<MessagesPanel> panel,
                                       std::shared_ptr<SupportLocalStore> local, LocalLineText lineText,
                                       std::shared_ptr<MessagesPanelSources> sources, MessagesComposerModel* composer,
                                       QObject* parent)
    : QObject(parent)
    , m_panel(std::move(panel))
    , m_local(std::move(local))
    , m_lineText(std::move(lineText))
    , m_sources(std::move(sources))
    , m_lines(this)
    , m_composer(composer)
    , m_wasOpen(m_panel->state().open)
{
    if (!m_sources)
        throw std::invalid_argument("the messages panel needs its sources");
    connect(m_panel.get(), &StateNotifierBase::stateChanged, this, [this] {
        const bool open = m_panel->state().open;
        // The panel's state also changes for reasons other than opening, so only a real flip of
        // the open flag goes on. Without this, each such change would mark read and refresh again.
        if (open == m_wasOpen)
            return;
        m_wasOpen = open;
        if (open) {
            m_sources->markRead();
            m_sources->refresh();
            detach(loadIdeas(), this);
        }
        Q_EMIT openChanged();
    });
    connect(m_sources.get(), &StateNotifierBase::stateChanged, this, &MessagesPanelModel::readingChanged);
    // The feed may list an incident no more, or again.
    connect(m_sources.get(), &StateNotifierBase::stateChanged, this, &MessagesPanelModel::rebuild);
    // What arrives while the panel shows it is read.
    connect(m_sources.get(), &MessagesPanelSources::conversationChanged, this, [this] {
        rebuild();
        // A sent message or a deleted conversation may change the ideas too.
        if (isOpen()) {
            m_sources->markRead();
            detach(loadIdeas(), this);
        }
    });
    connect(m_local.get(), &StateNotifierBase::stateChanged, this, &MessagesPanelModel::rebuild);
    if (m_composer) {
        // A send that starts takes the place of a failed delete's line.
        connect(m_composer, &MessagesComposerModel::changed, this, [this] {
            if (m_composer->sending())
                setDeleteFailed(false);
        });
    }
    // Shows what the conversation and the store already hold, without waiting for their first
    // signal.
    rebuild();
}

QString MessagesPanelModel::teamLine() const
{
    // The language in force now, as the ticket chat reads it.
    const Formatters formatters(QLocale(), {}, nullptr);
    const QDateTime now = QDateTime::currentDateTime();
    // The offset carries the sign and daylight saving of this moment: two hours ahead of UTC
    // passes 7200 seconds.
    const std::optional<std::pair<int, int>> window =
        localSupportWindow(m_sources->supportHours(), std::chrono::seconds(now.offsetFromUtc()));
    // Takes minutes after local midnight, so 570 becomes 9:30. The value must lie in 0 to 1439,
    // because QTime has no hour 24.
    const auto at = [&now, &formatters](int minutes) {
        return formatters.formatTime(QDateTime(now.date(), QTime(minutes / 60, minutes % 60)));
    };
    const QString hours = window ? AppLocalizations::tr(u"messages.hours"_s, {},
                                                        {{u"start"_s, at(window->first)}, {u"end"_s, at(window->second)}})
                                 : AppLocalizations::tr(u"messages.hoursUnknown"_s);
    return messageAuthorLabel(MessageAuthor::team) + u" · "_s + hours;
}

// Reads the ideas and signals only when the result differs from what is shown. An empty answer
// clears the list.
QCoro::Task<> MessagesPanelModel::loadIdeas()
{
    const Lifetime life(this);
    // The local copy keeps the sources alive while the coroutine waits, even if the model and its
    // own pointer are gone by then.
    const std::shared_ptr<MessagesPanelSources> sources = m_sources;
    auto reading = sources->myIdeas();
    const QList<MyIdeaDto> ideas = co_await std::move(reading);
    // After the wait the model may have been destroyed, so no member may be touched before this
    // check.
    if (!life)
        co_return;
    QVariantList shown;
    for (const MyIdeaDto& idea : ideas)
        shown.append(QVariantMap{{u"words"_s, u"“"_s + idea.words + u"”"_s}, {u"lines"_s, ideaLines(idea)}});
    if (shown == m_ideas)
        co_return;
    m_ideas = std::move(shown);
    Q_EMIT ideasChanged();
}

bool MessagesPanelModel::hasConversation() const
{
    return m_sources->hasConversation();
}

void MessagesPanelModel::deleteConversation()
{
    detach(deleteEverywhere(), this);
}

// Deletes at the desk first and forgets the local conversation only after that succeeded, so a
// failure leaves the messages visible and the user can try again.
QCoro::Task<> MessagesPanelModel::deleteEverywhere()
{
    const Lifetime life(this);
    const std::shared_ptr<MessagesPanelSources> sources = m_sources;
    auto deleting = sources->deleteAtDesk();
    const bool deleted = co_await std::move(deleting);
    // A panel closed meanwhile leaves everything here as it was.
    if (!life || !isOpen())
        co_return;
    if (!deleted) {
        if (m_composer)
            m_composer->forgetSendFailure();
        setDeleteFailed(true);
        co_return;
    }
    setDeleteFailed(false);
    auto forgetting = sources->forgetConversation();
    co_await std::move(forgetting);
}

// Signals only on a real change, so the composer's handler can call it on every change during a
// send without notifying the view each time.
void MessagesPanelModel::setDeleteFailed(bool failed)
{
    if (failed == m_deleteFailed)
        return;
    m_deleteFailed = failed;
    Q_EMIT deleteFailedChanged();
}

void MessagesPanelModel::rebuild()
{
    // The language in force now: a formatter kept from the first panel
    // would date every message in the language the app started with.
    const Formatters formatters(QLocale(), {}, nullptr);
    // Translated anew on each rebuild, since comparing with the stored texts is how a language
    // change is noticed.
    TimelineTexts texts;
    // Another language draws every message afresh.
    if (!m_drawn || !(m_drawn->texts == texts))
        m_drawn = std::make_unique<DrawnMessages>(DrawnMessages{std::move(texts), {}});
    // The drawn lines are kept in place: a reload mostly brings what was drawn.
    QHash<QString, std::pair<ConversationMessageDto, TicketChatLine>>& drawn = m_drawn->byId;
    qsizetype messages = 0;
    QList<TimedLine> timed;
    for (const ConversationThreadDto& thread : m_sources->conversation().threads) {
        // A thread about an incident the feed still lists says so first.
        if (thread.incidentId && m_sources->incidentListed(*thread.incidentId))
            if (std::optional<TicketChatLine> linked = linkedLine(thread, m_drawn->texts))
                timed.append({fromDateTime(thread.createdAt), std::move(*linked)});
        messages += thread.messages.size();
        for (const ConversationMessageDto& message : thread.messages) {
            // Three cases: a new id is drawn and stored, a changed message is drawn again in
            // place, and an unchanged one reuses its stored line without formatting the date.
            auto earlier = drawn.find(message.id);
            if (earlier == drawn.end())
                earlier = drawn.insert(message.id, {message, messageLine(message, formatters, m_drawn->texts, *m_sources)});
            else if (!sameShownMessage(earlier->first, message))
                *earlier = {message, messageLine(message, formatters, m_drawn->texts, *m_sources)};
            timed.append({fromDateTime(message.createdAt), earlier->second});
        }
    }
    // Messages gone from the conversation are forgotten.
    if (drawn.size() > messages) {
        QSet<QString> present;
        for (const ConversationThreadDto& thread : m_sources->conversation().threads)
            for (const ConversationMessageDto& message : thread.messages)
                present.insert(message.id);
        drawn.removeIf([&](const auto& entry) { return !present.contains(entry.key()); });
    }
    for (const LocalLine& local : m_local->state().lines) {
        // A line without a text is left out of the timeline but stays in the store.
        if (std::optional<QString> text = m_lineText(local)) {
            TicketChatLine line;
            line.id = u"line:"_s + local.id;
            line.system = true;
            line.text = std::move(*text);
            // Only a crash-fix line offers the update, and only while one is available; a state
            // change of the sources rebuilds the lines, which keeps this current.
            line.update = local.kind == LocalLineKind::crashFixOffered && m_sources->updateAvailable();
            timed.append({local.at, std::move(line)});
        }
    }
    // Stable, so lines of the same instant keep the order they were added in, with the
    // conversation before this device's lines.
    std::stable_sort(timed.begin(), timed.end(), [](const TimedLine& a, const TimedLine& b) { return a.at < b.at; });
    QList<TicketChatLine> lines;
    lines.reserve(timed.size());
    for (TimedLine& entry : timed)
        lines.append(std::move(entry.line));
    m_lines.apply(std::move(lines));
    // Sent after every rebuild, even when no row moved, because loading, failed and empty are
    // announced by this signal too.
    Q_EMIT timelineChanged();
}

bool MessagesPanelModel::loading() const
{
    return m_sources->conversation().loading;
}

bool MessagesPanelModel::failed() const
{
    const ConversationState& conversation = m_sources->conversation();
    // An error left from the last load is hidden while a new one runs, so a retry does not show
    // the failure and the loading together.
    return conversation.error.has_value() && !conversation.loading;
}

bool MessagesPanelModel::empty() const
{
    // A failed load does not count as empty, so the two states never show at once. Loading is not
    // considered here, so empty can be true while a load runs.
    return !failed() && m_sources->conversation().threads.isEmpty() && m_local->state().lines.isEmpty();
}

void MessagesPanelModel::showUpdate()
{
    m_sources->showUpdate();
}

void MessagesPanelModel::retry()
{
    m_sources->reloadConversation();
}

bool MessagesPanelModel::enabled() const
{
    return m_sources->enabled();
}

int MessagesPanelModel::unread() const
{
    return m_sources->unread();
}

QString MessagesPanelModel::unreadBadge() const
{
    const int count = unread();
    // 99 is still shown as a number; 100 becomes "99+".
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

bool MessagesPanelModel::isOpen() const
{
    return m_panel->state().open;
}

void MessagesPanelModel::toggle()
{
    // Reads the panel's own state rather than m_wasOpen, which only remembers the last state that
    // was announced.
    if (isOpen())
        m_panel->close();
    else
        m_panel->open();
}

void MessagesPanelModel::close()
{
    m_panel->close();
}

} // namespace korvel
