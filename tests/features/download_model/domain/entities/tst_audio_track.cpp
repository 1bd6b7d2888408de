/*
 * Checks how AudioTrack turns raw format records into a list of languages, picks a default from it
 * and names a language. The cases cover merging, trimming and ordering, then the fallback steps of
 * the choice, then names and equality.
 */
#include "features/download_model/domain/entities/audio_track.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
// The language comes first here but second in FormatRecord. A null pointer becomes an absent
// language, which differs from a blank one.
AudioTrack::FormatRecord rec(const char* lang, std::optional<double> abr = {}, std::optional<qint64> pref = {})
{
    return {abr, lang ? std::optional<QString>(QString::fromUtf8(lang)) : std::nullopt, pref};
}
} // namespace

class AudioTrackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void collect()
    {
        // The two en records merge into one track that keeps the higher bitrate, 160 over 128. The
        // only preference, 10, is on en, which comes out as original and ahead of de.
        const auto tracks = AudioTrack::collect({rec("en", 128, 10), rec("en", 160), rec("de", 96)});
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks[0].code, QStringLiteral("en"));
        QVERIFY(tracks[0].isOriginal);
        QCOMPARE(tracks[0].bestAbr, 160.0);
        QCOMPARE(tracks[1].code, QStringLiteral("de"));
        QCOMPARE(tracks[0].toString(), QStringLiteral("AudioTrack(en, original, 160kbps)"));

        // Codes are trimmed, so these are one language, and a single language gives an empty list.
        QVERIFY(AudioTrack::collect({rec("en"), rec(" en ")}).isEmpty());
        QVERIFY(AudioTrack::collect({rec(" "), rec(nullptr)}).isEmpty());
        // With no preference given, the tracks are ordered by code, not by input.
        const auto sorted = AudioTrack::collect({rec("fr"), rec("de")});
        QCOMPARE(sorted[0].code, QStringLiteral("de"));
        QCOMPARE(sorted[1].code, QStringLiteral("fr"));
    }

    void pickDefault()
    {
        const QList<AudioTrack> tracks{{QStringLiteral("de"), true, {}}, {QStringLiteral("en-US"), false, {}}};
        // "EN " is trimmed, matched without case and matched to the en of en-US; that beats the
        // original track de.
        QCOMPARE(AudioTrack::pickDefault(tracks, QStringLiteral("EN "))->code, QStringLiteral("en-US"));
        // No track matches ja, so the original one is taken; with no original either, the next
        // case takes the first.
        QCOMPARE(AudioTrack::pickDefault(tracks, QStringLiteral("ja"))->code, QStringLiteral("de"));
        const QList<AudioTrack> plain{{QStringLiteral("fr"), false, {}}, {QStringLiteral("it"), false, {}}};
        QCOMPARE(AudioTrack::pickDefault(plain, std::nullopt)->code, QStringLiteral("fr"));
        QCOMPARE(AudioTrack::pickDefault({}, QStringLiteral("en")), std::nullopt);
    }

    void displayNameAndEquality()
    {
        QCOMPARE((AudioTrack{QStringLiteral("pt-BR")}.displayName()), QStringLiteral("Português"));
        // zh-Hans has a name of its own, while zh-CN falls back to the name for zh.
        QCOMPARE((AudioTrack{QStringLiteral("zh-Hans")}.displayName()), QStringLiteral("简体中文"));
        QCOMPARE((AudioTrack{QStringLiteral("zh-CN")}.displayName()), QStringLiteral("中文"));
        // The name lookup is case-sensitive, unlike pickDefault, so EN comes back unchanged.
        QCOMPARE((AudioTrack{QStringLiteral("EN")}.displayName()), QStringLiteral("EN"));
        QCOMPARE((AudioTrack{QStringLiteral("xx-YY")}.displayName()), QStringLiteral("xx-YY"));
        const AudioTrack a{QStringLiteral("en"), true, 128};
        const AudioTrack b{QStringLiteral("en"), true, 64};
        // The bitrate takes no part in equality, so the hashes must agree too.
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
    }
};

KORVEL_TEST_CLASS(AudioTrackTest);
#include "tst_audio_track.moc"
