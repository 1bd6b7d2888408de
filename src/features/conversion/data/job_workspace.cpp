/*
 * Gives a job a uniquely named temporary folder that lives exactly as long as its workspace
 * object. The shared name prefix lets a separate sweep find folders left by a process that ended
 * without running destructors.
 */
#include "features/conversion/data/job_workspace.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"

#include <QDir>

namespace korvel {

namespace {

const QString kPrefix = QStringLiteral("kvl_job_");

// The id "ab-12/xyz9" is cut to "ab-12/xy" and becomes the tag "ab_12_xy", so no separator reaches
// the folder name. QTemporaryDir replaces the X's with random characters.
QString templateFor(const QString& root, const QString& jobId) {
    QString tag = jobId.left(8);
    for (QChar& c : tag) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    return QDir(root).filePath(kPrefix + tag + QStringLiteral("_XXXXXX"));
}

} // namespace

// The comma expression creates the root before QTemporaryDir is constructed, which does not create
// missing parents.
JobWorkspace::JobWorkspace(const QString& temporaryRoot, const QString& jobId)
    : m_dir((QDir().mkpath(temporaryRoot), templateFor(temporaryRoot, jobId))) {
    if (!m_dir.isValid())
        throw AppException::storage(QStringLiteral("Could not create the job workspace"), temporaryRoot);
    // Removal is left to the destructor below, which can log a failure.
    m_dir.setAutoRemove(false);
}

JobWorkspace::~JobWorkspace() {
    if (!m_dir.remove())
        appLogger().debug(QStringLiteral("[ConversionDS] Could not clean up job workspace: ") + m_dir.path());
}

// Matches by prefix alone, so it must run while no workspace under this root is in use.
void JobWorkspace::removeLeftovers(const QString& temporaryRoot) {
    const QDir root(temporaryRoot);
    for (const QString& name : root.entryList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!QDir(root.filePath(name)).removeRecursively())
            appLogger().debug(QStringLiteral("[ConversionDS] Could not remove a left job workspace: ") + name);
    }
}

} // namespace korvel
