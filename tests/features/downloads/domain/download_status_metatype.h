#pragma once

#include "features/download_model/domain/entities/download_status.h"

#include <QMetaType>

// Lets test data tables carry download states; declared once for every
// source of a test program that does.
Q_DECLARE_METATYPE(korvel::DownloadStatus)
