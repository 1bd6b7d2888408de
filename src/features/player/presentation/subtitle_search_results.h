/*
 * Declares a list model that holds one search's hits and offers their fields to QML by role name.
 * The hits are replaced as a whole through reset().
 */
#pragma once

#include "features/player/domain/subtitle_search_client.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The last search's hits as the sheet lists them.
class SubtitleSearchResults final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the subtitle search sheet")
public:
    // Starts above Qt::UserRole to stay clear of Qt's own roles.
    enum Role { FileIdRole = Qt::UserRole + 1, FileNameRole, LanguageRole, DownloadCountRole };

    explicit SubtitleSearchResults(QObject* parent)
        : QAbstractListModel(parent)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(QList<SubtitleResult> results);
    // Refers to the model's own list, which the next reset() overwrites; copy a hit to keep it.
    const QList<SubtitleResult>& results() const { return m_results; }

private:
    QList<SubtitleResult> m_results;
};

} // namespace korvel
