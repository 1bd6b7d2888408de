#pragma once

#include "features/download_model/domain/entities/optional_text.h"

#include <QHash>
#include <QString>
#include <limits>

namespace korvel {

// An item's identity as the list keeps it, one per row: a single
// download's ("download_" and its id) is its id alone, so a list of a
// million downloads holds no text for them; any other item's is its text.
// Two keys are equal when their texts are. A key takes two words: the id,
// and the text of a key of another item, shared by the copies of the key.
class DownloadItemKey final {
public:
    DownloadItemKey() = default;
    static DownloadItemKey ofDownload(qint64 downloadId);
    // The key of an identity's text, a single download's by its id.
    static DownloadItemKey ofText(const QString& text);

    QString text() const;
    // The download of a single download's key.
    bool isDownload() const { return m_download != kText; }
    qint64 downloadId() const { return m_download; }
    const QString& otherText() const { return m_text ? *m_text : noText(); }

    bool operator==(const DownloadItemKey& other) const {
        return m_download == other.m_download && (m_download != kText || sameText(otherText(), other.otherText()));
    }
    friend size_t qHash(const DownloadItemKey& key, size_t seed = 0) {
        return key.isDownload() ? ::qHash(key.m_download, seed) : ::qHash(key.otherText(), seed);
    }

private:
    static constexpr qint64 kText = std::numeric_limits<qint64>::min();
    static const QString& noText();
    static bool sameText(const QString& a, const QString& b) {
        return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
    }

    // None for a single download. Keys mostly share their text with the
    // shown ones: equal at the pointer.
    OptionalText m_text;
    qint64 m_download = kText;
};

// What the list keeps by item key, a single download's in a table of ids.
template <class T> class DownloadItemKeyHash final {
public:
    T value(const DownloadItemKey& key, const T& absent) const {
        return key.isDownload() ? m_downloads.value(key.downloadId(), absent)
                                : m_others.value(key.otherText(), absent);
    }
    bool contains(const DownloadItemKey& key) const {
        return key.isDownload() ? m_downloads.contains(key.downloadId()) : m_others.contains(key.otherText());
    }
    // The value of `key`, none when it holds none.
    const T* find(const DownloadItemKey& key) const {
        if (key.isDownload()) {
            const auto it = m_downloads.constFind(key.downloadId());
            return it == m_downloads.cend() ? nullptr : &*it;
        }
        const auto it = m_others.constFind(key.otherText());
        return it == m_others.cend() ? nullptr : &*it;
    }
    void insert(const DownloadItemKey& key, const T& value) {
        if (key.isDownload())
            m_downloads.insert(key.downloadId(), value);
        else
            m_others.insert(key.otherText(), value);
    }
    // Adds every key of `other`, its values over these.
    void insertAll(const DownloadItemKeyHash& other) {
        m_downloads.reserve(m_downloads.size() + other.m_downloads.size());
        for (auto it = other.m_downloads.cbegin(); it != other.m_downloads.cend(); ++it)
            m_downloads.insert(it.key(), it.value());
        for (auto it = other.m_others.cbegin(); it != other.m_others.cend(); ++it)
            m_others.insert(it.key(), it.value());
    }
    void reserve(qsizetype size) { m_downloads.reserve(size); }
    qsizetype size() const { return m_downloads.size() + m_others.size(); }
    bool isEmpty() const { return m_downloads.isEmpty() && m_others.isEmpty(); }
    bool operator==(const DownloadItemKeyHash&) const = default;

private:
    QHash<qint64, T> m_downloads;
    QHash<QString, T> m_others;
};

} // namespace korvel

Q_DECLARE_TYPEINFO(korvel::DownloadItemKey, Q_RELOCATABLE_TYPE);
