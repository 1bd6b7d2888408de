/*
 * Checks when a remote configuration read yields a YouTube attempt policy and which source it is
 * given. One configuration is changed step by step, from empty to one valid entry, then a stale
 * one, a duplicate and a malformed one, so each step starts from the state the step before left.
 */
#include "features/ytdlp/data/ytdlp/youtube_remote_policy.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

const QString policyKey = QStringLiteral("youtube_download_policy_v1");
const QString validPolicy = QStringLiteral("{\"revision\":3,\"anonymous_first\":false,\"pot_when_authenticated\":false,"
                                           "\"anonymous\":[],\"authenticated\":[\"tv\"]}");

// The value type is "json" for the unrelated entry as well, so the key is what sets the two apart.
RemoteConfigResponse entry(const QString& key, const QString& value) {
    RemoteConfigResponse response;
    response.key = key;
    response.value = value;
    response.valueType = QStringLiteral("json");
    return response;
}

} // namespace

// The remote configuration may set the YouTube attempt policy; only one
// well-formed entry does, and its age decides the policy's source.
class YouTubeRemotePolicyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyOneWellFormedEntrySetsThePolicy() {
        RemoteConfigCacheRead config;
        QVERIFY(!youtubePolicyFromRemoteConfig(config, "2025.1"));

        // An entry under another key does not count against the policy's single entry, wherever it
        // stands in the list.
        config.values = {entry(QStringLiteral("other"), QStringLiteral("1")), entry(policyKey, validPolicy)};
        config.isFresh = true;
        auto policy = youtubePolicyFromRemoteConfig(config, "2025.1");
        QVERIFY(policy);
        QVERIFY(policy->source == YouTubePolicySource::remoteFresh);
        QCOMPARE(policy->ytdlpRelease, QStringLiteral("2025.1"));

        // Age alone changes the source to remoteStale; a stale policy is still used, not dropped.
        config.isFresh = false;
        policy = youtubePolicyFromRemoteConfig(config, "2025.1");
        QVERIFY(policy && policy->source == YouTubePolicySource::remoteStale);

        // The second entry is identical to the first and there is still no policy: duplicates are
        // not settled by taking either one.
        config.values.append(entry(policyKey, validPolicy));
        QVERIFY(!youtubePolicyFromRemoteConfig(config, "2025.1"));

        // Parses as JSON but has revision 0 and none of the other fields of validPolicy.
        config.values = {entry(policyKey, QStringLiteral("{\"revision\":0}"))};
        QVERIFY(!youtubePolicyFromRemoteConfig(config, "2025.1"));
    }
};

KORVEL_TEST_CLASS(YouTubeRemotePolicyTest);
#include "tst_youtube_remote_policy.moc"
