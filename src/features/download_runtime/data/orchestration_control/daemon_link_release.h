#pragma once

#include <QCoroTask>

namespace korvel {

class DownloadLocalDataSource;

// Drops the row's daemon engine link without asking the daemon: with the daemon
// switched off no one else can release it, and a linked row would otherwise be
// stuck, refused by every command that needs the daemon.
QCoro::Task<> releaseDaemonLinkLocally(DownloadLocalDataSource& dataSource, qint64 downloadId);

} // namespace korvel
