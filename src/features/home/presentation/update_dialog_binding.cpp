/*
 * Keeps the dialog model in step with two live sources, the update offer and the self-update's
 * state, and turns the model's request signals into calls on the self-update or the browser. Data
 * comes in through sync(), which runs once at the end of construction and again on each change of
 * either source. Requests go out through the connections made in the constructor. The self-update
 * may be absent: the model then gets a default UpdateState, and download, reset and install
 * requests do nothing.
 */
#include "features/home/presentation/update_dialog_binding.h"

#include "core/ui/update_dialog_model.h"
#include "core/utils/required_port.h"
#include "features/home/presentation/self_update_link.h"
#include "features/home/presentation/update_desktop.h"
#include "features/home/presentation/update_install_record.h"

namespace korvel {
namespace {

// An empty kind means nothing failed and stays distinct from UpdateFailureKind::other, which
// breaks out of the switch to the final return.
UpdateDialogModel::FailureKind dialogKind(std::optional<UpdateFailureKind> kind)
{
    if (!kind)
        return UpdateDialogModel::NoFailure;
    switch (*kind) {
    case UpdateFailureKind::network:
        return UpdateDialogModel::Network;
    case UpdateFailureKind::storage:
        return UpdateDialogModel::Storage;
    case UpdateFailureKind::diskFull:
        return UpdateDialogModel::DiskFull;
    case UpdateFailureKind::integrity:
        return UpdateDialogModel::Integrity;
    case UpdateFailureKind::install:
        return UpdateDialogModel::Install;
    case UpdateFailureKind::other:
        break;
    }
    return UpdateDialogModel::Other;
}

} // namespace

UpdateDialogBinding::UpdateDialogBinding(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_model(std::make_unique<UpdateDialogModel>())
{
    requiredPort(m_services.offer, "UpdateDialogBinding", "update offer");
    requiredPort(m_services.desktop, "UpdateDialogBinding", "desktop");
    UpdateDialogModel* model = m_model.get();
    // The request handlers hold the self-update weakly, so a connection doesn't prolong its life;
    // lock() keeps it alive just for the call.
    std::weak_ptr<SelfUpdateLink> updates = m_services.updates;
    connect(model, &UpdateDialogModel::downloadRequested, this,
            [updates](const QString& url, const QString& checksum, const QString& version, qint64 size,
                      const QString& trigger) {
                // Undoes the -1 that sync() writes for an unknown size: -1 becomes nullopt again,
                // while 0 is passed on as a real size.
                if (const auto link = updates.lock())
                    link->downloadUpdate({url, checksum, version, size >= 0 ? std::optional(size) : std::nullopt, trigger});
            });
    connect(model, &UpdateDialogModel::resetRequested, this, [updates] {
        if (const auto link = updates.lock())
            link->reset();
    });
    connect(model, &UpdateDialogModel::installRequested, this, [updates] {
        if (const auto link = updates.lock())
            link->installAndRestart();
    });
    connect(model, &UpdateDialogModel::websiteRequested, this, [this] {
        bool opened = false;
        // A throw leaves opened false, so the model gets its answer either way and no exception
        // escapes into Qt's signal delivery.
        try {
            opened = m_services.desktop->openExternal(m_services.website);
        } catch (...) {
        }
        m_model->websiteOpenFinished(opened);
    });
    connect(m_services.offer.get(), &StateNotifierBase::stateChanged, this, &UpdateDialogBinding::sync);
    if (m_services.updates)
        connect(m_services.updates.get(), &SelfUpdateLink::stateChanged, this, &UpdateDialogBinding::sync);
    // Nothing can be connected to availableChanged yet, so whoever builds the binding reads
    // available() for the starting value.
    sync();
}

UpdateDialogBinding::~UpdateDialogBinding() = default;

bool UpdateDialogBinding::available() const
{
    return m_available;
}

void UpdateDialogBinding::sync()
{
    const std::optional<UpdateCheckResponse>& offer = m_services.offer->state();
    const UpdateState state = m_services.updates ? m_services.updates->state() : UpdateState();
    const QString language = m_services.desktop->languageCode();
    UpdateDialogModel& model = *m_model;
    model.setProperty("currentVersion", m_services.runningVersion);
    // Without an offer these fields keep their last values; only available tells that the offer is
    // gone.
    if (offer) {
        model.setProperty("latestVersion", offer->latestVersion.value_or(QString()));
        model.setProperty("releaseNotes", offer->notesFor(language).value_or(QString()));
        model.setProperty("downloadUrl", offer->downloadUrl.value_or(QString()));
        model.setProperty("checksum", offer->checksum.value_or(QString()));
        model.setProperty("fileSize", offer->fileSize.value_or(-1));
        model.setProperty("mandatory", offer->isMandatory);
        const QString version = offer->latestVersion.value_or(QString());
        model.setProperty("notApplied", m_services.installRecord && m_services.installRecord->notAppliedFor(version));
    }
    model.setProperty("progress", state.progress);
    model.setProperty("stateVersion", state.version.value_or(QString()));
    model.setProperty("error", state.error.value_or(QString()));
    model.setProperty("failureKind", dialogKind(state.failureKind));
    // The dialog's steps are the self-update's statuses, in the same order.
    model.setStatus(static_cast<UpdateDialogModel::Status>(state.status));
    // An offer can exist with updateAvailable false, which counts as unavailable though its fields
    // were copied above. The flag is stored before the signal, and the model filled before both,
    // so a slot sees the new state.
    const bool available = offer && offer->updateAvailable;
    if (available != m_available) {
        m_available = available;
        Q_EMIT availableChanged();
    }
}

} // namespace korvel
