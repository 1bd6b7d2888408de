/*
 * Runs a local HTTPS server that gives resolver requests whatever answer was set last, and builds
 * the bodies for it to send. The handler runs on the server's threads while the test's thread sets
 * answers and reads the record, so one mutex guards the answer, the holding flag and the list of
 * requests. A request is recorded before it waits, and the answer is read after the wait. A test
 * can therefore hold, see the request arrive, change the answer and then release it.
 */
#include "resolver_server.h"

#include <httplib.h>

namespace korvel::test {

// The certificate must exist before the server that is built from it, which the order of the
// members in the class ensures. The handler is registered before the server starts.
ResolverServer::ResolverServer(const QString& folder)
    : m_certificate(TestCertificate::create(folder))
    , m_server(std::make_unique<LocalHttpServer>(m_certificate))
{
    m_server->server().Post("/api/", [this](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(m_mutex);
        Seen seen;
        seen.body = QByteArray::fromStdString(request.body);
        // Lower-cased names let a test look up a header whatever case the client sent. If a name
        // comes twice, the later value replaces the earlier one.
        for (const auto& [name, value] : request.headers)
            seen.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
        m_seen.append(seen);
        // Waiting gives up the mutex, so release(), answer() and requestCount() can still get in.
        // The condition is checked again on each wake-up, and it passes at once when nothing is
        // held.
        m_released.wait(lock, [this] { return !m_holding; });
        response.status = m_answer.status;
        for (auto it = m_answer.headers.cbegin(); it != m_answer.headers.cend(); ++it)
            response.set_header(it.key().toStdString(), it.value().toStdString());
        response.set_content(m_answer.body.toStdString(), m_answer.contentType.toStdString());
    });
    m_server->start();
}

ResolverServer::~ResolverServer()
{
    // A handler that is still held would never return, so it is let go before the server is
    // stopped.
    release();
    m_server->stop();
}

void ResolverServer::answer(Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
}

void ResolverServer::hold()
{
    std::lock_guard lock(m_mutex);
    m_holding = true;
}

void ResolverServer::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
    }
    // Several requests may be waiting, so all are woken. The lock is already dropped, so they do
    // not wake only to block on it.
    m_released.notify_all();
}

QString ResolverServer::host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->port()); }

int ResolverServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_seen.size());
}

QList<ResolverServer::Seen> ResolverServer::seen() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so the caller gets a snapshot that later requests do not
    // change.
    return m_seen;
}

namespace ResolverAnswers {

// One post with many notations at once: a cover without a scheme, an hdplay given as a bare path,
// sizes as a number, a string and a fraction, blanks around the music URL, and an empty unique_id
// beside a usable nickname.
QByteArray videoPost()
{
    return R"({"code": 0, "msg": "success", "processed_time": 0.1, "data": {
        "id": "7350000000000000001",
        "title": "TITLE",
        "cover": "//p16.example/cover.jpeg",
        "origin_cover": "https://p16.example/origin.jpeg",
        "duration": 15,
        "create_time": 1700000000,
        "play": "https://v16.example/play.mp4", "size": 1000,
        "hdplay": "/video/media/hdplay/7350000000000000001.mp4", "hd_size": "2000",
        "wmplay": "https://v16.example/wm.mp4", "wm_size": 1500.7,
        "music": "https://sf.example/fallback.mp3",
        "music_info": {"play": " https://sf.example/music.mp3 ", "size": 300},
        "author": {"unique_id": "", "nickname": " Night Owl ", "name": "ignored"}
    }})";
}

QByteArray photoPost(int count)
{
    QByteArray images;
    for (int i = 1; i <= count; ++i) {
        // With a count of 3 the images end in .webp, .PNG and .jpeg. The query added after them
        // means the extension is not the end of the URL. A count of 0 gives an empty list.
        const QByteArray ext = i == 2 ? ".PNG" : i == 3 ? ".jpeg" : ".webp";
        images += (i > 1 ? "," : "") + QByteArray("\"https://p.example/") + QByteArray::number(i) + ext + "?x=1\"";
    }
    return R"({"code": "0", "data": {"id": "7350000000000000002", "title": "",
        "music_info": {"play": "", "size": null}, "music": "https://sf.example/m.mp3",
        "images": [)" + images + "]}}";
}

// Both sizes lie beyond the range of a 64-bit integer, while the creation time of 1e18 still fits
// into one.
QByteArray hostile()
{
    return R"({"code": 0.0, "data": {"id": 73500000001, "play": "https://v.example/a.mp4",
        "size": 1e300, "hd_size": 99999999999999999999999, "duration": "long", "create_time": 1e18,
        "author": ["x"], "title": {"t": 1}, "cover": "http://insecure.example/c.jpg",
        "music_info": "nope", "images": "nope"}})";
}

QList<Failing> failing()
{
    // Of these 300 characters the expected failure keeps 157 and adds three dots, 160 in all, not
    // counting the "TikWM: " in front.
    const QByteArray longMessage(300, 'm');
    // The last two rows test different limits. The padding alone is 2 x 1024 x 1024 = 2,097,152
    // bytes, so the JSON around it takes the body over 2 MiB. The nested lists come to about
    // 800,000 bytes, well below that, so they are refused for their depth and not their size.
    return {
        {"HTTP 500", 500, "{}", "TikWM returned HTTP 500"},
        {"redirect not followed", 302, {}, "TikWM returned HTTP 302"},
        {"invalid JSON", 200, "{\"code\": 0,", "TikWM returned invalid JSON"},
        {"bad UTF-8", 200, "{\"msg\": \"\xff\xfe\"}", "TikWM returned invalid JSON"},
        {"a list", 200, "[1, 2]", "TikWM returned invalid data"},
        {"error code", 200, R"({"code": -1, "msg": "  Url parsing is failed  "})", "TikWM: Url parsing is failed"},
        {"long message", 200, R"({"code": 1, "msg": ")" + longMessage + "\"}",
         "TikWM: " + QString(157, 'm') + "..."},
        {"no data, no message", 200, R"({"code": 0, "data": [1]})", "TikWM found no downloadable media"},
        {"code of another type", 200, R"({"code": {"0": 0}, "data": {}})", "TikWM found no downloadable media"},
        {"only plain http and unusable URLs", 200,
         R"({"code": 0, "data": {"play": "http://v.example/a.mp4", "hdplay": {"u": 1},
             "wmplay": "https://", "music": ["https://x.example/a.mp3"]}})",
         "TikWM found no valid media URL"},
        {"no post id anywhere", 200, R"({"code": "0", "data": {"id": " ", "play": "https://v.example/a.mp4"}})",
         "TikWM returned no canonical post ID"},
        {"over 2 MiB", 200, R"({"code": 0, "pad": ")" + QByteArray(2'097'152, 'x') + "\"}",
         "TikWM response was too large"},
        // Refused before parsing: a parser that recursed this deep would end the process.
        {"deep nesting", 200, R"({"code": 0, "data": )" + QByteArray(400'000, '[') + QByteArray(400'000, ']') + "}",
         "TikWM returned invalid JSON"},
    };
}

} // namespace ResolverAnswers

} // namespace korvel::test
