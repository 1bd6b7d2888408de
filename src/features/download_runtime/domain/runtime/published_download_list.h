#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"

#include <QObject>

namespace korvel {

// The downloads list as its owner last published it, for the queue below the
// screens: the owner hands over the list it shows (shared, never copied), and
// hears through `errorShown` what the queue tells the user.
class PublishedDownloadList final : public QObject, public DownloadQueueView {
    Q_OBJECT

public:
    using QObject::QObject;

    void publish(const DownloadRecords& rows) { m_rows = rows; }
    const DownloadRecords& rows() const override { return m_rows; }
    void showError(UserText text) override { Q_EMIT errorShown(text); }

Q_SIGNALS:
    void errorShown(const korvel::UserText& text);

private:
    DownloadRecords m_rows;
};

} // namespace korvel
