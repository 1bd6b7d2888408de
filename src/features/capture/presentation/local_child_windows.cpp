/*
 * Connects engines that share this process and keeps the child windows opened for them. A call to
 * invoke becomes text, is queued on the other end and waits on a latch; there answer runs the
 * handler, and its text or failure comes back through a shared Delivery. Windows are stored under
 * the id that create hands out, which show, hide and forget then look up. A channel's two ends are
 * made together on the first request from either side, so neither has to ask first.
 */
#include "features/capture/presentation/local_child_windows.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/latch.h"

#include <stdexcept>

namespace korvel {

namespace {

// Shared by the waiting caller and the queued call. The outcome must be set before the latch
// opens, because invoke dereferences it without a check.
struct Delivery {
    Latch done;
    std::optional<Caught<QString>> outcome;
};

QCoro::Task<> deliver(QPointer<LocalChannelEnd> target, std::shared_ptr<Delivery> delivery,
                      std::function<QCoro::Task<QString>()> answer) {
    if (!target)
        delivery->outcome = Caught<QString>::failure(WindowChannelError(QStringLiteral("CHANNEL_NOT_FOUND")));
    else
        delivery->outcome = co_await runCatching<QString>(std::move(answer));
    delivery->done.open();
}

} // namespace

QCoro::Task<Json> LocalChannelEnd::invoke(QString method, Json argument) {
    const QPointer<LocalChannelEnd> target = m_other;
    if (!target)
        throw WindowChannelError(QStringLiteral("CHANNEL_NOT_FOUND"));
    auto delivery = std::make_shared<Delivery>();
    const QString argumentText = QString::fromStdString(argument.dump());
    // The other engine hears the call on its next turn of the loop, never
    // inside the caller's stack.
    QMetaObject::invokeMethod(
        target.data(),
        [target, delivery, method, argumentText] {
            detach(deliver(target, delivery,
                           [target, method, argumentText] { return target->answer(method, argumentText); }),
                   target.data());
        },
        Qt::QueuedConnection);
    co_await delivery->done.wait();
    // A caught failure is rethrown here, in the caller. A handler that returns a null Json crosses
    // as the text null and parses back to null, so even an empty answer is valid JSON.
    const QString answered = std::move(*delivery->outcome).dataOrThrow();
    co_return Json::parse(answered.toStdString());
}

QCoro::Task<QString> LocalChannelEnd::answer(QString method, QString argumentText) {
    if (!m_handler)
        throw WindowChannelError(QStringLiteral("CHANNEL_UNREGISTERED"));
    // The copy keeps the callable alive while the answer is suspended, even if the handler is
    // cleared or replaced meanwhile.
    Handler handler = m_handler;
    const Json argument = Json::parse(argumentText.toStdString());
    auto answering = handler(std::move(method), argument);
    const Json answered = co_await std::move(answering);
    co_return QString::fromStdString(answered.dump());
}

void LocalChildWindows::registerOpener(const QString& windowType, std::shared_ptr<ChildWindowOpener> opener) {
    m_openers.insert(windowType, std::move(opener));
}

QList<CaptureWindowEngine::ChildWindow> LocalChildWindows::windows() const {
    QList<ChildWindow> listed;
    for (const auto& [id, open] : m_open)
        listed.append({id, open.argumentText});
    return listed;
}

QCoro::Task<qint64> LocalChildWindows::create(QString argumentText, QString windowType) {
    const std::shared_ptr<ChildWindowOpener> opener = m_openers.value(windowType);
    if (!opener)
        throw std::runtime_error("no child window opens as " + windowType.toStdString());
    const std::shared_ptr<LocalChildWindows> self = shared_from_this();
    // The id is taken before the wait, so overlapping creates get different ones, say 1 and 2,
    // whichever opens first. The window is listed and can be shown only once its opener has
    // finished; a failed open stores nothing and leaves a gap in the ids.
    const qint64 id = m_nextId++;
    std::unique_ptr<ChildWindowHandle> handle = co_await opener->open(id, argumentText, self);
    self->m_open.emplace(id, Open{argumentText, std::move(handle)});
    co_return id;
}

ChildWindowHandle& LocalChildWindows::handleOf(qint64 id) const {
    const auto found = m_open.find(id);
    if (found == m_open.end())
        throw std::runtime_error("no child window " + std::to_string(id));
    return *found->second.handle;
}

QCoro::Task<> LocalChildWindows::show(qint64 id) { co_await handleOf(id).show(); }

QCoro::Task<> LocalChildWindows::hide(qint64 id) { co_await handleOf(id).hide(); }

void LocalChildWindows::forget(qint64 id) { m_open.erase(id); }

LocalChildWindows::Pair& LocalChildWindows::pairOf(const QString& name) {
    auto found = m_channels.find(name);
    if (found == m_channels.end()) {
        Pair pair{std::make_shared<LocalChannelEnd>(), std::make_shared<LocalChannelEnd>()};
        // Each end points weakly at the other, so the two do not keep each other alive.
        pair.main->m_other = pair.child.get();
        pair.child->m_other = pair.main.get();
        found = m_channels.insert(name, pair);
    }
    // The reference is good only until the next insert into m_channels, so both callers copy a
    // shared pointer out at once.
    return *found;
}

std::shared_ptr<CaptureWindowChannel> LocalChildWindows::channel(const QString& name) { return pairOf(name).main; }

std::shared_ptr<CaptureWindowChannel> LocalChildWindows::childChannel(const QString& name) {
    return pairOf(name).child;
}

} // namespace korvel
