/*
 * Builds a Python script that answers the playlist listing itself and otherwise becomes the system
 * yt-dlp through execv, its arguments rewritten.
 */
#include "road_trip_ytdlp.h"

#include <QString>

namespace korvel::test {

QByteArray roadTripYtdlp(const QString& base)
{
    // arg() fills only the numbered %1, leaving Python's %d alone. The pattern's \S* swallows
    // trailing parameters: "watch?v=roadclip002&t=5" becomes base + "/road/clip-2.mp4".
    return QStringLiteral(R"(#!/usr/bin/python3
import json, os, re, sys
args = sys.argv[1:]
if "--flat-playlist" in args and any("list=PLroadtrip01" in a for a in args):
    entries = [{"_type": "url", "ie_key": "Youtube", "id": "roadclip00%d" % i, "title": "Road clip %d" % i,
                "url": "https://www.youtube.com/watch?v=roadclip00%d" % i, "duration": 3, "channel": "Road"}
               for i in (1, 2)]
    print(json.dumps({"_type": "playlist", "id": "PLroadtrip01", "title": "Road trip mix",
                      "playlist_count": 2, "entries": entries}))
    sys.exit(0)
args = [re.sub(r"https://www\.youtube\.com/watch\?v=roadclip00(\d)\S*", r"%1/road/clip-\1.mp4", a) for a in args]
os.execv("/usr/bin/yt-dlp", ["/usr/bin/yt-dlp"] + args)
)").arg(base).toUtf8();
}

} // namespace korvel::test
