#include "features/ytdlp/data/ytdlp/ytdlp_plugin_use.h"

#include "features/ytdlp/domain/ytdlp_exception.h"
#include "features/ytdlp/data/ytdlp/ytdlp_plugin_installer.h"
#include "features/ytdlp/data/ytdlp/ytdlp_plugin_packages.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"

#include <QStringList>

namespace korvel {

namespace {
// The plug-in packages after whatever Python path the app itself was given.
QString pluginSearchPath(const QStringList& packages) {
    const QString present = qEnvironmentVariable("PYTHONPATH");
    const QString added = packages.join(QLatin1Char(':'));
    return present.isEmpty() ? added : present + QLatin1Char(':') + added;
}
} // namespace

QCoro::Task<YtDlpPluginUse> prepareYtDlpPlugins(YouTubeAttempt attempt, QString url,
                                                std::optional<QString> poToken, YtDlpPluginSources sources) {
    YtDlpPluginUse use;
    QStringList packages;
    if (attempt.requireWebViewSnapshot) {
        std::optional<YouTubeWebViewSnapshot> snapshot;
        if (sources.toolsFolder) {
            snapshot = sources.pages->forUrl(url);
        }
        if (!snapshot) {
            throw YtDlpException(
                YtDlpErrorType::browserContextRequired,
                QStringLiteral("The YouTube page captured in the in-app browser is no longer available"));
        }
        auto installing = YtDlpPluginInstaller(*sources.toolsFolder).ensureInstalled(webViewSnapshotPlugin());
        packages << co_await std::move(installing);
        use.webViewPage = YtDlpPrivateFile::create(sources.privateRoot, YtDlpPrivateFile::kWebViewPrefix,
                                                   YtDlpPrivateFile::kWebViewPage, snapshot->html.toUtf8());
        use.environment.append({QString::fromLatin1(kWebViewPageVariable), use.webViewPage->path()});
        use.environment.append({QString::fromLatin1(kWebViewVideoVariable), snapshot->videoId});
    }
    const QString token = poToken.value_or(QString()).trimmed();
    if (attempt.usesPoToken && !token.isEmpty() && sources.toolsFolder) {
        auto installing = YtDlpPluginInstaller(*sources.toolsFolder).ensureInstalled(poTokenProviderPlugin());
        packages << co_await std::move(installing);
        use.environment.append({QString::fromLatin1(kPoTokenVariable), token});
        use.usesPoTokenProvider = true;
    }
    if (!packages.isEmpty()) {
        use.environment.append({QStringLiteral("PYTHONPATH"), pluginSearchPath(packages)});
    }
    co_return use;
}

} // namespace korvel
