#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <memory>

namespace korvel {

class DownloadListItemModel;
class IncidentRows;
class ProviderContainer;
template <class T> class StateCell;

// Hands the lists the failed downloads whose sign-in suggestion is
// withheld (a bot wall an incident explains while the site's cookies are
// stored), so their cards offer no sign-in.
class DownloadSignInFeed final : public QObject {
    Q_OBJECT
public:
    DownloadSignInFeed(ProviderContainer& container, QList<std::shared_ptr<DownloadListItemModel>> models,
                       QObject* parent = nullptr);

private:
    // Follows one answer per failed row; rows that left are forgotten.
    void followRows();
    void publish();

    ProviderContainer& m_container;
    std::shared_ptr<IncidentRows> m_rows;
    QHash<qint64, std::shared_ptr<StateCell<bool>>> m_answers;
    QList<std::shared_ptr<DownloadListItemModel>> m_models;
};

} // namespace korvel
