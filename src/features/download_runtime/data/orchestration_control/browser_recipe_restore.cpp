/*
 * Rebuilds what a browser download needs to be fetched again from its envelope, its session
 * credentials and an earlier plan, the last two optional. Headers are layered from the recipe up
 * to the sensitive ones, and for recipes not of the ytdlp kind they go into a sniff context. The
 * plan, or a default one, then takes its format, cookies and source from the envelope and
 * credentials.
 */
#include "features/download_runtime/data/orchestration_control/browser_recipe_restore.h"

#include "core/utils/url/web_origin.h"
#include "features/browser/data/browser_credential_sanitizers.h"
#include "features/browser/domain/browser_download_envelope.h"
#include "features/browser/domain/browser_recipe_planner.h"

#include <QUrl>

namespace korvel {

using browser::BrowserRecipeKind;
namespace Planner = browser::BrowserRecipePlanner;

namespace {

// A header present in both maps takes the source's value, so the order of the calls decides which
// layer wins.
void overlayHeaders(HeaderMap& target, const HeaderMap& source) {
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        target.insert(it.key(), it.value());
}

// A ytdlp recipe on YouTube is fetched again from its own page.
bool isYoutubePageRecipe(const browser::BrowserDownloadRecipe& recipe) {
    const QUrl url(recipe.sourceUrl);
    const QString host = url.host().toLower();
    // The leading dot limits the match to real subdomains: m.youtube.com passes, notyoutube.com
    // does not.
    return recipe.kind == BrowserRecipeKind::ytdlp && url.scheme().toLower() == QLatin1String("https") &&
           (host == QLatin1String("youtube.com") || host.endsWith(QLatin1String(".youtube.com")));
}

} // namespace

BrowserRecipeRestore restoreBrowserRecipePlan(const browser::BrowserDownloadEnvelope& envelope,
                                              const std::optional<browser::BrowserSessionCredentials>& credentials,
                                              const std::optional<RetryDownloadPlan>& plan, bool retrySelector) {
    const browser::BrowserDownloadRecipe& recipe = envelope.recipe;
    const QUrl recipeUrl(recipe.sourceUrl);
    const QString origin = webOrigin(recipeUrl);
    const browser::HeaderScopes scopes = credentials ? credentials->requestHeaderScopes : browser::HeaderScopes{};

    HeaderMap headers = recipe.headers;
    overlayHeaders(headers, browser::BrowserCredentialSanitizers::requestHeadersForUrl(scopes, recipeUrl));
    if (credentials)
        overlayHeaders(headers, credentials->sensitiveHeaders);
    QMap<QString, HeaderMap> byOrigin = scopes;
    // Empty scopes stay empty, so that the choice further down can tell that no headers were given
    // by origin.
    if (!byOrigin.isEmpty()) {
        HeaderMap originHeaders = recipe.headers;
        overlayHeaders(originHeaders, scopes.value(origin));
        byOrigin.insert(origin, originHeaders);
    }

    BrowserRecipeRestore restored;
    if (recipe.kind != BrowserRecipeKind::ytdlp && (!headers.isEmpty() || !byOrigin.isEmpty())) {
        SniffContext context;
        context.referer = headers.value(QStringLiteral("referer"));
        if (context.referer.isEmpty())
            context.referer = recipe.pageUrl.value_or(recipe.sourceUrl);
        context.title = recipe.title;
        context.headers = headers;
        // Scoped headers are used as they are. With sensitive headers alone, the merged set is
        // bound to the recipe's origin; otherwise the field stays unset.
        if (!byOrigin.isEmpty())
            context.requestHeadersByOrigin = byOrigin;
        else if (credentials && !credentials->sensitiveHeaders.isEmpty())
            context.requestHeadersByOrigin = QMap<QString, HeaderMap>{{origin, headers}};
        restored.mediaUrl = recipe.sourceUrl;
        restored.sniffContext = context;
    }

    const std::optional<QString> plannedRetryUrl = Planner::retrySourceUrl(envelope);
    std::optional<QString> retryUrl = plannedRetryUrl;
    if (!retryUrl && isYoutubePageRecipe(recipe))
        retryUrl = recipe.sourceUrl;

    RetryDownloadPlan effective = plan.value_or(RetryDownloadPlan{});
    // The planned address is tested, not `retryUrl`: the YouTube page fallback alone does not
    // switch to the retry selector.
    effective.format = retrySelector || plannedRetryUrl ? Planner::retryFormatSelector(envelope)
                                                        : Planner::formatSelector(envelope);
    // A stored plan keeps its own audio choice.
    if (!plan)
        effective.extractAudio = envelope.selection.mode == browser::BrowserSelectionMode::audio;
    effective.forceKeyframesAtCuts = false;
    if (credentials && credentials->cookies)
        effective.cookiesNetscapeContent = credentials->cookies;
    // When a source is to be fetched again, earlier resolved info is dropped. Otherwise the
    // envelope's info replaces the plan's, which stays if the envelope has none.
    if (retryUrl) {
        effective.resolvedMediaInfoJson.reset();
    } else if (const auto info = Planner::resolvedInfoJson(envelope)) {
        effective.resolvedMediaInfoJson = info;
    }
    // Assigned even when empty, which clears an override left in the stored plan.
    effective.sourceUrlOverride = retryUrl;
    restored.plan = std::move(effective);
    return restored;
}

} // namespace korvel
