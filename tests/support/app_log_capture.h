#pragma once

#include "core/logging/app_logger.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace korvel::test {

// Points the process's app log at a folder of its own for one test; `text`
// is what the log file holds so far. Only warnings and above reach the file.
class AppLogCapture {
public:
    AppLogCapture()
    {
        configureAppLogger(QStringLiteral("korvel"), [path = m_dir.path()] { return path; },
                           std::make_shared<SystemClock>());
    }

    QString text() const
    {
        QFile file(appLogger().currentFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace korvel::test
