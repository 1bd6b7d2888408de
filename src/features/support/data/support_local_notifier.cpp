#include "features/support/data/support_local_notifier.h"

#include "core/storage/preferences/preference_store.h"

#include <QRandomGenerator>
#include <algorithm>

namespace korvel {

namespace {

SupportLocalState restored(const PreferenceStore& preferences)
{
    const std::optional<QString> stored = preferences.getString(QString::fromLatin1(SupportLocalNotifier::storageKey));
    if (!stored)
        return {};
    return SupportLocalState::fromJson(parseJsonLenient(stored->toUtf8()));
}

QString freshLineId(Instant now)
{
    return QString::number(now.time_since_epoch().count()) + QLatin1Char('-')
           + QString::number(QRandomGenerator::global()->bounded(1 << 20));
}

} // namespace

SupportLocalNotifier::SupportLocalNotifier(std::shared_ptr<PreferenceStore> preferences,
                                           std::shared_ptr<const Clock> clock, QObject* parent)
    : SupportLocalStore(restored(*preferences), parent)
    , m_preferences(std::move(preferences))
    , m_clock(std::move(clock))
{
}

QCoro::Task<> SupportLocalNotifier::addLine(QString kind, QString id, std::optional<Instant> at,
                                            QMap<QString, QString> args)
{
    if (!id.isEmpty() && hasLine(id))
        co_return;
    const Instant now = m_clock->now();
    SupportLocalState next = state();
    next.lines.append(LocalLine{id.isEmpty() ? freshLineId(now) : id, kind, at.value_or(now), std::move(args)});
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::updateLineArgs(QString id, QMap<QString, QString> args)
{
    SupportLocalState next = state();
    const auto line = std::find_if(next.lines.begin(), next.lines.end(), [&](const LocalLine& l) { return l.id == id; });
    if (line == next.lines.end())
        co_return;
    line->args.insert(args);
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::markSeen(IncidentSeen seen)
{
    SupportLocalState next = state();
    next.seen.insert(seen.id, seen);
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::setFlag(TellMeFlag flag)
{
    SupportLocalState next = state();
    const auto stored = std::find_if(next.flags.begin(), next.flags.end(),
                                     [&](const TellMeFlag& f) { return f.key() == flag.key(); });
    if (stored == next.flags.end())
        next.flags.append(flag);
    else
        *stored = flag;
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::removeFlag(QString key)
{
    SupportLocalState next = state();
    next.flags.removeIf([&](const TellMeFlag& f) { return f.key() == key; });
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::markMineDifferent(QString failureId)
{
    SupportLocalState next = state();
    next.mineDifferent.insert(failureId);
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::markHasConversation()
{
    if (state().hasConversation)
        co_return;
    SupportLocalState next = state();
    next.hasConversation = true;
    auto storing = commit(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> SupportLocalNotifier::commit(SupportLocalState next)
{
    next.cap();
    setState(std::move(next));
    // The store is held, not this notifier: the write finishes even when the
    // notifier goes first.
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto writing = preferences->setString(QString::fromLatin1(storageKey),
                                          QString::fromStdString(state().toJson().dump()));
    co_await std::move(writing);
}

} // namespace korvel
