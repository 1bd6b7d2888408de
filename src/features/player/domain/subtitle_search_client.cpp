/*
 * Stores the message twice so what() can return a lasting pointer.
 */
#include "features/player/domain/subtitle_search_client.h"

namespace korvel {

OpenSubtitlesError::OpenSubtitlesError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

} // namespace korvel
