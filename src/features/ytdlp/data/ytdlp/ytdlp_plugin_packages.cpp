#include "features/ytdlp/data/ytdlp/ytdlp_plugin_packages.h"

namespace korvel {

namespace {

// The token must look like one: it goes into a query string as it stands.
constexpr const char kPoTokenModule[] =
    R"PY(# Proof-of-origin tokens for YouTube's media servers, handed over by the
# app in KORVEL_YTDLP_POT for one run.
import os
import re
import urllib.parse

from yt_dlp.extractor.youtube import YoutubeIE
from yt_dlp.utils import update_url_query

_TOKEN = re.compile(r'^[A-Za-z0-9_=-]{16,4096}$')
_URL_KEYS = ('url', 'manifest_url', 'fragment_base_url')


def read_token():
    token = (os.environ.get('KORVEL_YTDLP_POT') or '').strip()
    return token if _TOKEN.match(token) else None


def with_token(url, token):
    parts = urllib.parse.urlparse(url)
    host = (parts.hostname or '').lower()
    if parts.scheme != 'https' or not (host == 'googlevideo.com' or host.endswith('.googlevideo.com')):
        return url
    if 'pot' in urllib.parse.parse_qs(parts.query):
        return url
    return update_url_query(url, {'pot': token})


def add_token(info, token):
    for fmt in info.get('formats') or []:
        for key in _URL_KEYS:
            if isinstance(fmt.get(key), str):
                fmt[key] = with_token(fmt[key], token)
    return info


class KorvelPoTokenYoutubeIE(YoutubeIE, plugin_name='korvel_pot'):
    def _real_extract(self, url):
        info = super()._real_extract(url)
        token = read_token()
        if token and isinstance(info, dict):
            add_token(info, token)
        return info
)PY";

constexpr const char kWebViewModule[] =
    R"PY(# The watch page the in-app browser captured, read in place of YouTube's
# own for the one video KORVEL_YTDLP_WEBVIEW_VIDEO names.
import os

from yt_dlp.extractor.youtube import YoutubeIE


def snapshot_for(video_id):
    if not video_id or os.environ.get('KORVEL_YTDLP_WEBVIEW_VIDEO') != video_id:
        return None
    path = os.environ.get('KORVEL_YTDLP_WEBVIEW_PAGE')
    if not path:
        return None
    try:
        with open(path, encoding='utf-8') as page:
            return page.read()
    except (OSError, UnicodeError):
        return None


class KorvelWebViewSnapshotYoutubeIE(YoutubeIE, plugin_name='korvel_webview'):
    def _download_webpage(self, url_or_request, video_id, *args, **kwargs):
        url = url_or_request if isinstance(url_or_request, str) else getattr(url_or_request, 'full_url', '')
        page = snapshot_for(video_id) if '/watch' in url else None
        if page is not None:
            self.to_screen('%s: Reading the page captured in the in-app browser' % video_id)
            return page
        return super()._download_webpage(url_or_request, video_id, *args, **kwargs)
)PY";

YtDlpPluginPackage package(const char* name, const char* revision, const char* module, const char* source) {
    return YtDlpPluginPackage{
        QString::fromLatin1(name),
        QString::fromLatin1(revision),
        {{QStringLiteral("yt_dlp_plugins/extractor/") + QString::fromLatin1(module), QByteArray(source)}}};
}

} // namespace

const YtDlpPluginPackage& poTokenProviderPlugin() {
    static const YtDlpPluginPackage plugin =
        package("korvel-pot-provider", "2.0.0-korvel.1", "korvel_pot.py", kPoTokenModule);
    return plugin;
}

const YtDlpPluginPackage& webViewSnapshotPlugin() {
    static const YtDlpPluginPackage plugin =
        package("korvel-webview-snapshot", "1.0.0-korvel.1", "korvel_webview.py", kWebViewModule);
    return plugin;
}

} // namespace korvel
