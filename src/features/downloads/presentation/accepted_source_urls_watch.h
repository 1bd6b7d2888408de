#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

class AppDatabase;

// Which of the URLs a playlist or source execution already holds (as a
// session's source or canonical source URL, or an item's raw or canonical
// URL): answered now and again after every change of the execution tables,
// for as long as the handle lives. Blank URLs are dropped; none left answers
// an empty set once.
std::shared_ptr<void> watchAcceptedSourceUrls(AppDatabase& database, QSet<QString> urls,
                                              std::function<void(QSet<QString>)> onAccepted);

} // namespace korvel
