/*
 * Holds the sorting rules in memory and writes each change through a repository. The constructor
 * starts the load, and every edit goes through enqueueMutation, which gives it a ticket, waits for
 * its turn and for the load, computes the new list from the current state, saves it and then
 * publishes it. Waiting is done on the two signals loadFinished and mutationFinished. The
 * repository at the end adapts a synchronous preference reader and writer to the asynchronous
 * store.
 */
#include "features/downloads/presentation/sorting_rules_notifier.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/domain_errors.h"

#include <qcorosignal.h>

namespace korvel {

namespace {

// Makes each rule's order equal to its list position, counted from 0. Needed after an edit that
// adds or moves rules.
QList<SortingRule> numbered(QList<SortingRule> rules) {
    for (qsizetype i = 0; i < rules.size(); ++i)
        rules[i].order = i;
    return rules;
}

// Reads the stored text, or captures the text a write would store.
class TextSlot final : public SortingRulePreferences {
public:
    // The key is ignored by both methods below, since a slot holds a single value.
    std::optional<QString> text;
    std::optional<QString> getString(const QString&) const override { return text; }
    bool setString(const QString&, const QString& value) override {
        text = value;
        return true;
    }
};

} // namespace

SortingRulesNotifier::SortingRulesNotifier(std::shared_ptr<SortingRuleRepository> repository, RuntimeLog log,
                                           QObject* parent)
    : StateNotifier<QList<SortingRule>>({}, parent)
    , m_repository(std::move(repository))
    , m_log(std::move(log)) {
    detach(load(), this);
}

QCoro::Task<> SortingRulesNotifier::load() {
    const Lifetime life(this);
    // Keeps the repository alive through the wait, even if the notifier is destroyed meanwhile.
    const auto repository = m_repository;
    const Caught<QList<SortingRule>> rules = co_await caught(repository->getAllRules());
    if (!life)
        co_return;
    if (rules.isFailure()) {
        m_loadError = rules.exceptionOrNull();
        if (m_log)
            m_log(LogLevel::error, QStringLiteral("Failed to load sorting rules: ") + LogError(m_loadError).text());
    } else {
        setState(rules.dataOrThrow());
    }
    // Set after the state and before the signal, so a waiter woken by loadFinished finds both the
    // rules and the result in place.
    m_loadResult = rules.isSuccess();
    Q_EMIT loadFinished();
}

QCoro::Task<bool> SortingRulesNotifier::loaded() {
    // The signal is emitted once. A caller that comes after the load must not wait for it, or it
    // would never resume.
    if (!m_loadResult)
        co_await qCoro(this, &SortingRulesNotifier::loadFinished);
    co_return m_loadResult.value_or(false);
}

QString SortingRulesNotifier::loadError() const {
    return m_loadError ? LogError(m_loadError).text() : QString();
}

// Runs changes one at a time in the order they were asked for. With m_serving at 4, calls that
// draw tickets 4, 5 and 6 start together, but 5 waits until 4 has finished and 6 waits for both.
QCoro::Task<> SortingRulesNotifier::enqueueMutation(Change change) {
    const Lifetime life(this);
    const quint64 ticket = m_nextTicket++;
    // mutationFinished wakes every waiter, so each one compares its ticket again and all but one
    // go back to waiting.
    while (life && m_serving != ticket)
        co_await qCoro(this, &SortingRulesNotifier::mutationFinished);
    if (!life)
        co_return;
    // Whatever this change does, the next one may go after it.
    struct Served {
        SortingRulesNotifier* notifier;
        Lifetime life;
        // Runs on each way out, a failed load or save included; without it one failing change
        // would block all later tickets. On success it runs after setState, so the next change
        // builds on the new list.
        ~Served() {
            if (life) {
                ++notifier->m_serving;
                Q_EMIT notifier->mutationFinished();
            }
        }
    } served{this, life};
    const bool ok = co_await loaded();
    if (!life)
        co_return;
    if (!ok)
        throw StateError(QStringLiteral("Sorting rules could not be loaded: ") + loadError());
    // The change sees the state at its turn, not at the time of the call, so two quick edits do
    // not overwrite each other.
    QList<SortingRule> next = change(state());
    const auto repository = m_repository;
    // A save that throws leaves here, and the published state stays as it was.
    co_await repository->saveRules(next);
    if (life)
        setState(std::move(next));
}

QCoro::Task<> SortingRulesNotifier::addRule(SortingRule rule) {
    return enqueueMutation([rule](QList<SortingRule> rules) {
        rules.append(rule);
        return numbered(std::move(rules));
    });
}

QCoro::Task<> SortingRulesNotifier::updateRule(SortingRule rule) {
    return enqueueMutation([rule](QList<SortingRule> rules) {
        for (SortingRule& existing : rules) {
            // The replacement brings its own order value, and the list position stays the same. An
            // unknown id changes nothing, though the list is still saved.
            if (existing.id == rule.id)
                existing = rule;
        }
        return rules;
    });
}

QCoro::Task<> SortingRulesNotifier::deleteRule(QString id) {
    return enqueueMutation([id](QList<SortingRule> rules) {
        rules.removeIf([&id](const SortingRule& rule) { return rule.id == id; });
        return rules;
    });
}

QCoro::Task<> SortingRulesNotifier::toggleEnabled(QString id) {
    return enqueueMutation([id](QList<SortingRule> rules) {
        for (SortingRule& rule : rules) {
            if (rule.id == id)
                rule.isEnabled = !rule.isEnabled;
        }
        return rules;
    });
}

QCoro::Task<> SortingRulesNotifier::reorder(int oldIndex, int newIndex) {
    return enqueueMutation([oldIndex, newIndex](QList<SortingRule> rules) {
        if (oldIndex < 0 || oldIndex >= rules.size())
            return rules;
        const SortingRule moved = rules.takeAt(oldIndex);
        // newIndex counts positions before the rule is taken out, so a move down loses one. In A,
        // B, C, D, moving 0 to 3 takes out A, inserts at 2 and gives B, C, A, D; moving 3 to 1
        // needs no shift and gives A, D, B, C.
        const qsizetype at = std::clamp<qsizetype>(newIndex > oldIndex ? newIndex - 1 : newIndex, 0, rules.size());
        rules.insert(at, moved);
        return numbered(std::move(rules));
    });
}

PreferenceSortingRuleRepository::PreferenceSortingRuleRepository(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences)) {}

QCoro::Task<QList<SortingRule>> PreferenceSortingRuleRepository::getAllRules() {
    TextSlot slot;
    // The stored text is copied into a slot so that the synchronous reader can parse it without
    // knowing the store.
    slot.text = m_preferences->getString(QString::fromLatin1(SharedPrefsSortingRuleRepository::kPreferenceKey));
    co_return SharedPrefsSortingRuleRepository(slot).readRules();
}

QCoro::Task<void> PreferenceSortingRuleRepository::saveRules(QList<SortingRule> rules) {
    TextSlot slot;
    // The writer only fills the slot. The real write follows below, where its result can be
    // awaited and a refusal turned into an error that keeps the notifier from publishing the list.
    SharedPrefsSortingRuleRepository(slot).writeRules(rules);
    const auto preferences = m_preferences;
    const bool stored =
        co_await preferences->setString(QString::fromLatin1(SharedPrefsSortingRuleRepository::kPreferenceKey),
                                        slot.text.value_or(QString()));
    if (!stored)
        throw StateError(QStringLiteral("Failed to persist sorting rules"));
}

} // namespace korvel
