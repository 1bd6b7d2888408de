/*
 * Checks the ChannelCard functions that turn a search result into channel details, merge in a
 * fetched page, find the channel among followed ones and pick its handle as a label. Two small
 * builders make the inputs, and the matching and label tests run once for each row of their data
 * functions.
 */
#include "features/youtube_search/domain/channel_card.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// Lets a SubscribedChannel be a column of the test data, stored and fetched back as a QVariant.
Q_DECLARE_METATYPE(korvel::SubscribedChannel)
using namespace Qt::Literals::StringLiterals;

namespace {

// Sets only the three fields a match can rest on.
SubscribedChannel followed(const QString& channelId, std::optional<QString> handle, const QString& url) {
    SubscribedChannel source;
    source.channelId = channelId;
    source.channelHandle = std::move(handle);
    source.webpageUrl = url;
    return source;
}

// Channel id, title and channel name stay unset, so a test sees the fallbacks unless it fills them
// in.
YouTubeSearchResult channelResult(const QString& id, const QString& url) {
    YouTubeSearchResult result;
    result.id = id;
    result.url = url;
    return result;
}

} // namespace

class ChannelCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void infoFromResultFallsBackThroughItsFields() {
        // Result id and channel id differ on purpose: the checks show that the channel id wins for
        // both `id` and `uploaderId`.
        YouTubeSearchResult full = channelResult(u"UCid"_s, u"https://www.youtube.com/@Name"_s);
        full.channelId = u"UCchan"_s;
        full.title = u"Title"_s;
        full.channel = u"Uploader"_s;
        const ChannelInfo info = ChannelCard::channelInfoFromSearchResult(full);
        QCOMPARE(info.id, u"UCchan"_s);
        QCOMPARE(info.title, u"Title"_s);
        QCOMPARE(info.uploaderId, u"UCchan"_s);
        QCOMPARE(info.uploader, u"Uploader"_s);

        // Blank id and title: the address's token, then that id as the title.
        const ChannelInfo bare = ChannelCard::channelInfoFromSearchResult(
            channelResult(u"  "_s, u"https://www.youtube.com/c/Token?x=1"_s));
        // The token is the last part of the path, with the query cut off: /c/Token?x=1 gives
        // Token.
        QCOMPARE(bare.id, u"Token"_s);
        QCOMPARE(bare.title, u"Token"_s);
        // The fallback does not reach this field: it keeps the result's blank id as it was.
        QCOMPARE(bare.uploaderId, u"  "_s);
        QVERIFY(!bare.subscriberCount && !bare.videoCount);
    }

    void mergeKeepsTheResultWhereTheFetchIsBlank() {
        ChannelInfo base;
        base.id = u"UCbase"_s;
        base.title = u"From result"_s;
        base.description = u"result about"_s;
        base.webpageUrl = u"https://www.youtube.com/@base"_s;
        base.videoCount = 3;
        // With nothing fetched the base comes back unchanged.
        QCOMPARE(ChannelCard::mergeChannelInfo(base, std::nullopt), base);

        // The fetched id, address and video count stay unset and the description is only spaces,
        // so those four must come from the base.
        ChannelInfo fetched;
        fetched.title = u"Fetched"_s;
        fetched.description = u"   "_s;
        fetched.thumbnail = u" https://i/a.jpg "_s;
        fetched.subscriberCount = 10;
        const ChannelInfo merged = ChannelCard::mergeChannelInfo(base, fetched);
        QCOMPARE(merged.id, u"UCbase"_s);
        QCOMPARE(merged.title, u"Fetched"_s);
        QCOMPARE(merged.description, u"result about"_s);
        // A fetched text that is used loses the spaces around it.
        QCOMPARE(merged.thumbnail, u"https://i/a.jpg"_s);
        QCOMPARE(merged.subscriberCount, 10);
        QCOMPARE(merged.videoCount, 3);
        QCOMPARE(merged.webpageUrl, base.webpageUrl);
        // Neither side names an uploader, so none may be made up.
        QVERIFY(!merged.uploader);
    }

    void findsTheFollowedChannel_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        QTest::addColumn<SubscribedChannel>("source");
        QTest::addColumn<bool>("matches");
        // The ids differ, so only the handle in the address can match, and it does so in spite of
        // its case.
        QTest::newRow("handle, any case") << u"UCother"_s << u"https://www.youtube.com/@Name"_s
                                          << followed(u"UCx"_s, u"@name"_s, u"https://x"_s) << true;
        // Again the ids differ. The addresses match once host case, the closing slash, the query
        // and the fragment are set aside.
        QTest::newRow("stored url with slash and query")
            << u"UCother"_s << u"https://www.youtube.com/channel/UCz"_s
            << followed(u"UCx"_s, std::nullopt, u"https://WWW.youtube.com/channel/UCz/?si=1#top"_s) << true;
        // Spaces and case do not count: " ucx " finds UCx.
        QTest::newRow("id against stored id")
            << u" ucx "_s << u""_s << followed(u"UCx"_s, std::nullopt, u""_s) << true;
        // Id, handle and address are empty on both sides, and equal blanks must not pass for a
        // match.
        QTest::newRow("empty keys never match") << u""_s << u""_s << followed(u""_s, u""_s, u""_s) << false;
        QTest::newRow("other channel")
            << u"UCa"_s << u"https://www.youtube.com/@a"_s
            << followed(u"UCb"_s, u"@b"_s, u"https://www.youtube.com/@b"_s) << false;
    }

    void findsTheFollowedChannel() {
        QFETCH(QString, id);
        QFETCH(QString, url);
        QFETCH(SubscribedChannel, source);
        QFETCH(bool, matches);
        const ChannelInfo info = ChannelCard::channelInfoFromSearchResult(channelResult(id, url));
        // Another channel stands first in the list, so a match has to come from comparing, not
        // from taking the first entry.
        const auto found =
            ChannelCard::findSubscribedChannel(info, {followed(u"UCfirst"_s, std::nullopt, u""_s), source});
        QCOMPARE(found.has_value(), matches);
        if (matches)
            QCOMPARE(found->channelId, source.channelId);
    }

    void identityLabelIsTheHandleSegment_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("label");
        QTest::newRow("handle") << u"https://www.youtube.com/@Name/videos"_s << u"@Name"_s;
        QTest::newRow("no handle") << u"https://www.youtube.com/channel/UC1"_s << QString();
        // An @ with no name after it is not a handle.
        QTest::newRow("bare @") << u"https://www.youtube.com/@/videos"_s << QString();
    }

    void identityLabelIsTheHandleSegment() {
        QFETCH(QString, url);
        QFETCH(QString, label);
        // A missing label is compared as an empty text, so the rows with an empty label expect
        // none.
        QCOMPARE(ChannelCard::channelIdentityLabel(channelResult(u"x"_s, url)).value_or(QString()), label);
    }
};

KORVEL_TEST_CLASS(ChannelCardTest);
#include "tst_channel_card.moc"
