#pragma once

#include "features/download_list/domain/download_row_presenter.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// The body the detail panel shows for a row.
enum class DetailBody { queued, downloading, processing, paused, waitingForNetwork, failed, cancelled, missingFile, player };

DetailBody routeDetailBody(DownloadStatus status, bool fileMissing);

// Byte counts as the panel writes them: one decimal below 100, none above.
QString formatDetailBytes(qint64 bytes);

enum class DetailAction {
    cancel, pause, resume, redownload, recapture, recoverFile, remove, removeFromList,
    signIn, openBrowser, retry, showMeHow, networkSettings, chooseOptions
};

struct DetailActionButton {
    DetailAction action = DetailAction::cancel;
    QString label;
    // A Material Icons glyph name.
    QString icon;
    bool primary = false;
    bool destructive = false;
    bool operator==(const DetailActionButton&) const = default;
};

// One status card: an icon in a colour role, two lines, a bar and buttons.
struct DetailStatusCard {
    QString icon;
    // "muted", "active", "processing" or "error".
    QString iconRole;
    QString title;
    QString subtitle;
    std::optional<double> progress;
    bool indeterminate = false;
    QList<DetailActionButton> actions;
};

// The card of every body but the failed one and the player. The processing
// body's live subtitle and fraction come from its ticker.
DetailStatusCard statusCardFor(DetailBody body, const DownloadEntity& row,
                               const std::optional<QString>& processingDetail = std::nullopt,
                               const std::optional<double>& processingFraction = std::nullopt);

// What the failed card knows besides the row.
struct FailedCardFacts {
    DownloadRecoveryPresentation recovery;
    bool signInSuppressed = false;
    bool cookieExpired = false;
    // The card's advice, when one is shown.
    std::optional<QString> adviceId;
    QString adviceText;
    bool advicePerson = false;
    bool adviceShowMeHow = false;
};

DetailStatusCard failedCardFor(const DownloadEntity& row, const FailedCardFacts& facts);
// Whether the failed card asks for the advice of the row at all.
bool failedCardTakesAdvice(const DownloadEntity& row, const FailedCardFacts& facts);
// The failed card's icon for a stored error code.
QString failedCardIcon(const std::optional<DownloadErrorCode>& code);

// The site's name as the failed cards write it.
QString detailPlatformLabel(const QString& platformName);
// A sign-in card's lines: the site asks for a sign-in, or the kept one ran out.
void setSignInCardText(DetailStatusCard& card, const QString& platformLabel, bool cookieExpired);
DetailActionButton detailSignInButton(const QString& platformLabel);
DetailActionButton detailDeleteButton();
DetailActionButton detailNetworkSettingsButton();

} // namespace korvel
