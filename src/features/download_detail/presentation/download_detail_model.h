#pragma once

#include "features/download_detail/presentation/detail_card_model.h"
#include "features/download_detail/presentation/failure_views.h"
#include "features/incidents/presentation/failure_advice_model.h"
#include "features/incidents/presentation/support_failure_section_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class DetailDownloadActions;
class DownloadProgressRegistry;
class MediaOutputProgress;
class ProcessingTicker;
class Clock;
class TimerSource;
class DownloadsNotifier;
class FrameScheduler;
class SourceLoginRetry;
class NetworkSettingsOpener;
class ShownDetailPanel;
class StoredDownloadRows;
template <class T> class StateCell;
template <class T> class AsyncValue;
struct PlatformCookie;

// The right panel's view of one download: which body it shows, the status
// card of that body, and the failure views under a failed card. It follows
// the live row and asks the panel to close once the row is deleted. The
// list's record holds the row's long texts cut; the view reads the row whole
// each time its record changes and shows the whole texts.
// The base is named in full so that the QML type registry finds it.
class DownloadDetailModel final : public korvel::DetailCardModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the detail host for one download")
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(korvel::FailureAdviceModel* advice READ advice NOTIFY failureViewsChanged)
    Q_PROPERTY(korvel::SupportFailureSectionModel* supportSection READ supportSection NOTIFY failureViewsChanged)
    Q_PROPERTY(bool showsAdviceMarker READ showsAdviceMarker NOTIFY changed)
    Q_PROPERTY(bool showsSameErrorLine READ showsSameErrorLine NOTIFY changed)

public:
    // In the order of DetailBody.
    enum class Body { Queued, Downloading, Processing, Paused, WaitingForNetwork, Failed, Cancelled, MissingFile, Player };
    Q_ENUM(Body)

    // Every part is required: a missing one fails the construction, naming it.
    struct Deps {
        std::shared_ptr<DownloadsNotifier> downloads;
        // What the card's buttons do to the download.
        std::shared_ptr<DetailDownloadActions> actions;
        // The live byte counts, newer than the stored row's.
        std::shared_ptr<DownloadProgressRegistry> liveProgress;
        // The processing card's encode progress, and the time it counts from.
        std::shared_ptr<MediaOutputProgress> encodes;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
        // The failure views and the sign-in answer of a failed row.
        std::shared_ptr<FailureViews> failureViews;
        // Closed once the download it shows is deleted.
        std::shared_ptr<ShownDetailPanel> panel;
        std::shared_ptr<NetworkSettingsOpener> networkSettings;
        std::shared_ptr<FrameScheduler> frames;
        // The sign-in that a failure asking for one offers, before its retry.
        std::shared_ptr<SourceLoginRetry> signIn;
        // The row read whole.
        std::shared_ptr<StoredDownloadRows> stored;
    };

    // The parts as given, once each is there; throws naming the first missing one.
    static Deps required(Deps deps);

    DownloadDetailModel(Deps deps, DownloadEntity download, QObject* parent = nullptr);
    ~DownloadDetailModel() override;

    QString headerTitle() const;
    Body body() const { return static_cast<Body>(m_body); }
    QString thumbnailUrl() const override { return m_row.preferredThumbnail().value_or(QString()); }
    QString fallbackThumbnailUrl() const override { return m_row.thumbnail.value_or(QString()); }
    FailureAdviceModel* advice() const { return m_advice; }
    SupportFailureSectionModel* supportSection() const { return m_support; }
    bool showsAdviceMarker() const;
    bool showsSameErrorLine() const;
    const DownloadEntity& row() const { return m_row; }

    void trigger(int index, QObject* view) override;

Q_SIGNALS:
    void failureViewsChanged();
    // A message for the person, shown as an error.
    void failed(const QString& message);

private:
    void refresh();
    void rebuildCard();
    void followFailure();
    void closeDeletedRow();
    // The live counts of the row, once they differ from those shown.
    void onLiveProgress();
    // Puts the live counts over the row's; whether they changed it.
    bool overlayLiveProgress();
    FailedCardFacts failedFacts() const;
    // The site's sign-in, then the download's retry once the person signed in.
    QCoro::Task<> signInAndRetry(QPointer<QObject> view);
    // Reads the row whole, for the listed record seen last.
    QCoro::Task<> readStoredRow();

    Deps m_deps;
    DownloadEntity m_row;
    bool m_rowSeen = false;
    // The listed record last seen, and the row as stored when it was read
    // for that record or one before; the newest read alone is taken.
    std::optional<DownloadEntity> m_listed;
    std::optional<DownloadEntity> m_stored;
    int m_storedReads = 0;
    int m_progressListener = -1;
    // Redraws the processing card once a second while its time runs.
    QPointer<ProcessingTicker> m_ticker;
    bool m_closeScheduled = false;
    DetailBody m_body = DetailBody::queued;
    // The failure views follow one failure: a new failure of the row makes new ones.
    std::optional<QString> m_failureKey;
    QPointer<FailureAdviceModel> m_advice;
    QPointer<SupportFailureSectionModel> m_support;
    std::shared_ptr<StateCell<bool>> m_signInSuppressed;
    // The sites with a kept sign-in, read for a failure that asks for one.
    std::shared_ptr<AsyncValue<QList<PlatformCookie>>> m_cookies;
};

} // namespace korvel
