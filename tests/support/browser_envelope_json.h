#pragma once

#include "core/utils/json.h"

namespace korvel::test {

// A valid envelope of a direct file seen on a blog page, in video mode.
inline Json directEnvelopeJson() {
    return Json::parse(R"({
      "intent": {
        "schemaVersion": 1, "type": "DownloadIntent",
        "intentId": "intent_0123456789abcdef01234567",
        "analysisId": "analysis_0123456789abcdef01234567",
        "candidateId": "candidate_0123456789abcdef01234567",
        "userGestureId": "gesture_0123456789abcdef01234567",
        "catalogRevision": 7,
        "selection": {"mode": "video", "videoOptionId": "opt_0123456789abcdef01234567", "audioOptionIds": [],
                      "container": "mp4", "operation": "remux", "trim": null},
        "recipeCompatibility": {"recipeSchema": 1, "analyzerId": "page-analyzer", "analyzerVersion": "1.2.0",
                                "requiredDownloaderCapabilities": []}
      },
      "recipe": {"kind": "direct", "sourceUrl": "https://cdn.example.org/v/clip.mp4", "mimeType": "video/mp4",
                 "pageUrl": "https://blog.example.org/post", "headers": {"Referer": "https://blog.example.org/post"},
                 "title": "  Clip  "}
    })");
}

// A ytdlp recipe for a YouTube watch page.
inline Json youtubePageEnvelopeJson() {
    Json json = directEnvelopeJson();
    json["intent"]["recipeCompatibility"]["recipeSchema"] = 2;
    Json& recipe = json["recipe"];
    recipe["kind"] = "ytdlp";
    recipe["sourceUrl"] = "https://www.youtube.com/watch?v=abcdefghijk";
    recipe.erase("headers");
    recipe.erase("pageUrl");
    recipe["videoFormatId"] = "137";
    recipe["audioFormatIds"] = Json::array({"140"});
    return json;
}

// Streams the browser resolved on a YouTube watch page: video and a separate audio stream.
inline Json resolvedYoutubeEnvelopeJson() {
    Json json = youtubePageEnvelopeJson();
    Json& recipe = json["recipe"];
    recipe["kind"] = "resolved";
    recipe["sourceUrl"] = "https://media.example.net/videoplayback?itag=137";
    recipe["pageUrl"] = "https://www.youtube.com/watch?v=abcdefghijk&t=10";
    recipe["audioSourceUrls"] = Json::array({"https://media.example.net/videoplayback?itag=140"});
    recipe["audioMimeType"] = "audio/mp4";
    recipe["videoCodec"] = "avc1.640028";
    return json;
}

// The JSON with changes given as a JSON list of [pointer, value] pairs; a
// pair without a value removes the member.
inline Json withChanges(Json json, const QString& changes) {
    for (const Json& change : Json::parse(changes.toStdString())) {
        const Json::json_pointer pointer(change[0].get<std::string>());
        if (change.size() == 1)
            json[pointer.parent_pointer()].erase(pointer.back());
        else
            json[pointer] = change[1];
    }
    return json;
}

// One of the three envelopes above ("direct", "ytdlp", "resolved"), changed.
inline Json browserEnvelopeJson(const QString& base, const QString& changes) {
    return withChanges(base == QLatin1String("ytdlp")      ? youtubePageEnvelopeJson()
                       : base == QLatin1String("resolved") ? resolvedYoutubeEnvelopeJson()
                                                           : directEnvelopeJson(),
                       changes);
}

} // namespace korvel::test
