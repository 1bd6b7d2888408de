#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>

namespace korvel {

// A publication into the save folder that failed, as the yt-dlp run's own
// failure: disk full when its copy ran out of room, else unknown, with the
// publication's message. Any other error is answered unchanged.
std::exception_ptr asYtDlpPublicationFailure(std::exception_ptr error);

// The published path of `publishing`; its failure as above.
QCoro::Task<QString> publishedForYtDlp(QCoro::Task<QString> publishing);

} // namespace korvel
