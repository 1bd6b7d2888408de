/*
 * Builds the failure cards from the failed downloads, the dismissed ids, the stored cookies and
 * the diagnostics, and carries out what their buttons ask. A change in any of these sources but
 * the diagnostics, or of the language, runs recompute(), which replaces groups and cards together
 * and emits one signal. Buttons pass back the id of a group's newest failure, which group() looks
 * up afresh, so an id no longer listed does nothing. Work that takes time is started with detach()
 * and handed to the ports in Parts.
 */
#include "features/support/presentation/support_screen_model.h"

#include "core/l10n/app_localizations.h"
#include "core/network/state_cell.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/platform_detector.h"
#include "features/support/domain/error_diagnostics.h"
#include "features/support/domain/support_screen_ports.h"
#include "features/support/presentation/support_action_strip.h"
#include "features/support/presentation/support_faq_model.h"
#include "features/ytdlp/domain/download_error_classifier.h"

#include <stdexcept>

namespace korvel {

namespace {

QString tr(const QString& key) { return AppLocalizations::tr(key); }

QString platformLabel(VideoPlatform detected, const DownloadEntity& download)
{
    // The address decides first; the platform stored with the download is used only when the
    // address is not recognised.
    if (detected != VideoPlatform::unknown)
        return VideoPlatformX::displayName(detected, tr);
    return VideoPlatformX::properName(download.platform, VideoPlatformX::displayName(VideoPlatform::unknown, tr));
}

struct SignIn {
    VideoPlatform detected = VideoPlatform::unknown;
    bool offered = false;
    bool needed = false;
};

// Offered where the site has a sign-in page and the error is one signing in
// can mend; needed unless the site only suspects a bot.
SignIn signInOf(const DownloadEntity& download, const ErrorDiagnosis& diagnosis)
{
    SignIn signIn;
    signIn.detected = PlatformDetector::detectPlatform(download.url);
    const QString message = download.errorMessage ? *download.errorMessage : QString();
    const std::optional<QString> stored = download.errorMessage ? std::optional(message) : std::nullopt;
    // A code stored in the message wins over the diagnosis, which only fills in when none can be
    // read.
    const DownloadErrorCode code = DownloadErrorCodeX::fromStoredMessage(stored).value_or(diagnosis.code);
    signIn.offered = PlatformDetector::getLoginUrl(signIn.detected).has_value()
        && DownloadErrorClassifier::offersSignInButton(code, message, true);
    // For a bot wall, offered stays true and needed false: the card keeps the diagnosis texts and
    // hints but may still show the browser button.
    signIn.needed = signIn.offered && code != DownloadErrorCode::botWall;
    return signIn;
}

} // namespace

// Shared by the card and the ticket subject, so both name the problem in the same words.
std::pair<QString, QString> SupportScreenModel::headline(const DownloadEntity& download, const ErrorDiagnosis& diagnosis) const
{
    const SignIn signIn = signInOf(download, diagnosis);
    const QString label = platformLabel(signIn.detected, download);
    return {label, signIn.needed ? AppLocalizations::tr(QStringLiteral("downloads.needsSignInTitle"), {label}) : diagnosis.title};
}

// Returns its own argument so that it can check inside an initialiser list; the reference lasts no
// longer than what was passed in.
const SupportScreenModel::Parts& SupportScreenModel::requireParts(const Parts& parts)
{
    if (!parts.downloads)
        throw std::invalid_argument("SupportScreenModel needs its downloads");
    if (!parts.dismissed)
        throw std::invalid_argument("SupportScreenModel needs its dismissed failures");
    if (!parts.diagnostics)
        throw std::invalid_argument("SupportScreenModel needs its diagnostics");
    if (!parts.actions)
        throw std::invalid_argument("SupportScreenModel needs its actions");
    if (!parts.faqFocus)
        throw std::invalid_argument("SupportScreenModel needs its FAQ focus");
    if (!parts.cookies)
        throw std::invalid_argument("SupportScreenModel needs its stored cookies");
    return parts;
}

// m_parts is declared before m_faq and so is filled first, which the FAQ model relies on for its
// focus cell.
SupportScreenModel::SupportScreenModel(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(requireParts(parts))
    , m_faq(new SupportFaqModel(m_parts.faqFocus, this))
{
    connect(m_parts.downloads.get(), &SupportDownloadsSource::changed, this, &SupportScreenModel::recompute);
    connect(m_parts.dismissed.get(), &DismissedFailures::changed, this, &SupportScreenModel::recompute);
    connect(m_parts.cookies.get(), &SupportCookiesSource::changed, this, &SupportScreenModel::recompute);
    AppLocalizations::followLanguage(this, [this] { recompute(); });
    recompute();
    // Set only here and not in recompute(), so failures that come or go later don't switch the tab
    // under the user.
    m_problemsTab = !m_groups.isEmpty();
}

SupportScreenModel::~SupportScreenModel() = default;

void SupportScreenModel::setProblemsTab(bool problems)
{
    if (problems == m_problemsTab)
        return;
    m_problemsTab = problems;
    Q_EMIT tabChanged();
}

bool SupportScreenModel::rowPages() const { return BrandConfig::resolve(m_parts.brand).usesRowSupportPages(); }

void SupportScreenModel::setExpanded(qint64 latestId, bool expanded)
{
    // Only listed groups have an entry, so an unknown id is ignored. The cards are updated without
    // failuresChanged: a toggle does not republish the list, yet the next read of it agrees.
    const auto found = m_expanded.find(latestId);
    if (found == m_expanded.end())
        return;
    *found = expanded;
    for (SupportFailureCard& card : m_cards)
        if (card.latestId == latestId)
            card.expanded = expanded;
}

bool SupportScreenModel::actionsInline(double rowWidth, const QList<double>& labelWidths) const
{
    return supportActionsFitInline(rowWidth, supportActionStripWidth(labelWidths));
}

int SupportScreenModel::dismissedCount() const { return int(m_parts.dismissed->ids().size()); }

void SupportScreenModel::recompute()
{
    m_groups = recentFailureGroups(m_parts.downloads->failedDownloads(), m_parts.dismissed->ids());
    QList<SupportFailureCard> cards;
    cards.reserve(m_groups.size());
    // Filled only with the groups listed now, so the state of a group that left is forgotten and
    // it counts as new if it returns.
    QHash<qint64, bool> expanded;
    for (const FailureGroup& group : std::as_const(m_groups)) {
        // With 12 stored as closed and 9 new, the list 12, 9 leaves both closed: 12 keeps its
        // state and 9 does not lead. If 15 then arrives in front it opens, and the other two stay
        // as they were.
        SupportFailureCard made = card(group);
        // A row seen for the first time opens when it leads the list.
        made.expanded = m_expanded.value(made.latestId, cards.isEmpty());
        expanded.insert(made.latestId, made.expanded);
        cards.append(std::move(made));
    }
    m_expanded = std::move(expanded);
    m_cards = std::move(cards);
    Q_EMIT failuresChanged();
}

SupportFailureCard SupportScreenModel::card(const FailureGroup& group) const
{
    const DownloadEntity& download = group.latest();
    const ErrorDiagnosis diagnosis = m_parts.diagnostics->diagnose(download);
    const SignIn signIn = signInOf(download, diagnosis);
    const bool signInNeeded = signIn.needed;
    const auto [label, titleText] = headline(download, diagnosis);

    SupportFailureCard card;
    card.latestId = download.id;
    // A title that is missing or only blanks falls back to the file name.
    const QString title = download.title ? download.title->trimmed() : QString();
    card.name = title.isEmpty() ? download.filename : title;
    card.subline = label + QStringLiteral(" · ") + titleText;
    // A single failure gets no count; from two on, the subline has three parts: platform,
    // headline, attempts.
    if (group.count() >= 2)
        card.subline += QStringLiteral(" · ") + AppLocalizations::tr(QStringLiteral("support.attempts"), {QString::number(group.count())});
    // Cookies for the site that no longer work read as an expired sign-in.
    const bool cookiesKnown = signInNeeded && m_parts.cookies->hasCookiesFor(name(signIn.detected));
    card.body = signInNeeded ? AppLocalizations::tr(cookiesKnown ? QStringLiteral("downloads.signInExpired")
                                                                 : QStringLiteral("downloads.needsSignIn"), {label})
                             : diagnosis.explanation;
    // The hints belong to the diagnosis, whose explanation the sign-in text has just replaced, so
    // they are left out with it.
    if (!signInNeeded)
        for (const RecommendedAction& action : diagnosis.actions)
            card.hints.append(action.description);
    // Without an address to open the button would do nothing.
    card.offersBrowser = signIn.offered && !download.browserUrl().isEmpty();
    card.offersRetry = download.canRetry();
    // Uses the same mapping as openRecommendedSettings(), so the button shows only when that
    // method has a section to open.
    card.offersSettings = settingsSectionForRecommendedActions(diagnosis.actions).has_value();
    return card;
}

// The pointer leads into m_groups and is good only until the next recompute(); don't keep it
// across a co_await.
const FailureGroup* SupportScreenModel::group(qint64 latestId) const
{
    for (const FailureGroup& group : m_groups)
        if (group.latest().id == latestId)
            return &group;
    return nullptr;
}

void SupportScreenModel::dismiss(qint64 latestId)
{
    // Takes the ids of the whole group, not just the newest, or its older failures would stay
    // undismissed. The group is not touched after the call, as the change may rebuild m_groups.
    if (const FailureGroup* found = group(latestId))
        detach(m_parts.dismissed->dismiss(found->ids()), this);
}

void SupportScreenModel::dismissAll()
{
    // Collected first and dismissed in one call, so the loop is over before a change can replace
    // m_groups.
    QList<qint64> ids;
    for (const FailureGroup& group : std::as_const(m_groups))
        ids.append(group.ids());
    detach(m_parts.dismissed->dismiss(std::move(ids)), this);
}

void SupportScreenModel::restoreDismissed() { detach(m_parts.dismissed->restoreAll(), this); }

void SupportScreenModel::retry(qint64 latestId)
{
    if (group(latestId))
        detach(retryWithFeedback(latestId), this);
}

QCoro::Task<> SupportScreenModel::retryWithFeedback(qint64 id)
{
    // The model may be deleted while the retry is awaited. The local copy of the actions keeps
    // them alive until then, and no member is read afterwards.
    const Lifetime life(this);
    const std::shared_ptr<SupportScreenActions> actions = m_parts.actions;
    const bool started = co_await actions->retry(this, id);
    // A retry that did not start shows no message from here.
    if (!life || !started)
        co_return;
    actions->showInfo(AppLocalizations::tr(QStringLiteral("support.retryStarted")));
}

void SupportScreenModel::openInBrowser(qint64 latestId)
{
    const FailureGroup* found = group(latestId);
    if (found && !found->latest().browserUrl().isEmpty())
        detach(m_parts.actions->openInBrowser(this, found->latest()), this);
}

void SupportScreenModel::openRecommendedSettings(qint64 latestId)
{
    const FailureGroup* found = group(latestId);
    if (!found)
        return;
    // Diagnosed again from the download, since the card keeps only whether a section exists and
    // not which one.
    const auto section = settingsSectionForRecommendedActions(m_parts.diagnostics->diagnose(found->latest()).actions);
    if (section)
        m_parts.actions->openSettings(section);
}

void SupportScreenModel::openSettings() { m_parts.actions->openSettings(std::nullopt); }

void SupportScreenModel::openAssistant() { m_parts.actions->openAssistant(); }

void SupportScreenModel::writeToUs() { detach(m_parts.actions->writeToUs(this), this); }

void SupportScreenModel::newTicketAbout(qint64 latestId)
{
    const FailureGroup* found = group(latestId);
    if (!found)
        return;
    // The subject takes the card's headline, while the text holds title, explanation, a blank line
    // and the address.
    const DownloadEntity& download = found->latest();
    const ErrorDiagnosis diagnosis = m_parts.diagnostics->diagnose(download);
    const auto [label, titleText] = headline(download, diagnosis);
    // The diagnosis itself, also when the card shows the sign-in texts.
    const QString message = diagnosis.title + QLatin1Char('\n') + diagnosis.explanation + QStringLiteral("\n\n") + download.url;
    detach(m_parts.actions->newTicket(this, supportTicketSubject(label, titleText), message, QStringLiteral("technical")), this);
}

// Subject and text start empty, and the category is the general one instead of the technical one
// used for a failure.
void SupportScreenModel::newTicket() { detach(m_parts.actions->newTicket(this, {}, {}, QStringLiteral("general")), this); }

} // namespace korvel
