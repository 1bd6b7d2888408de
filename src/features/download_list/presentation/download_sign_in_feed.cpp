/*
 * Keeps a live suppression answer for the failed downloads and gives the models the ids whose
 * answer is true. A change in the failed rows goes through followRows, which rebuilds m_answers
 * and then publishes; a change in one answer goes straight to publish. The models get the complete
 * set each time, not a difference.
 */
#include "features/download_list/presentation/download_sign_in_feed.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/network/state_cell.h"
#include "core/providers/current_value.h"
#include "core/utils/required_port.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/incidents/domain/failure_rows.h"
#include "features/incidents/domain/incident_card_providers.h"
#include "features/incidents/domain/incident_providers.h"

namespace korvel {

namespace {

// The incident sources' live answers, one per download.
class IncidentSignInSuppressions final : public SignInSuppressions {
public:
    explicit IncidentSignInSuppressions(CurrentFamilyValue<StateCell<bool>, QString> answers)
        : m_answers(std::move(answers)) {}
    std::shared_ptr<StateCell<bool>> suppressionFor(const QString& downloadId) override {
        // The first call picks the entry for this id, the second gets its cell.
        return m_answers(downloadId)();
    }

private:
    CurrentFamilyValue<StateCell<bool>, QString> m_answers;
};

} // namespace

DownloadSignInFeed::DownloadSignInFeed(std::shared_ptr<FailureRows> rows,
                                       std::shared_ptr<SignInSuppressions> suppressions,
                                       QList<std::shared_ptr<DownloadListItemModel>> models, QObject* parent)
    : QObject(parent)
    , m_rows(requiredPort(std::move(rows), "DownloadSignInFeed", "FailureRows"))
    , m_suppressions(requiredPort(std::move(suppressions), "DownloadSignInFeed", "SignInSuppressions"))
    , m_models(std::move(models)) {
    connect(m_rows.get(), &FailureRows::changed, this, &DownloadSignInFeed::followRows);
    followRows();
}

std::unique_ptr<DownloadSignInFeed>
DownloadSignInFeed::fromContainer(ProviderContainer& container, QList<std::shared_ptr<DownloadListItemModel>> models) {
    return std::make_unique<DownloadSignInFeed>(
        container.readShared(failureRowsProvider),
        std::make_shared<IncidentSignInSuppressions>(
            CurrentFamilyValue<StateCell<bool>, QString>(container, signInSuppressedProvider)),
        std::move(models));
}

// Builds the new map beside the old one to compare the two. With answers for 3 and 5 held and rows
// 5 and 8 failed now, 5 is carried over, 8 is asked for and connected, and 3 is disconnected.
void DownloadSignInFeed::followRows() {
    QHash<qint64, std::shared_ptr<StateCell<bool>>> answers;
    for (const FailedRow& row : m_rows->failed()) {
        const qint64 id = row.id.toLongLong();
        // A carried-over answer still has its connection; connecting it again would run publish
        // twice for each change.
        if (const auto known = m_answers.find(id); known != m_answers.end()) {
            answers.insert(id, known.value());
            continue;
        }
        // The catch is inside the loop so that one failing lookup does not stop the other rows.
        // The id stays out of the map, so it is not published as suppressed and is asked for again
        // at the next row change.
        try {
            const auto answer = m_suppressions->suppressionFor(row.id);
            connect(answer.get(), &StateNotifierBase::stateChanged, this, &DownloadSignInFeed::publish);
            answers.insert(id, answer);
        } catch (...) {
            // Without the incident sources the suggestion simply stays.
            appLogger().debug(QStringLiteral("Sign-in suppression unknown for download ") + row.id +
                              QStringLiteral(": ") + errorText(std::current_exception()));
        }
    }
    // Dropping the pointer may not end the cell, which others can share, so its signal is cut
    // explicitly. This has to happen before the old map is overwritten.
    for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it) {
        if (!answers.contains(it.key()))
            it.value()->disconnect(this);
    }
    m_answers = std::move(answers);
    publish();
}

void DownloadSignInFeed::publish() {
    QSet<qint64> suppressed;
    for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it) {
        if (it.value()->state())
            suppressed.insert(it.key());
    }
    // An empty set is sent too, as it clears what the models were given before.
    for (const auto& model : m_models)
        model->setSignInSuppressed(suppressed);
}

} // namespace korvel
