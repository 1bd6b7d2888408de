#pragma once

#include "support/paired_runs.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QtEndian>

namespace korvel::bench {

// What two outputs of one remux or conversion must share: their streams'
// kinds and codecs and their duration, as ffprobe reads them. Container
// metadata (an encoder tag, a handler name) may differ by a few bytes, so
// the size alone would call equal media different.
inline QString mediaSignature(const QString& path)
{
    QProcess probe;
    probe.start(requireTool(QStringLiteral("/usr/bin/ffprobe")),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_type,codec_name,width,height,sample_rate:format=duration"),
                 QStringLiteral("-of"), QStringLiteral("compact"), path});
    probe.waitForFinished(-1);
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        failBench(QStringLiteral("ffprobe could not read %1").arg(path));
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// One output's size and probe, taken right after its run so that the file can
// go at once: a 1 GiB output left in the page cache makes whichever run comes
// next in the pair reclaim its pages and pay for it.
struct MediaFacts {
    qint64 size = 0;
    QString probe;
};

// The bytes of an MP4's top-level free boxes: room a muxer set aside for
// its header, which holds no media.
inline qint64 keptRoomBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.peek(8).mid(4) != "ftyp")
        return 0;
    qint64 room = 0;
    while (true) {
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            return room;
        const qint64 size = qFromBigEndian<quint32>(head.constData());
        // A 64-bit or open-ended size only ever belongs to the media itself.
        if (size < 8)
            return room;
        if (head.mid(4) == "free")
            room += size;
        if (!file.seek(file.pos() + size - 8))
            return room;
    }
}

inline MediaFacts takeMediaFacts(const QString& path)
{
    MediaFacts facts;
    facts.size = QFileInfo(path).size() - keptRoomBytes(path);
    if (facts.size > 0)
        facts.probe = mediaSignature(path);
    QFile::remove(path);
    return facts;
}

// Fails the benchmark unless both outputs existed, probed alike and were
// within a thousandth of each other's size.
inline void requireSameMedia(const MediaFacts& korvel, const MediaFacts& bare)
{
    const qint64 gap = korvel.size > bare.size ? korvel.size - bare.size : bare.size - korvel.size;
    if (korvel.size == 0 || bare.size == 0 || gap * 1000 > bare.size || korvel.probe != bare.probe)
        failBench(QStringLiteral("the outputs differ: %1 bytes (%2) against %3 bytes bare (%4)")
                      .arg(korvel.size)
                      .arg(korvel.probe)
                      .arg(bare.size)
                      .arg(bare.probe));
}

} // namespace korvel::bench
