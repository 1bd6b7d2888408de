/*
 * Turns a search text, a category and one open key into the chips, rows and header of the FAQ.
 * Changes go through methods that emit the one shared signal, after which the view reads the
 * getters again. These take the entries to show from visible(), which keeps its last result.
 * Requests to open an entry come in through the focus cell.
 */
#include "features/support/presentation/support_faq_model.h"

#include "core/l10n/app_localizations.h"
#include "core/network/state_cell.h"

#include <stdexcept>

namespace korvel {

SupportFaqModel::SupportFaqModel(std::shared_ptr<StateCell<QString>> focusCell, QObject* parent)
    : QObject(parent)
    , m_focus(std::move(focusCell))
{
    if (!m_focus)
        throw std::invalid_argument("SupportFaqModel needs its focus cell");
    // The cell may already hold a key set before this model existed, which no signal would
    // announce, so its state is also read once by hand.
    connect(m_focus.get(), &StateNotifierBase::stateChanged, this, [this] { this->focus(m_focus->state()); });
    this->focus(m_focus->state());
}

void SupportFaqModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT changed();
}

QString SupportFaqModel::headerText() const
{
    if (searching())
        return AppLocalizations::tr(QStringLiteral("support.faqResults"),
                                    {QString::number(visible().size())});
    return AppLocalizations::tr(QStringLiteral("support.faqCount"), {QString::number(faqEntries().size())});
}

QList<SupportFaqChip> SupportFaqModel::chips() const
{
    const bool search = searching();
    QList<SupportFaqChip> chips;
    // A search selects no chip and dims them all; the counts stay those of the full categories,
    // not of the matches.
    chips.append({-1, faqAllLabel(), int(faqEntries().size()), !search && !m_category, search});
    for (int index = 0; index < kFaqCategoryCount; ++index) {
        const auto category = FaqCategory(index);
        chips.append({index, faqCategoryLabel(category), faqCategoryCount(category), !search && m_category == category, search});
    }
    return chips;
}

QList<SupportFaqRow> SupportFaqModel::rows() const
{
    const bool grouped = !searching() && !m_category;
    QList<SupportFaqRow> rows;
    std::optional<FaqCategory> last;
    for (const FaqEntry& entry : visible()) {
        const QString key = QLatin1String(entry.key);
        SupportFaqRow row{key, entry.question(), entry.answer(), {}, key == m_expanded, key == m_highlighted};
        // Compares with the entry before it, so entries of one category must be adjacent or its
        // heading would appear twice.
        if (grouped && last != entry.category)
            row.heading = faqCategoryLabel(entry.category).toUpper();
        last = entry.category;
        rows.append(std::move(row));
    }
    return rows;
}

const QList<FaqEntry>& SupportFaqModel::visible() const
{
    // The returned reference holds only until a call after the query or category has changed.
    if (!m_visible || m_visible->query != m_query || m_visible->category != m_category)
        m_visible = Visible{m_query, m_category, visibleFaqEntries(m_query, m_category)};
    return m_visible->entries;
}

QString SupportFaqModel::noMatchText() const
{
    if (!searching() || !visible().isEmpty())
        return {};
    return AppLocalizations::tr(QStringLiteral("support.faqNoMatch"), {m_query.trimmed()});
}

void SupportFaqModel::selectCategory(int category)
{
    m_query.clear();
    m_category = category >= 0 && category < kFaqCategoryCount ? std::optional(FaqCategory(category)) : std::nullopt;
    m_expanded.clear();
    Q_EMIT changed();
}

void SupportFaqModel::toggle(const QString& key)
{
    m_expanded = m_expanded == key ? QString() : key;
    Q_EMIT changed();
}

void SupportFaqModel::focus(QString key)
{
    if (key.isEmpty())
        return;
    // Emptied before the lookup, so an unknown key is used up too. If this signals a change, the
    // nested call ends at the empty check above.
    m_focus->set(QString());
    const std::optional<FaqEntry> entry = faqEntry(key);
    if (!entry)
        return;
    // A leftover search could hide the entry.
    m_query.clear();
    m_category = entry->category;
    m_expanded = key;
    m_highlighted = key;
    Q_EMIT changed();
}

} // namespace korvel
