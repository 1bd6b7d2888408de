/*
 * Turns gallery-dl's JSON messages for an Instagram profile into one page of posts. parseOutput
 * walks the messages in order: a directory message opens or extends a PostDraft, and a file
 * message adds to a draft that is already open. The same records feed PageFacts, which gathers the
 * profile's own details. After the walk toPost turns the drafts into posts, and the page falls
 * back step by step where facts are missing. Drafts and facts keep the first value found, so
 * message order matters.
 */
#include "features/extraction/data/gallerydl/instagram_profile.h"

#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"
#include "features/extraction/data/gallerydl/gallery_dl_errors.h"
#include "features/extraction/data/gallerydl/gallery_dl_output_parser.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace korvel::InstagramProfile {

namespace {

using namespace GalleryDlOutputParser;

// Turns blank text into none, which lets the fallback chains below move on to their next source.
std::optional<QString> nonEmpty(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Scalars read as gallery-dl prints them, numbers too, which neither shared
// JSON family does.
std::optional<QString> nestedString(const Json& value, const char* key)
{
    return nonEmpty(scalarText(JsonLenient::memberOrNull(value, key)));
}

// The order of the values is their priority. They are computed before the call, so a later source
// is read even when an earlier one has a value; firstNonEmptyString stops at its first hit
// instead.
std::optional<QString> firstOf(std::initializer_list<std::optional<QString>> values)
{
    for (const auto& value : values) {
        if (value)
            return value;
    }
    return std::nullopt;
}

std::optional<QString> firstNonEmptyString(const Json& record, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (auto text = nonEmpty(scalarText(JsonLenient::memberOrNull(record, key))))
            return text;
    }
    return std::nullopt;
}

std::optional<QString> extractUsername(const Json& record)
{
    return firstOf({nonEmpty(scalarText(JsonLenient::memberOrNull(record, "username"))),
                    nestedString(JsonLenient::memberOrNull(record, "owner"), "username"),
                    nestedString(JsonLenient::memberOrNull(record, "user"), "username")});
}

std::optional<QString> extractOwnerId(const Json& record)
{
    return firstOf({nonEmpty(scalarText(JsonLenient::memberOrNull(record, "owner_id"))),
                    nestedString(JsonLenient::memberOrNull(record, "owner"), "id"),
                    nestedString(JsonLenient::memberOrNull(record, "owner"), "pk"),
                    nestedString(JsonLenient::memberOrNull(record, "user"), "id")});
}

// Tries the plain picture of the owner, then that of the user, and the owner's nested HD picture
// last.
std::optional<QString> extractOwnerThumbnail(const Json& record)
{
    const Json& owner = JsonLenient::memberOrNull(record, "owner");
    if (auto picture = firstOf({nestedString(owner, "profile_pic_url"),
                                nestedString(JsonLenient::memberOrNull(record, "user"), "profile_pic_url")}))
        return picture;
    return nestedString(JsonLenient::memberOrNull(owner, "hd_profile_pic_url_info"), "url");
}

// Accepts absolute http and https URLs with a host. It returns the trimmed input and not QUrl's
// own spelling, so the escapes in a query stay as they came.
std::optional<QString> imageUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return std::nullopt;
    return text.trimmed();
}

QString compactCaption(const QString& caption)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(caption).replace(blanks, QStringLiteral(" ")).trimmed();
}

// Collects one post from several records. Each field is filled once and then left alone, so a
// later record can only close gaps.
struct PostDraft {
    std::optional<QString> postId, shortcode, mediaKind, permalink, caption, thumbnailUrl;
    std::optional<QDateTime> uploadDate;
    std::optional<std::chrono::seconds> duration;

