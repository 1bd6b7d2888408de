#pragma once

#include "features/source_browse/domain/source_browse_request.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace korvel {

template <class T> struct PositionedValue {
    T value;
    // 1-based position in the source.
    int position = 0;
};

// Where each identity was first accepted along one chain of pages opened
// through cursors, so an item that moved down a changing source is not
// shown twice.
struct RangeIdentityLedger {
    QHash<QString, int> firstPositions;
};

// The positions to ask a source for to fill one page: the page's 20 plus
// one look-ahead, minus the one a cursor carried over.
template <class T> struct RangeLoadWindow {
    QString scopeKey;
    int pageNumber = 1;
    int pageSize = 20;
    int pageStart = 1;
    // 1-based and inclusive.
    int loadStart = 1;
    int loadEnd = 20;
    std::shared_ptr<RangeIdentityLedger> ledger;
    std::optional<PositionedValue<T>> carried;
};

template <class T> struct RangePage {
    QList<PositionedValue<T>> entries;
    std::optional<QString> nextCursor;
    // None when it is unknown whether a next page exists.
    std::optional<bool> hasMore;
};

// Pages a source that can only be listed by 1-based position ranges. One
// extra position per page tells whether a next page exists; the cursor of
// that page carries the extra item over. Cursor states are kept for the 64
// most recently used cursors; an unknown cursor simply starts afresh.
template <class T> class RangeLookaheadPager final {
public:
    static constexpr int kPageSize = 20;
    static constexpr int kMaxStates = 64;
    using IdentityOf = std::function<QString(const T&)>;

    RangeLoadWindow<T> open(const SourceBrowseRequest& request, const QString& scopeKey) {
        const State* matching = matchingState(request.cursor, request.pageNumber, scopeKey);
        RangeLoadWindow<T> window;
        window.scopeKey = scopeKey;
        window.pageNumber = request.pageNumber;
        window.pageSize = kPageSize;
        window.pageStart = (request.pageNumber - 1) * kPageSize + 1;
        if (matching && matching->lookahead && matching->lookahead->position == window.pageStart)
            window.carried = matching->lookahead;
        window.ledger = matching ? matching->ledger : std::make_shared<RangeIdentityLedger>();
        window.loadStart = window.carried ? window.pageStart + 1 : window.pageStart;
        window.loadEnd = window.pageStart + kPageSize;
        return window;
    }

    // items are what the source returned for loadStart..loadEnd, in order;
    // sourceMayContinue makes a page without look-ahead end in "unknown"
    // rather than "no more".
    RangePage<T> complete(const RangeLoadWindow<T>& window, const QList<T>& items,
                          const IdentityOf& identityOf, bool sourceMayContinue = false) {
        QList<PositionedValue<T>> candidates;
        if (window.carried)
            candidates.append(*window.carried);
        for (qsizetype i = 0; i < items.size() && window.loadStart + i <= window.loadEnd; ++i)
            candidates.append(PositionedValue<T>{items.at(i), int(window.loadStart + i)});

        const int nextPageStart = window.pageStart + kPageSize;
        RangePage<T> page;
        QSet<QString> acceptedHere;
        std::optional<PositionedValue<T>> lookahead;
        for (const PositionedValue<T>& candidate : std::as_const(candidates)) {
            if (candidate.position >= nextPageStart) {
                if (candidate.position == nextPageStart && !lookahead)
                    lookahead = candidate;
                break;
            }
            const QString identity = identityOf(candidate.value).trimmed();
            if (identity.isEmpty() || acceptedHere.contains(identity))
                continue;
            const auto first = window.ledger->firstPositions.constFind(identity);
            if (first != window.ledger->firstPositions.constEnd() && *first < window.pageStart)
                continue;
            acceptedHere.insert(identity);
            page.entries.append(candidate);
            if (first == window.ledger->firstPositions.constEnd())
                window.ledger->firstPositions.insert(identity, candidate.position);
        }
        if (lookahead)
            page.nextCursor = store(window.ledger, *lookahead, window.pageNumber + 1, window.scopeKey);
        if (page.nextCursor)
            page.hasMore = true;
        else if (!sourceMayContinue)
            page.hasMore = false;
        return page;
    }

private:
    struct State {
        QString scopeKey;
        int pageNumber = 1;
        std::shared_ptr<RangeIdentityLedger> ledger;
        std::optional<PositionedValue<T>> lookahead;
    };

    const State* matchingState(const std::optional<QString>& cursor, int pageNumber,
                               const QString& scopeKey) {
        if (!cursor)
            return nullptr;
        const auto found = std::find_if(m_states.begin(), m_states.end(),
                                        [&cursor](const auto& stored) { return stored.first == *cursor; });
        if (found == m_states.end())
            return nullptr;
        // A used cursor counts as recent again.
        std::pair<QString, State> used = std::move(*found);
        m_states.erase(found);
        m_states.append(std::move(used));
        const State& state = m_states.last().second;
        return state.scopeKey == scopeKey && state.pageNumber == pageNumber ? &state : nullptr;
    }

    QString store(std::shared_ptr<RangeIdentityLedger> ledger, PositionedValue<T> lookahead,
                  int nextPageNumber, const QString& scopeKey) {
        const QString cursor = QStringLiteral("range-") + QString::number(++m_issued);
        m_states.append({cursor, State{scopeKey, nextPageNumber, std::move(ledger), std::move(lookahead)}});
        while (m_states.size() > kMaxStates)
            m_states.removeFirst();
        return cursor;
    }

    // Oldest first.
    QList<std::pair<QString, State>> m_states;
    quint64 m_issued = 0;
};

} // namespace korvel
