#pragma once

#include "core/network/support_records.h"

#include <QString>
#include <QStringList>

namespace korvel {

// How far one of the user's ideas got, as the panel's ideas list says it.
QString ideaLadderText(const MyIdeaDto& idea);

// The lines under an idea's words: its ladder, whether it was grouped with
// others, and how many people asked for it from 10 on.
QStringList ideaLines(const MyIdeaDto& idea);

} // namespace korvel
