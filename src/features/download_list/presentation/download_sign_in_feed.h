#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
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
    // Whether the sign-in suggestion of one failed download (by its id) is
    // withheld, as a live answer; it may throw when the incident sources are missing.
    using SuppressionFor = std::function<std::shared_ptr<StateCell<bool>>(const QString& downloadId)>;

    DownloadSignInFeed(std::shared_ptr<IncidentRows> rows, SuppressionFor suppressionFor,
                       QList<std::shared_ptr<DownloadListItemModel>> models, QObject* parent = nullptr);

    // The feed over the container's incident rows and answers.
    static std::unique_ptr<DownloadSignInFeed> fromContainer(ProviderContainer& container,
                                                             QList<std::shared_ptr<DownloadListItemModel>> models);

private:
    // Follows one answer per failed row; rows that left are forgotten.
    void followRows();
    void publish();

    std::shared_ptr<IncidentRows> m_rows;
    SuppressionFor m_suppressionFor;
    QHash<qint64, std::shared_ptr<StateCell<bool>>> m_answers;
    QList<std::shared_ptr<DownloadListItemModel>> m_models;
};

} // namespace korvel
