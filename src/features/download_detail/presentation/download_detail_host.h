#pragma once

#include "features/download_detail/presentation/download_detail_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// Opens the detail view's model of the download the right panel shows.
class DownloadDetailHost final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application with the list's commands")
public:
    explicit DownloadDetailHost(DownloadDetailModel::Deps deps, QObject* parent = nullptr);

    // A model that lives as long as the view it is opened for.
    Q_INVOKABLE korvel::DownloadDetailModel* open(qint64 downloadId, QObject* view);

private:
    DownloadDetailModel::Deps m_deps;
};

} // namespace korvel