    void apply(const Json& record, const std::optional<QString>& fileUrl = std::nullopt)
    {
        if (!postId)
            postId = firstNonEmptyString(record, {"post_id", "media_id", "shortcode", "post_shortcode"});
        if (!shortcode) {
            shortcode = firstNonEmptyString(record, {"post_shortcode", "shortcode"});
            if (!shortcode)
                shortcode = shortcodeFromUrl(scalarText(JsonLenient::memberOrNull(record, "post_url")));
        }
        if (!mediaKind && !JsonLenient::memberOrNull(record, "type").is_null())
            mediaKind = scalarText(JsonLenient::memberOrNull(record, "type"));
        // Comes after the shortcode and the media kind, because the link is built from them when
        // the record has no post_url.
        if (!permalink) {
            permalink = nonEmpty(scalarText(JsonLenient::memberOrNull(record, "post_url")));
            if (!permalink)
                permalink = permalinkFromShortcode(shortcode, mediaKind);
        }
        if (!caption)
            caption = extractDescription(record);
        if (!thumbnailUrl) {
            thumbnailUrl = extractThumbnail(record);
            static const QStringList images{"jpg", "jpeg", "png", "webp", "gif"};
            // The file's own URL stands in for a missing thumbnail only when the record's
            // extension is an image type, so a video URL does not end up as a picture. Directory
            // messages pass no file URL.
            if (!thumbnailUrl && fileUrl && !fileUrl->trimmed().isEmpty() &&
                images.contains(scalarText(JsonLenient::memberOrNull(record, "extension")).toLower()))
                thumbnailUrl = imageUrl(*fileUrl);
        }
        if (!uploadDate)
            uploadDate = extractUploadDate(record);
        if (!duration) {
            auto seconds = parseInt(JsonLenient::memberOrNull(record, "duration"));
            if (!seconds)
                seconds = parseInt(JsonLenient::memberOrNull(record, "video_duration"));
            // Zero is accepted. A negative value leaves the field open for a later record;
            // video_duration is read only when duration gives no number.
            if (seconds && *seconds >= 0)
                duration = std::chrono::seconds(*seconds);
        }
    }

    // Gives none unless the draft has both an id and a link.
    std::optional<InstagramProfilePost> toPost() const
    {
        // The shortcode matters here when it was read out of post_url, since apply already tries
        // the record's shortcode fields for postId.
        const auto id = firstOf({postId, shortcode});
        QString link = permalink.value_or(permalinkFromShortcode(shortcode, mediaKind).value_or(QString()));
        if (!id || link.trimmed().isEmpty())
            return std::nullopt;
        InstagramProfilePost post;
        post.id = *id;
        post.permalink = link;
        // The shortened, single-line form serves the title alone; post.caption keeps the full
        // text. Without a caption, the type "video" gives the title "Instagram video", and no type
        // gives "Instagram post".
        const QString compact = caption ? truncateRunes(compactCaption(*caption), 120) : QString();
        const QString kind = mediaKind.value_or(QString()).trimmed().toLower();
        if (!compact.isEmpty())
            post.title = compact.trimmed();
        else if (!kind.isEmpty())
            post.title = QStringLiteral("Instagram ") + kind;
        else
            post.title = QStringLiteral("Instagram post");
        post.caption = caption;
        post.thumbnailUrl = thumbnailUrl;
        post.uploadDate = uploadDate;
        post.duration = duration;
        return post;
    }
};

bool isInstagramRecord(const Json& record)
{
    return scalarText(JsonLenient::memberOrNull(record, "category")).toLower() == QStringLiteral("instagram");
}

[[noreturn]] void failOnErrorMessage(const Json& body)
{
    const QString text = scalarText(JsonLenient::memberOrNull(body, "message"));
    if (GalleryDlErrors::asksForLogin(text))
        throw GalleryDlException(GalleryDlErrorType::loginRequired, QStringLiteral("Instagram login required: ") + text);
    throw GalleryDlException(GalleryDlErrorType::unknown, QStringLiteral("Instagram profile extraction failed: ") + text);
}

// Gathers the facts about the profile across records, keeping the first value found for each.
struct PageFacts {
    std::optional<QString> username, ownerId, displayName, avatar;

    void update(const Json& record)
    {
        if (!username)
            username = extractUsername(record);
        if (!ownerId)
            ownerId = extractOwnerId(record);
        // Must follow the username step, which supplies the last fallback. Once a username is
        // known, this record settles the display name, and a full name in a later record does not
        // replace it.
        if (!displayName) {
            displayName = firstOf({nestedString(JsonLenient::memberOrNull(record, "owner"), "full_name"),
                                   nonEmpty(scalarText(JsonLenient::memberOrNull(record, "fullname"))),
                                   extractUsername(record)});
            if (!displayName)
                displayName = username;
        }
        if (!avatar)
            avatar = extractOwnerThumbnail(record);
    }
};

} // namespace

