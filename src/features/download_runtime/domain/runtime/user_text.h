#pragma once

#include <QMap>
#include <QString>
#include <exception>

namespace korvel {

// A text shown to the user: a translation key when the system words it
// itself, the readable message of an error otherwise.
struct UserText {
    QString key;                      // empty for a message that has no key
    QString text;                     // the message, or the key's fallback wording
    QMap<QString, QString> arguments; // the key's named arguments
    bool operator==(const UserText&) const = default;
};

// The readable message of an error; a message worded by a translation key
// carries that key.
UserText userTextOf(const std::exception_ptr& error);

} // namespace korvel
