/*
 * Builds the same kind of status card for an execution that has no download row yet.
 * executionStatusCard routes the view to a pending, cancelled or failed body and lets the matching
 * builder fill in the text and buttons. The wording of sign-in cards, the error icons and the
 * delete button come from the download card's helpers, so both cards look alike. The facts add
 * only what the view cannot tell: whether the sign-in expired and how to write a date.
 */
#include "features/download_detail/domain/execution_status_card.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/url/platform_detector.h"

namespace korvel {

namespace {

QString executionText(const char* key) { return AppLocalizations::tr(QString::fromLatin1(key)); }

QString translated(const TranslatedLabel& label) {
    AppLocalizations::NamedArgs arguments;
    for (auto it = label.arguments.cbegin(); it != label.arguments.cend(); ++it)
        arguments.append({it.key(), it.value().toString()});
    return AppLocalizations::tr(label.key, {}, arguments);
}

DetailActionButton executionButton(DetailAction action, const QString& label, const char* icon, bool primary,
                                   bool destructive) {
    return {action, label, QString::fromLatin1(icon), primary, destructive};
}

// Covers each state that is neither failed nor cancelled. While a choice is awaited the status
// label is the title and the button asks for options; otherwise the title is the fixed pending one
// and the status moves to the subtitle.
DetailStatusCard pendingCard(const SourceExecutionItemView& view, const ExecutionCardFacts& facts) {
    const bool awaiting = view.execution.state == PlaylistExecutionState::awaitingChoice;
    const QString status = translated(view.statusLabel());
    DetailStatusCard card;
    card.icon = awaiting ? QStringLiteral("tune") : QStringLiteral("schedule");
    card.iconRole = QStringLiteral("muted");
    card.title = awaiting ? status : executionText("rightPanel.pendingTitle");
    if (awaiting) {
        card.subtitle = executionText("qualityDialog.chooseDownloadOptions");
    } else {
        card.subtitle = status;
        // The start time is added only when one is scheduled and a writer was supplied, giving
        // "status · time".
        if (const std::optional<QDateTime> at = view.scheduledAt(); at && facts.dateTimes)
            card.subtitle += QStringLiteral(" · ") + facts.dateTimes->write(*at);
    }
    if (awaiting)
        card.actions.append(executionButton(DetailAction::chooseOptions,
                                            executionText("qualityDialog.chooseDownloadOptions"), "tune", true, false));
    card.actions.append(executionButton(DetailAction::cancel, executionText("common.cancel"), "close", false, true));
    return card;
}

DetailStatusCard cancelledCard(const SourceExecutionItemView& view) {
    DetailStatusCard card;
    card.icon = QStringLiteral("do_not_disturb_on");
    card.iconRole = QStringLiteral("muted");
    card.title = executionText("rightPanel.cancelledTitle");
    card.subtitle = executionText("rightPanel.cancelledSubtitle");
    if (view.canRetry())
        card.actions.append(
            executionButton(DetailAction::redownload, executionText("downloads.redownload"), "refresh", true, false));
    card.actions.append(detailDeleteButton());
    return card;
}

DetailStatusCard failedCard(const SourceExecutionItemView& view, const ExecutionCardFacts& facts) {
    // Asked only for a view that routed to failed. The code here is a plain value, so unlike the
    // download card this one has no branch for a missing code.
    const DownloadErrorCode code = view.errorCode();
    const QString platformLabel = detailPlatformLabel(name(PlatformDetector::detectPlatform(view.sourceUrl())));
    const bool signIn = view.signInResolvesFailure();
    // Differs from signIn only for a bot wall, where the button is offered but the title and hint
    // stay those of the error.
    const bool signInCard = executionCardOffersSignInCard(view);
    const auto tr = [](const QString& key) { return AppLocalizations::tr(key); };

    DetailStatusCard card;
    card.icon = failedCardIcon(code);
    card.iconRole = QStringLiteral("error");
    if (signInCard) {
        setSignInCardText(card, platformLabel, facts.cookieExpired);
    } else {
        card.title = DownloadErrorCodeX::title(code, tr);
        card.subtitle = DownloadErrorCodeX::hint(code, tr);
        // A code may have no hint of its own; the default keeps the second line filled.
        if (card.subtitle.isEmpty())
            card.subtitle = executionText("rightPanel.failedDefaultHint");
    }
    if (signIn)
        card.actions.append(detailSignInButton(platformLabel));
    // Sign-in takes the primary place when it is offered, and retry steps back to a plain button.
    if (view.canRetry())
        card.actions.append(executionButton(DetailAction::retry, executionText("common.retry"), "refresh", !signIn, false));
    if (code == DownloadErrorCode::networkTimeout || code == DownloadErrorCode::connectionRefused)
        card.actions.append(detailNetworkSettingsButton());
    card.actions.append(detailDeleteButton());
    return card;
}

} // namespace

// Failure is tested before the cancelled state, so a view that reports both shows the failed card.
// Whatever is left, awaitingChoice included, is pending.
ExecutionDetailBody routeExecutionDetailBody(const SourceExecutionItemView& view) {
    if (view.isFailure())
        return ExecutionDetailBody::failed;
    if (view.execution.state == PlaylistExecutionState::cancelled)
        return ExecutionDetailBody::cancelled;
    return ExecutionDetailBody::pending;
}

// Tests isFailure itself, so it can be asked about a view in any state, before a card is built and
// the cookieExpired fact is looked up.
bool executionCardOffersSignInCard(const SourceExecutionItemView& view) {
    return view.isFailure() && view.signInResolvesFailure() && view.errorCode() != DownloadErrorCode::botWall;
}

DetailStatusCard executionStatusCard(const SourceExecutionItemView& view, const ExecutionCardFacts& facts) {
    switch (routeExecutionDetailBody(view)) {
    case ExecutionDetailBody::failed: return failedCard(view, facts);
    case ExecutionDetailBody::cancelled: return cancelledCard(view);
    case ExecutionDetailBody::pending: break;
    }
    return pendingCard(view, facts);
}

} // namespace korvel
