#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

namespace korvel {

class DownloadListItemModel;
class FailureRows;
class ProviderContainer;
template <class T> class StateCell;

// Whether the sign-in suggestion of one failed download is withheld, as a
// live answer.
class SignInSuppressions {
public:
    virtual ~SignInSuppressions() = default;
    // The answer for one download, by its id; may throw when the incident
    // sources are missing.
    virtual std::shared_ptr<StateCell<bool>> suppressionFor(const QString& downloadId) = 0;
};

// Hands the lists the failed downloads whose sign-in suggestion is
// withheld (a bot wall an incident explains while the site's cookies are
// stored), so their cards offer no sign-in.
class DownloadSignInFeed final : public QObject {
    Q_OBJECT
public:
    DownloadSignInFeed(std::shared_ptr<FailureRows> rows, std::shared_ptr<SignInSuppressions> suppressions,
                       QList<std::shared_ptr<DownloadListItemModel>> models, QObject* parent = nullptr);

    // The feed over the container's incident rows and answers.
    static std::unique_ptr<DownloadSignInFeed> fromContainer(ProviderContainer& container,
                                                             QList<std::shared_ptr<DownloadListItemModel>> models);

private:
    // Follows one answer per failed row; rows that left are forgotten.
    void followRows();
    void publish();

    std::shared_ptr<FailureRows> m_rows;
    std::shared_ptr<SignInSuppressions> m_suppressions;
    QHash<qint64, std::shared_ptr<StateCell<bool>>> m_answers;
    QList<std::shared_ptr<DownloadListItemModel>> m_models;
};

} // namespace korvel
