#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QList>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>

namespace korvel {

// One download's record, shared by every list that holds it and never
// changed in place: a change is a new record.
using DownloadRecord = std::shared_ptr<const DownloadEntity>;

// A list of downloads whose records are shared, not copied: the state, its
// filtered and sorted views and the models over them hold the same records,
// so a view of a hundred thousand rows costs a pointer a row, and one record
// compared with itself ends at the pointer. Reading it is reading a list of
// `DownloadEntity`; a change replaces a record whole.
class DownloadRecords final {
    using Records = QList<DownloadRecord>;

public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = DownloadEntity;
        using difference_type = qsizetype;
        using pointer = const DownloadEntity*;
        using reference = const DownloadEntity&;

        const_iterator() = default;
        explicit const_iterator(Records::const_iterator at) : m_at(at) {}

        reference operator*() const { return **m_at; }
        pointer operator->() const { return m_at->get(); }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const DownloadRecord& record() const { return *m_at; }

        const_iterator& operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--() { --m_at; return *this; }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator& operator+=(difference_type n) { m_at += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_at -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return (a - b) <=> 0; }

    private:
        Records::const_iterator m_at;
    };
    using iterator = const_iterator;
    using value_type = DownloadEntity;
    using size_type = qsizetype;
    using const_reference = const DownloadEntity&;

    DownloadRecords() = default;
    // Each download becomes a record of its own.
    DownloadRecords(const QList<DownloadEntity>& downloads);
    DownloadRecords(QList<DownloadEntity>&& downloads);
    DownloadRecords(std::initializer_list<DownloadEntity> downloads);
    explicit DownloadRecords(Records records) : m_records(std::move(records)) {}

    qsizetype size() const { return m_records.size(); }
    qsizetype count() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    bool empty() const { return m_records.isEmpty(); }

    const DownloadEntity& operator[](qsizetype i) const { return *m_records[i]; }
    const DownloadEntity& at(qsizetype i) const { return *m_records[i]; }
    const DownloadEntity& first() const { return *m_records.first(); }
    const DownloadEntity& last() const { return *m_records.last(); }
    const DownloadEntity& front() const { return first(); }
    const DownloadEntity& back() const { return last(); }
    const DownloadRecord& record(qsizetype i) const { return m_records[i]; }
    const Records& records() const { return m_records; }

    const_iterator begin() const { return const_iterator(m_records.cbegin()); }
    const_iterator end() const { return const_iterator(m_records.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    void reserve(qsizetype size) { m_records.reserve(size); }
    void append(DownloadRecord record) { m_records.append(std::move(record)); }
    void append(const DownloadRecords& other) { m_records.append(other.m_records); }
    void replace(qsizetype i, DownloadRecord record) { m_records.replace(i, std::move(record)); }
    void replace(qsizetype i, DownloadEntity download);
    void insert(qsizetype i, DownloadRecord record) { m_records.insert(i, std::move(record)); }
    void remove(qsizetype i, qsizetype n = 1) { m_records.remove(i, n); }
    void clear() { m_records.clear(); }
    // The records whose download `keep` holds of, in order; the list itself,
    // shared, when it holds of every one.
    template <class Predicate> DownloadRecords where(Predicate keep) const {
        qsizetype refused = 0;
        while (refused < m_records.size() && keep(*m_records[refused]))
            ++refused;
        if (refused == m_records.size())
            return *this;
        Records kept = m_records.mid(0, refused);
        for (qsizetype i = refused + 1; i < m_records.size(); ++i) {
            if (keep(*m_records[i]))
                kept.append(m_records[i]);
        }
        return DownloadRecords(std::move(kept));
    }

    // Whether both are the one list, not merely equal ones.
    bool isSharedWith(const DownloadRecords& other) const { return m_records.isSharedWith(other.m_records); }
    // A plain copy of every download, for a reader that changes them.
    QList<DownloadEntity> toList() const;

    // Equal downloads in the same order; shared records compare by pointer.
    bool operator==(const DownloadRecords& other) const;

private:
    Records m_records;
};

} // namespace korvel
