/*
 * Backs the composer of the messages panel: it joins the typed text with the panel's kind, card
 * and failure, sends them through the port and records the result. Kind, card and the "different"
 * mark live in the shared panel state, so their setters only forward, and the panel's state change
 * leads back through failuresChanged to the changed signal. Text, the log and title choices and
 * the send flags belong to the composer itself. A send works on snapshots, so its bookkeeping
 * finishes even when the composer is destroyed meanwhile.
 */
#include "features/support/presentation/messages_composer_model.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/logging/pii_scrubber.h"
#include "core/network/support_records.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/support/domain/messages_panel.h"
#include "features/support/domain/support_conversation.h"
#include "features/support/domain/support_local_store.h"
#include "features/support/presentation/messages_composer_rules.h"

#include <QPointer>
#include <stdexcept>

namespace korvel {

namespace {

// The marks a sent message leaves; the first that fails ends them.
QCoro::Task<> markSentThread(MessagesComposerModel::Services services, ConversationThreadDto thread,
                             MessagesPanelState composed) {
    auto marking = services.local->markHasConversation();
    co_await std::move(marking);
    auto watching = services.port->watchThread(thread.id, latestSupportMessageId(thread));
    co_await std::move(watching);
    // The mark is stored under the failure's id, so without one there is nothing to store.
    if (composed.mineDifferent && !composed.failureId.isEmpty()) {
        auto different = services.local->markMineDifferent(composed.failureId);
        co_await std::move(different);
    }
}

// What a sent message leaves to do, whether or not the composer is still there.
QCoro::Task<> recordSentThread(MessagesComposerModel::Services services, ConversationThreadDto thread,
                               MessagesPanelState composed) {
    auto marking = markSentThread(services, thread, composed);
    // A thrown failure becomes a value here, so a mark that could not be stored is only logged and
    // the conversation and panel below are still updated.
    const Caught<void> marked = co_await caught(std::move(marking));
    if (marked.isFailure())
        appLogger().warning(QStringLiteral("A sent message was not fully recorded: ") + errorText(marked.exceptionOrNull()));
    services.conversation->replaceThread(std::move(thread));
    services.panel->sent();
}

} // namespace

MessagesComposerModel::MessagesComposerModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {
    if (!m_services.port)
        throw std::invalid_argument("the messages composer needs its port");
    // Panel changes can alter which failure may be attached, so they recompute it; conversation
    // changes only need the properties read again.
    connect(m_services.panel.get(), &StateNotifierBase::stateChanged, this,
            &MessagesComposerModel::failuresChanged);
    connect(m_services.conversation.get(), &StateNotifierBase::stateChanged, this,
            &MessagesComposerModel::changed);
    // Computes the first offer, since no signal has arrived yet.
    failuresChanged();
}

void MessagesComposerModel::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT changed();
}

QString MessagesComposerModel::kind() const {
    return m_services.panel->state().kind;
}

bool MessagesComposerModel::hasCard() const {
    return m_services.panel->state().card.has_value();
}

QString MessagesComposerModel::cardSite() const {
    const auto& card = m_services.panel->state().card;
    // Empty both without a card and for a card that names no site; sentItems() then leaves the
    // card out of its list.
    return card && !card->site.isEmpty() ? m_services.port->siteLabel(card->site) : QString();
}

QString MessagesComposerModel::attachableSite() const {
    return m_attachable ? m_services.port->siteLabel(m_attachable->site) : QString();
}

bool MessagesComposerModel::mineDifferent() const {
    return m_services.panel->state().mineDifferent;
}

bool MessagesComposerModel::showsStarters() const {
    const ConversationState& conversation = m_services.conversation->state();
    // Starters show only for an untouched panel: no kind chosen, no load error and no threads.
    return kind().isEmpty() && !conversation.error && conversation.threads.isEmpty();
}

void MessagesComposerModel::setIncludeLog(bool on) {
    if (m_includeLog == on)
        return;
    m_includeLog = on;
    Q_EMIT changed();
}

void MessagesComposerModel::setIncludeTitle(bool on) {
    if (m_includeTitle == on)
        return;
    m_includeTitle = on;
    Q_EMIT changed();
}

bool MessagesComposerModel::canSend() const {
    return composerCanSend(m_text, hasCard(), m_sending);
}

bool MessagesComposerModel::secretWarning() const {
    return containsPastedSecret(m_text);
}

QStringList MessagesComposerModel::sentItems() const {
    // These are translation keys in display order. A card with a site, the title off and the log
    // on gives sentWords, sentCard, sentLog and sentTo.
    QStringList items{QStringLiteral("messages.sentWords")};
    if (!cardSite().isEmpty())
        items << QStringLiteral("messages.sentCard");
    if (hasCard() && m_includeTitle)
        items << QStringLiteral("messages.sentTitle");
    if (m_includeLog)
        items << QStringLiteral("messages.sentLog");
    items << QStringLiteral("messages.sentTo");
    return items;
}

void MessagesComposerModel::setKind(const QString& kind) {
    m_services.panel->setKind(kind);
}

void MessagesComposerModel::setMineDifferent(bool different) {
    m_services.panel->setMineDifferent(different);
}

