/*
 * Supplies sample gallery-dl output for Instagram profiles: one listing with posts and a set of
 * failing dumps with the exact error text each must produce. Records that open with 2 describe a
 * post, those with 3 a file and its link, and the one with -1 an error.
 */
#include "instagram_dumps.h"

namespace korvel::test::InstagramDumps {

QByteArray recorded()
{
    const QByteArray caption(200, 'c');
    // A raw literal ends at the first closing parenthesis followed by a quote, so the JSON must
    // not contain that pair. Here it is used to splice in the caption, which gets two spaces on
    // both sides: 204 characters in all.
    return R"([
      [2, {"category": "instagram", "post_id": "101", "post_shortcode": "AbC", "type": "Reel",
           "username": "night.owl", "owner_id": "55", "fullname": "",
           "owner": {"profile_pic_url": "https://cdn.example/avatar.jpg"},
           "date": "2024-01-02 03:04:05", "video_duration": 12.9}],
      [3, "https://cdn.example/101.jpg", {"category": "instagram", "post_id": "101", "extension": "jpg"}],
      [3, "https://cdn.example/101b.jpg", {"category": "instagram", "post_id": "101", "extension": "jpg",
           "display_url": "https://cdn.example/later.jpg"}],
      [3, "https://cdn.example/999.jpg", {"category": "instagram", "post_id": "999", "extension": "jpg"}],
      [2, {"category": "instagram", "post_id": "102", "shortcode": "XyZ", "description": "  )"
           + caption + R"(  "}],
      [2, {"category": "instagram", "post_url": "https://www.instagram.com/p/Qq1/"}],
      [2, {"category": "instagram", "post_url": "https://www.instagram.com/stories/x/"}],
      [2, {"category": "twitter", "post_id": "7"}],
      [1, {"category": "instagram"}]
    ])";
}

QList<Failing> failing()
{
    // An error counts even after a post was listed. In the second dump 401 appears only within
    // 4012 in a link, so it must not be taken for a login error.
    return {
        {"401 after posts",
         R"([[2, {"category": "instagram", "post_id": "1"}], [-1, {"message": "HttpError: 401 Unauthorized"}]])",
         "GalleryDlException(GalleryDlErrorType.loginRequired): Instagram login required: HttpError: 401 "
         "Unauthorized"},
        {"401 inside a link only", R"([[-1, {"message": "Not found: https://cdn.example/4012/x"}]])",
         "GalleryDlException(GalleryDlErrorType.unknown): Instagram profile extraction failed: Not found: "
         "https://cdn.example/4012/x"},
        {"not a list", R"({"a": 1})",
         "GalleryDlException(GalleryDlErrorType.noResults): Unexpected Instagram profile output format"},
    };
}

} // namespace korvel::test::InstagramDumps