// Builds a page from the collection URL alone, with no posts and no gallery-dl output.
InstagramProfilePage emptyPage(const QString& collection)
{
    InstagramProfilePage page;
    page.username = usernameFromUrl(collection);
    page.profileUrl = rootUrl(collection, page.username);
    page.title = page.username ? QStringLiteral("@") + *page.username : QStringLiteral("Instagram profile");
    return page;
}

// Throws GalleryDlException for output that cannot be parsed, is not a list or carries an error
// message. An empty list is no error and gives a page without posts.
InstagramProfilePage parseOutput(const QString& collection, const QByteArray& output)
{
    Json messages;
    try {
        messages = parseBoundedJson(output, kToolOutputJsonLimits);
    } catch (const JsonInputRefused& e) {
        throw GalleryDlException(GalleryDlErrorType::unknown,
                                 QStringLiteral("Failed to parse Instagram profile output: ") + QString::fromUtf8(e.what()));
    }
    if (!messages.is_array())
        throw GalleryDlException(GalleryDlErrorType::noResults, QStringLiteral("Unexpected Instagram profile output format"));
    PageFacts facts;
    // Set before the walk, so a name found in the URL takes precedence over one in the records.
    facts.username = usernameFromUrl(collection);
    QList<PostDraft> drafts;
    QHash<QString, qsizetype> draftIndex;
    for (const Json& message : messages) {
        if (!message.is_array() || message.empty())
            continue;
        const auto code = parseInt(message[0]);
        // Requires a real JSON number, so a code written as text is skipped.
        if (!message[0].is_number() || !code)
            continue;
        // An error message ends the parse at once, and posts gathered before it are not returned.
        if (*code == -1 && message.size() > 1 && message[1].is_object())
            failOnErrorMessage(message[1]);
        // The record sits at position 1 in a directory message, [2, record], but at position 2 in
        // a file message, [3, url, record].
        const bool directory = *code == 2 && message.size() > 1 && message[1].is_object();
        const bool file = *code == 3 && message.size() > 2 && message[2].is_object();
        if (!directory && !file)
            continue;
        const Json& record = directory ? message[1] : message[2];
        if (!isInstagramRecord(record))
            continue;
        // Messages join the same draft when they yield the same key. A directory with post_id 42
        // opens the draft "42", and a later file with post_id 42 finds it.
        const auto key = firstNonEmptyString(record, {"post_id", "media_id", "shortcode", "post_shortcode", "post_url"});
        if (!key)
            continue;
        auto found = draftIndex.constFind(*key);
        if (found == draftIndex.cend()) {
            // A file without an earlier directory message for its key is dropped and adds nothing
            // to the facts either.
            if (file)
                continue;
            // Stores a position and not a pointer, since appending can move the drafts in memory.
            // The size before the append is the new draft's position.
            found = draftIndex.insert(*key, drafts.size());
            drafts.append(PostDraft{});
        }
        if (directory)
            drafts[*found].apply(record);
        else
            drafts[*found].apply(record, scalarText(message[1]));
        facts.update(record);
    }
    InstagramProfilePage page;
    page.username = facts.username;
    // Posts keep the order in which their directory messages first appeared; drafts without an id
    // or a link fall out here.
    for (const PostDraft& draft : std::as_const(drafts)) {
        if (auto post = draft.toPost())
            page.posts.append(*post);
    }
    // Done after the walk, because the username may have come from a record and not from the URL.
    page.profileUrl = rootUrl(collection, page.username);
    page.ownerId = facts.ownerId;
    page.title = facts.displayName ? *facts.displayName
                 : page.username   ? QStringLiteral("@") + *page.username
                                   : QStringLiteral("Instagram profile");
    // Without a profile picture, the first post's thumbnail is used, which may itself be none.
    page.avatarUrl = facts.avatar ? facts.avatar : page.posts.isEmpty() ? std::nullopt : page.posts.first().thumbnailUrl;
    return page;
}

} // namespace korvel::InstagramProfile
