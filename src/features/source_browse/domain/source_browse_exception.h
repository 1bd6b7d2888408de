#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korvel {

// The order is relied on by the picker.
enum class SourceBrowseFailureKind { authenticationRequired, sourceUnavailable };

QString toString(SourceBrowseFailureKind value);

// A browse failure the user can act on: its message is the sentence the
// picker shows, and authenticationRequired leads to the sign-in recovery.
class SourceBrowseException final : public std::exception {
public:
    SourceBrowseException(SourceBrowseFailureKind kind, QString message);

    SourceBrowseFailureKind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }
    bool operator==(const SourceBrowseException& other) const {
        return m_kind == other.m_kind && m_message == other.m_message;
    }

private:
    SourceBrowseFailureKind m_kind;
    QString m_message;
    std::string m_what;
};

} // namespace korvel
