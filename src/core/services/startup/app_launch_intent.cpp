/*
 * Picks the launch mode by scanning the arguments up to the first match, so the flag's position
 * does not matter.
 */
#include "core/services/startup/app_launch_intent.h"

namespace korvel {

AppLaunchIntent AppLaunchIntent::parse(const QStringList& arguments)
{
    for (const QString& argument : arguments)
        if (argument.trimmed().toLower() == QLatin1String("--background-live-watch"))
            return {AppLaunchMode::backgroundLiveWatch};
    return {AppLaunchMode::interactive};
}

} // namespace korvel
