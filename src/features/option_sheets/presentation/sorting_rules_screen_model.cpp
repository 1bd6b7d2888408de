/*
 * Shows the stored sorting rules as a list and passes the person's edits to the rules notifier.
 * Edits are never written to the local copy: the notifier changes its state, its signal runs
 * `follow`, and that replaces the whole list. Each edit is awaited in `persist`, which logs a
 * failure, restores the stored order and tells the view.
 */
#include "features/option_sheets/presentation/sorting_rules_screen_model.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/downloads/presentation/sorting_rules_notifier.h"
#include "features/option_sheets/presentation/add_edit_sorting_rule_dialog.h"

namespace korvel {

SortingRulesScreenModel::SortingRulesScreenModel(std::shared_ptr<SortingRulesNotifier> rules,
                                                 std::shared_ptr<const Clock> clock, QString videosFolder,
                                                 QObject* parent)
    : CountedListModel(parent)
    , m_notifier(std::move(rules))
    , m_clock(std::move(clock))
    , m_videosFolder(std::move(videosFolder)) {
    // The signal reports only later changes, so the direct call after it loads the rules that
    // exist already.
    connect(m_notifier.get(), &StateNotifierBase::stateChanged, this, &SortingRulesScreenModel::follow);
    follow();
}

SortingRulesScreenModel::~SortingRulesScreenModel() = default;

// The old count is taken first because `count()` reads `m_rules`, which is replaced here. The
// signal goes out after the reset has ended, when its readers already see the new rows.
void SortingRulesScreenModel::follow() {
    const int before = count();
    beginResetModel();
    m_rules = m_notifier->state();
    endResetModel();
    if (before != count())
        Q_EMIT countChanged();
}

int SortingRulesScreenModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

// Null for a row out of range, which turns calls with a stale row into no-ops. The pointer reaches
// into `m_rules` and must not be kept across a `follow` or a suspension.
const SortingRule* SortingRulesScreenModel::ruleAt(int row) const {
    return row >= 0 && row < m_rules.size() ? &m_rules[row] : nullptr;
}

QVariant SortingRulesScreenModel::data(const QModelIndex& index, int role) const {
    const SortingRule* rule = ruleAt(index.row());
    if (!rule)
        return {};
    switch (role) {
    case RuleIdRole: return rule->id;
    case NameRole: return rule->name;
    case SummaryRole: return sortingRuleSummary(*rule);
    case EnabledRole: return rule->isEnabled;
    default: return {};
    }
}

QHash<int, QByteArray> SortingRulesScreenModel::roleNames() const {
    return {{RuleIdRole, "ruleId"}, {NameRole, "name"}, {SummaryRole, "summary"}, {EnabledRole, "enabled"}};
}

void SortingRulesScreenModel::add(QObject* view) {
    detach(openDialog(std::nullopt, view), this);
}

void SortingRulesScreenModel::edit(int row, QObject* view) {
    if (const SortingRule* rule = ruleAt(row))
        detach(openDialog(*rule, view), this);
}

// No `edited` rule means adding. The rule comes by value because the list may be reset while the
// dialog is open.
QCoro::Task<> SortingRulesScreenModel::openDialog(std::optional<SortingRule> edited, QPointer<QObject> view) {
    const Lifetime life(this);
    const bool adding = !edited;
    // Captures the clock and notifier rather than the model, so the function does not depend on
    // the screen's life. It reads the rules when called, so the id is made against the current
    // ones.
    const auto newId = [clock = m_clock, notifier = m_notifier] {
        return newSortingRuleId(toMillisecondsSinceEpoch(clock->now()), notifier->state());
    };
    auto showing = AddEditSortingRuleDialog::show(view, std::move(edited), m_videosFolder, newId);
    const std::optional<SortingRule> rule = co_await std::move(showing);
    // A screen closed meanwhile drops the answer.
    if (!life || !view || !rule)
        co_return;
    // Awaited as named objects: GCC 12 mishandles temporaries in a co_await operand.
    auto change = adding ? m_notifier->addRule(*rule) : m_notifier->updateRule(*rule);
    auto saving = persist(std::move(change));
    co_await std::move(saving);
}

void SortingRulesScreenModel::remove(int row) {
    if (const SortingRule* rule = ruleAt(row))
        detach(persist(m_notifier->deleteRule(rule->id)), this);
}

void SortingRulesScreenModel::toggle(int row) {
    if (const SortingRule* rule = ruleAt(row))
        detach(persist(m_notifier->toggleEnabled(rule->id)), this);
}

// With the rule still in place, dragging row 1 to row 3 passes 4, the gap after row 3. Dragging
// row 3 up to row 1 passes 1 unchanged.
void SortingRulesScreenModel::move(int from, int to) {
    if (!ruleAt(from) || !ruleAt(to) || from == to) {
        // The view moved its rows itself: show the stored order again.
        follow();
        return;
    }
    // The notifier counts the new place before the rule is taken out.
    detach(persist(m_notifier->reorder(from, to > from ? to + 1 : to)), this);
}

// The failure is caught as a value, so it ends here and does not reach the detached caller. `life`
// is tested before any member is used, since the screen may be gone once the change completes.
QCoro::Task<> SortingRulesScreenModel::persist(QCoro::Task<> change) {
    const Lifetime life(this);
    const Caught<void> saved = co_await caught(std::move(change));
    if (!life || saved.isSuccess())
        co_return;
    appLogger().error(QStringLiteral("Failed to save sorting rules"), LogError(saved.exceptionOrNull()));
    // A drag that was not saved snaps back to the stored order.
    follow();
    Q_EMIT saveFailed();
}

} // namespace korvel
