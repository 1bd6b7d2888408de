#pragma once

#include "core/ui/lists/counted_list_model.h"
#include "features/download_model/domain/entities/sorting_rule.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class Clock;
class SortingRulesNotifier;

// The sorting rules as the screen lists them, in stored order, and what the
// screen does to them. Every change goes through the rules notifier; the
// list shows only what was saved, so a change that failed to save leaves it
// as stored and says so through `saveFailed`.
class SortingRulesScreenModel final : public korvel::CountedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the shell")

public:
    enum Role { RuleIdRole = Qt::UserRole + 1, NameRole, SummaryRole, EnabledRole };

    // `videosFolder` is what the folder field suggests.
    SortingRulesScreenModel(std::shared_ptr<SortingRulesNotifier> rules, std::shared_ptr<const Clock> clock,
                            QString videosFolder, QObject* parent = nullptr);
    ~SortingRulesScreenModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rules.size()); }

    // Opens the rule dialog over `view`; a submitted rule is saved while the view is still shown.
    Q_INVOKABLE void add(QObject* view);
    Q_INVOKABLE void edit(int row, QObject* view);
    // After the person confirmed it.
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void toggle(int row);
    // A drag ended with the rule of row `from` shown at row `to`.
    Q_INVOKABLE void move(int from, int to);

Q_SIGNALS:
    void saveFailed();

private:
    void follow();
    QCoro::Task<> openDialog(std::optional<SortingRule> edited, QPointer<QObject> view);
    QCoro::Task<> persist(QCoro::Task<> change);
    const SortingRule* ruleAt(int row) const;

    std::shared_ptr<SortingRulesNotifier> m_notifier;
    std::shared_ptr<const Clock> m_clock;
    QString m_videosFolder;
    QList<SortingRule> m_rules;
};

} // namespace korvel