void MessagesComposerModel::removeCard() {
    const QString failureId = m_services.panel->state().failureId;
    // Remembered before the card goes, so that the recomputation set off by the panel's change
    // already knows which failure was turned down. A card without a failure id leaves the earlier
    // one remembered.
    if (!failureId.isEmpty())
        m_dismissedFailureId = failureId;
    m_services.panel->removeCard();
}

void MessagesComposerModel::attachFailure() {
    if (m_attachable)
        m_services.port->talkAbout(*m_attachable);
}

void MessagesComposerModel::removeSecrets() {
    setText(removePastedSecrets(m_text));
}

void MessagesComposerModel::failuresChanged() {
    const MessagesPanelState& panel = m_services.panel->state();
    // A failure is offered only while no card is attached and the kind is unset or "problem"; with
    // "money", for instance, the offer disappears.
    const bool offers = !panel.card && (panel.kind.isEmpty() || panel.kind == QLatin1String("problem"));
    m_attachable =
        offers ? attachableFailure(m_services.port->failedRows(), m_dismissedFailureId, m_services.clock->now())
            : std::nullopt;
    Q_EMIT changed();
}

void MessagesComposerModel::send() {
    // canSend() takes m_sending into account, and sendMessage() sets that flag before its first
    // suspension, so a second click sees it.
    if (canSend())
        detach(sendMessage(), this);
}

QCoro::Task<> MessagesComposerModel::sendMessage() {
    const Lifetime life(this);
    const Services services = m_services;
    // Fixes what is being sent; changing the panel during the send affects neither the message nor
    // its bookkeeping.
    const MessagesPanelState composed = services.panel->state();
    const bool logChip = m_includeLog;
    ConversationMessageRequest message;
    message.text = m_text.trimmed();
    message.uiLocale = services.port->languageTag();
    message.kind = composed.kind.isEmpty() ? std::nullopt : std::optional(composed.kind);
    message.mineSeemsDifferent = composed.mineDifferent;
    message.card = composed.card;
    if (message.card && m_includeTitle && !composed.failureId.isEmpty()) {
        bool numeric = false;
        const qint64 id = composed.failureId.toLongLong(&numeric);
        // An id that is not a number yields no title instead of a lookup with 0.
        message.card->videoTitle = numeric ? services.port->downloadTitle(id) : std::nullopt;
    }
    m_sending = true;
    m_sendFailed = false;
    Q_EMIT changed();
    const QDateTime now = toLocalDateTime(services.clock->now());
    if (logChip) {
        auto reading = services.port->recentLogs();
        message.diagnosticLog = co_await std::move(reading);
    }
    message.timeZoneName = sendableTimeZoneName(now);
    // Seconds become minutes: UTC+5:30 is 19800 seconds and gives 330, and zones west of UTC give
    // negative values.
    message.timeZoneOffsetMinutes = now.offsetFromUtc() / 60;
    // Both facts are taken now because the message is moved into the send below.
    const bool cardSent = message.card.has_value();
    const qsizetype zoneLength = message.timeZoneName.size();
    auto sending = services.port->send(std::move(message));
    const Result<ConversationThreadDto> result = co_await std::move(sending);
    services.port->trackDiagnostic(
        QStringLiteral("messages_send_result"),
        sendResultProperties(result.exceptionOrNull(), cardSent, logChip, composed.kind, zoneLength));
    if (result.isSuccess()) {
        // Done before the lifetime check, since the message has been sent whether or not the
        // composer still exists.
        auto recording = recordSentThread(services, *result.dataOrNull(), composed);
        co_await std::move(recording);
    }
    if (!life)
        co_return;
    m_sending = false;
    if (result.isSuccess()) {
        // Only a success clears the text and switches the log and title off again; after a failure
        // they stay for another try.
        m_text.clear();
        m_includeLog = false;
        m_includeTitle = false;
    } else {
        m_sendFailed = true;
    }
    Q_EMIT changed();
}

void MessagesComposerModel::forgetSendFailure()
{
    if (!m_sendFailed)
        return;
    m_sendFailed = false;
    Q_EMIT changed();
}

bool MessagesComposerModel::showsTerms() const
{
    return kind() == QLatin1String("money") && m_services.termsPage.has_value();
}

void MessagesComposerModel::openTerms()
{
    if (!showsTerms() || !m_services.desktop)
        return;
    // The lambda captures nothing: its closure is gone after the first suspension, while
    // parameters live on in the coroutine. The QPointer turns null if the composer is destroyed.
    detach([](QPointer<MessagesComposerModel> self, std::shared_ptr<DesktopFiles> desktop, QString page) -> QCoro::Task<> {
        auto opening = desktop->open(page);
        const DesktopLaunchResult opened = co_await std::move(opening);
        // Returns when the outcome matches the flag already shown. With the flag false, a
        // successful open compares true with true and stops; a failed one goes on and sets it.
        if (!self || opened.ok == !self->m_termsOpenFailed)
            co_return;
        self->m_termsOpenFailed = !opened.ok;
        Q_EMIT self->changed();
    }(this, m_services.desktop, m_services.termsPage->toString()), this);
}

} // namespace korvel
