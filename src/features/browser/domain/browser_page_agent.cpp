/*
 * Builds the JavaScript that puts the page agent into a document, and the snippet that silences
 * its button. The first run stores the agent on the window under a registered symbol; later runs
 * find it there and only call its check again. The script looks up the page filters' shared object
 * when it starts and registers the check there, so it has to run after the content filter script,
 * which also clears earlier registrations. Requests made before the host reports ready wait in a
 * queue, which the ready event empties in order.
 */
#include "features/browser/domain/browser_page_agent.h"

#include "features/browser/domain/browser_page_scripts.h"

namespace korvel {

namespace {

// Installed once per document; every later run checks the page again,
// as the page filters' monitor does after an in-page navigation.
const char* agentScript = R"JS((() => {
const key = Symbol.for('korvel.pageAgent');
const filters = window[Symbol.for('korvel.pageFilters')];
let agent = window[key];
if (!agent) {
  const domains = {tiktok: %1, facebook: %2, youtube: %3};
  const buttonId = %4;
  const label = %5;
  const on = (host, domain) => host === domain || host.endsWith('.' + domain);
  const id = () => {
    const b = crypto.getRandomValues(new Uint8Array(16));
    b[6] = (b[6] & 0x0f) | 0x40;
    b[8] = (b[8] & 0x3f) | 0x80;
    const h = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
    return h.slice(0, 8) + '-' + h.slice(8, 12) + '-' + h.slice(12, 16) + '-' + h.slice(16, 20) + '-' + h.slice(20);
  };
  agent = {ready: false, waiting: [], asked: null, silenced: false};
  const send = (type, payload) => {
    const dispatch = () => document.dispatchEvent(new CustomEvent('__korvel_inapp_download_request',
        {detail: JSON.stringify({requestId: id(), type, payload})}));
    if (agent.ready) { dispatch(); return; }
    agent.waiting.push(dispatch);
    document.dispatchEvent(new CustomEvent('__dunvale_media_host_request'));
  };
  // The host counts a person's presses only once it hears of something to
  // press, and again when it starts after the button is shown.
  const offer = () => document.dispatchEvent(new CustomEvent('__dunvale_media_agent_offer'));
  document.addEventListener('__dunvale_media_host_ready', () => {
    agent.ready = true;
    agent.waiting.splice(0).forEach((dispatch) => dispatch());
    if (document.getElementById(buttonId)) offer();
  });
  const removeButton = () => document.getElementById(buttonId)?.remove();
  const showButton = () => {
    if (document.getElementById(buttonId) || !document.body) return;
    const button = document.createElement('button');
    button.id = buttonId;
    button.type = 'button';
    button.textContent = label;
    button.style.cssText = 'position:fixed;top:72px;right:24px;z-index:2147483647;padding:10px 18px;' +
        'border:0;border-radius:18px;background:#2563eb;color:#fff;font:600 14px sans-serif;cursor:pointer';
    button.addEventListener('click', () => send('open-download-options', {pageUrl: location.href}));
    document.body.appendChild(button);
    offer();
  };
  agent.check = () => {
    const host = location.hostname.toLowerCase();
    const path = location.pathname;
    const catalog =
        (on(host, domains.tiktok) && /^\/@[^/]+\/(?:video|photo)\/\d{5,32}\/?$/i.test(path)) ||
        (on(host, domains.facebook) && /^\/(?:reel\/\d+|watch\/?|[^/]+\/videos\/\d+|share\/[rv]\/[^/]+)\/?$/i.test(path));
    if (catalog && agent.asked !== location.href) {
      agent.asked = location.href;
      send('resolve-platform-catalog', {pageUrl: location.href});
    }
    const watch = on(host, domains.youtube) && path === '/watch' && new URLSearchParams(location.search).has('v');
    if (watch && !agent.silenced) showButton(); else removeButton();
  };
  agent.silence = () => { agent.silenced = true; removeButton(); };
  window[key] = agent;
}
if (filters) filters.keep.set('agent', agent.check);
agent.check();
})();)JS";

} // namespace

QString BrowserPageAgent::script(const QString& buttonLabel, const SiteDomains& domains) {
    return QString::fromLatin1(agentScript)
        .arg(scriptLiteral(domains.tiktok.toLower()), scriptLiteral(domains.facebook.toLower()),
             scriptLiteral(domains.youtube.toLower()), scriptLiteral(QString::fromLatin1(buttonId)),
             scriptLiteral(buttonLabel));
}

// Does nothing where no agent is installed yet, and an agent installed afterwards starts
// unsilenced, so this has to follow script() in the same document. The answer is true in both
// cases. Catalog requests go on; only the button is held back.
QString BrowserPageAgent::silenceScript() {
    return QStringLiteral("(() => { window[Symbol.for('korvel.pageAgent')]?.silence(); return true; })()");
}

} // namespace korvel
