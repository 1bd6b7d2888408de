#pragma once

#include <QString>

namespace korvel {

// What the TikTok dialog says: its texts and its error toast.
class TikTokProfileMessages {
public:
    virtual ~TikTokProfileMessages() = default;

    virtual QString text(const QString& key) const = 0;
    // The plural text of a key with its "count" parameter filled in.
    virtual QString plural(const QString& key, qint64 count) const = 0;
    // The error toast with the text of a key.
    virtual void showError(const QString& key) = 0;
};

} // namespace korvel
