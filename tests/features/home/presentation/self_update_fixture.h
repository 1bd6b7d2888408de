/*
 * Gives update tests a scripted self-update, recorders for analytics and opened addresses, and
 * builders for offers and states. A test feeds a state through set(), which signals the change so
 * that a listener reads state() again. Requests travel the other way and are only noted, so
 * nothing is downloaded, installed or opened.
 */
#pragma once

#include "core/network/backend_dtos.h"
#include "core/services/analytics/usage_events.h"
#include "core/services/app_update/update_state.h"
#include "features/home/presentation/self_update_link.h"
#include "features/home/presentation/update_desktop.h"

#include <QList>
#include <QUrl>
#include <QVariantMap>
#include <stdexcept>

namespace korvel::test {

// The self-update as the banner sees it: a state the test sets, and the
// requests the banner makes.
class FakeSelfUpdate final : public SelfUpdateLink {
public:
    // Assigning this directly changes what state() returns without a signal; use set() when a
    // listener has to notice.
    UpdateState current;
    QList<UpdateDownloadRequest> downloads;
    int resets = 0;
    int installs = 0;

    UpdateState state() const override { return current; }
    // The state does not move on after a request; the test plays the progress itself with set().
    void downloadUpdate(const UpdateDownloadRequest& request) override { downloads << request; }
    // The one request that also changes the state: it returns to a default UpdateState and
    // signals, with the count already raised when listeners run.
    void reset() override {
        ++resets;
        set(UpdateState());
    }
    void installAndRestart() override { ++installs; }

    void set(UpdateState next) {
        // Stored before the signal, because a directly connected slot calls state() during the
        // emit and must find the new value. The signal goes out even when the state is equal to
        // the old one.
        current = std::move(next);
        Q_EMIT stateChanged();
    }
};

inline UpdateCheckResponse offerOf(const QString& version, bool mandatory, bool withUrl = true) {
    UpdateCheckResponse offer;
    offer.updateAvailable = true;
    offer.latestVersion = version;
    offer.isMandatory = mandatory;
    // Without a URL the field keeps its default, which gives an offer that has a version but
    // nothing to download.
    if (withUrl)
        offer.downloadUrl =
            QStringLiteral("https://127.0.0.1:9/korvel-") + version + QStringLiteral(".AppImage");
    offer.checksum = QString(64, u'a');
    offer.fileSize = 2'500'000;
    offer.releaseNotes = QStringLiteral("Faster downloads");
    return offer;
}

// The failure kind and text are set independently of the status, so stateOf(status) alone carries
// neither.
inline UpdateState stateOf(UpdateStatus status, std::optional<UpdateFailureKind> kind = {},
                           std::optional<QString> error = {}) {
    UpdateState state;
    state.status = status;
    state.failureKind = kind;
    state.error = std::move(error);
    return state;
}

struct Tracked {
    QString name;
    QVariantMap properties;
};

// The analytics the update's screens report to, recorded; it can be down.
class RecordedEvents final : public UsageEvents {
public:
    QList<Tracked> tracked;
    bool throws = false;

    void track(const QString& name, const QVariantMap& properties) override {
        // Throws before recording, so a failed report leaves the list as it was.
        if (throws)
            throw std::runtime_error("analytics is down");
        tracked << Tracked{name, properties};
    }
};

// A browser that notes the addresses it is asked to open, in English.
class RecordedDesktop final : public UpdateDesktop {
public:
    QList<QUrl> opened;

    bool openExternal(const QUrl& url) override {
        opened << url;
        // Success is reported for whatever address comes in.
        return true;
    }
    QString languageCode() const override { return QStringLiteral("en"); }
};

} // namespace korvel::test
