#pragma once

#include "features/support/domain/support_faq.h"
#include "features/support/presentation/support_view_values.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

template <class T>
class StateCell;

// The FAQ of the help tab: a category or a search, at most one open entry,
// and an entry other views ask to open through the focus cell.
class SupportFaqModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the support screen")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    Q_PROPERTY(QList<korvel::SupportFaqChip> chips READ chips NOTIFY changed)
    Q_PROPERTY(QList<korvel::SupportFaqRow> rows READ rows NOTIFY changed)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY changed)
    Q_PROPERTY(QString highlightedKey READ highlightedKey NOTIFY changed)
public:
    // The focus cell holds the key of the entry to open; it is set back to empty once acted on.
    explicit SupportFaqModel(std::shared_ptr<StateCell<QString>> focus, QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString headerText() const;
    QList<SupportFaqChip> chips() const;
    QList<SupportFaqRow> rows() const;
    // Empty unless a search matches nothing.
    QString noMatchText() const;
    QString highlightedKey() const { return m_highlighted; }
    std::optional<FaqCategory> category() const { return m_category; }

    // -1 selects all; the search is emptied and the open entry closed.
    Q_INVOKABLE void selectCategory(int category);
    Q_INVOKABLE void toggle(const QString& key);
    // By value: the key may be the focus cell's own, which this empties.
    void focus(QString key);

Q_SIGNALS:
    void changed();

private:
    bool searching() const { return !m_query.trimmed().isEmpty(); }
    // The entries the query and category show, searched once for the rows, the header and the no-match line alike.
    const QList<FaqEntry>& visible() const;

    std::shared_ptr<StateCell<QString>> m_focus;
    QString m_query;
    std::optional<FaqCategory> m_category = FaqCategory::downloadProblems;
    QString m_expanded;
    QString m_highlighted;
    struct Visible {
        QString query;
        std::optional<FaqCategory> category;
        QList<FaqEntry> entries;
    };
    mutable std::optional<Visible> m_visible;
};

} // namespace korvel
