#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// The URLs of a pasted block of text, what was not a URL, and how many URLs
// repeated an earlier one.
struct BatchImportResult {
    QStringList urls;
    QStringList invalidEntries;
    int duplicateCount = 0;

    bool hasValidUrls() const { return !urls.isEmpty(); }
    bool isCleanSingle() const { return urls.size() == 1 && invalidEntries.isEmpty() && duplicateCount == 0; }
    int totalLines() const { return int(urls.size() + invalidEntries.size()) + duplicateCount; }
    bool operator==(const BatchImportResult&) const = default;
};

namespace BatchImportService {
// Pure; never fails.
BatchImportResult parseUrls(const QString& text);
} // namespace BatchImportService

// An editor's text with its caret (a collapsed selection) and the range of
// an input method's composition, when one is active.
struct TextEditValue {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
    int composingStart = -1;
    int composingEnd = -1;
    bool operator==(const TextEditValue&) const = default;
};

// Keeps URLs pasted into the batch editor on lines of their own; typing and
// pastes that hold anything but URLs stay as the user made them.
namespace BatchUrlPasteFormatter {
TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue);
} // namespace BatchUrlPasteFormatter

} // namespace korvel
