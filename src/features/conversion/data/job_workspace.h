#pragma once

#include <QString>
#include <QTemporaryDir>

namespace korvel {

// A private folder for one run's working files (transforms, merge lists,
// extracted audio): nothing of it lands beside the user's output, it goes
// when the run ends in any way, and what a crash left is removed at the
// next start.
class JobWorkspace final {
public:
    // Throws AppException when the folder cannot be made.
    JobWorkspace(const QString& temporaryRoot, const QString& jobId);
    ~JobWorkspace();
    JobWorkspace(const JobWorkspace&) = delete;
    JobWorkspace& operator=(const JobWorkspace&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // The folders of earlier runs; call only while no run is going.
    static void removeLeftovers(const QString& temporaryRoot);

private:
    QTemporaryDir m_dir;
};

} // namespace korvel
