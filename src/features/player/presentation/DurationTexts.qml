import QtQml
import Korvel.L10n

// "4s", "3m 55s", "1h 2m 3s": durations as the formatters write them.
QtObject {
    function text(ms) {
        const seconds = Math.floor(Math.max(0, ms) / 1000)
        const parts = { h: Math.floor(seconds / 3600), m: Math.floor(seconds / 60) % 60, s: seconds % 60 }
        if (parts.h > 0)
            return L10n.tr.named("formatters.durationHms", parts)
        if (parts.m < 1)
            return L10n.tr.named("formatters.durationS", parts)
        return L10n.tr.named("formatters.durationMs", parts)
    }
}
