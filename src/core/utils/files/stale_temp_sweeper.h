#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

// Removes the private folders that one tool run makes and deletes again, when
// a crash or a kill left them behind. A folder goes only when its name and its
// content match exactly and it is old enough that no live run can own it: a
// run touches its scratch and staging folders while it works, and no run lasts
// as long as the credential age. Each call returns the folders deleted and
// never fails.
class StaleCredentialTempSweeper final {
public:
    static QCoro::Task<int> run(QString tempFolder);
    static QCoro::Task<int> runScratch(QString tempFolder);
    static QCoro::Task<int> runGalleryCli(QString folder);
    static QCoro::Task<int> runGalleryDirect(QString folder);
};

} // namespace korvel
