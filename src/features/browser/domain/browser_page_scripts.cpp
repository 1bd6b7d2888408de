#include "features/browser/domain/browser_page_scripts.h"

#include "core/utils/json.h"

#include <QStringList>

namespace korvel {

namespace {

// Containers the common ad networks fill in. Generic names only: a
// selector a site could use for its own content stays out.
constexpr const char* adSelectors[] = {
    "ins.adsbygoogle",
    "[id^='google_ads_iframe']",
    "[id^='div-gpt-ad']",
    "[data-google-query-id]",
    "iframe[src*='doubleclick.net']",
    "iframe[src*='googlesyndication.com']",
    "iframe[src*='amazon-adsystem.com']",
    "[id^='taboola-']",
    ".trc_related_container",
    ".OUTBRAIN",
    "[data-ad-slot]",
    "[data-ad-unit]",
    ".ad-banner",
    ".ad-slot",
    ".adsbox",
};

// Resets what an earlier run in this document left, and once per document
// wraps the page's history so every filter applies again after an in-page
// navigation.
const char* monitorScript = R"JS((() => {
const f = window[Symbol.for('korvel.pageFilters')] ??= {keep: new Map()};
if (!f.watching) {
  f.watching = true;
  const again = () => f.keep.forEach((keep) => keep());
  for (const name of ['pushState', 'replaceState']) {
    const original = history[name];
    history[name] = function (...args) { const answer = original.apply(this, args); again(); return answer; };
  }
  addEventListener('popstate', again);
  addEventListener('hashchange', again);
}
f.keep.clear();
document.getElementById('korvel-ad-hiding')?.remove();
if (f.open) { window.open = f.open; f.open = null; }
})();)JS";

const char* hidingScript = R"JS((() => {
const f = window[Symbol.for('korvel.pageFilters')];
const css = %1;
const keep = () => {
  let style = document.getElementById('korvel-ad-hiding');
  if (!style) {
    style = document.createElement('style');
    style.id = 'korvel-ad-hiding';
    (document.head || document.documentElement).appendChild(style);
  }
  if (style.textContent !== css)
    style.textContent = css;
};
f.keep.set('hiding', keep);
keep();
})();)JS";

// A window the page opens without the person's gesture gets null, as a
// blocked pop-up does; the view drops the request itself too.
const char* popupScript = R"JS((() => {
const f = window[Symbol.for('korvel.pageFilters')];
f.open = window.open;
window.open = function (...args) {
  return navigator.userActivation && navigator.userActivation.isActive ? f.open.apply(this, args) : null;
};
})();)JS";

} // namespace

QString scriptLiteral(const QString& text) {
    return QString::fromStdString(Json(toStdString(text)).dump(-1, ' ', true));
}

QString BrowserPageScripts::adHidingStyle() {
    QStringList selectors;
    for (const char* selector : adSelectors)
        selectors.append(QString::fromLatin1(selector));
    return selectors.join(u",\n") + QStringLiteral(" { display: none !important; }");
}

QString BrowserPageScripts::contentFilter(Switches switches) {
    QStringList scripts{QString::fromLatin1(monitorScript)};
    if (switches.adHiding)
        scripts.append(QString::fromLatin1(hidingScript).arg(scriptLiteral(adHidingStyle())));
    if (switches.popupBlocking)
        scripts.append(QString::fromLatin1(popupScript));
    scripts.append(QStringLiteral("true;"));
    return scripts.join(u'\n');
}

} // namespace korvel
