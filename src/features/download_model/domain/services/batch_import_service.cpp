/*
 * Splits pasted text into downloadable URLs, invalid pieces and a count of repeats, and uses the
 * same parser to decide whether an edit in the batch editor was a paste of URLs. The formatter
 * finds the inserted span by comparing the old and new text, and rewrites the text only when
 * parseUrls accepts the whole span.
 */
#include "features/download_model/domain/services/batch_import_service.h"

#include "core/utils/url/url_normalizer.h"
#include "core/utils/url/validators.h"

#include <QRegularExpression>
#include <QSet>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace BatchImportService {

BatchImportResult parseUrls(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return {};
    }
    static const QRegularExpression lineBreak(u"\r?\n"_s);
    // A comma separates only when a blank follows it, since a URL may itself contain commas: "a,
    // b" gives two pieces, "a,b" stays one.
    static const QRegularExpression commaSpace(u",\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    BatchImportResult result;
    QSet<QString> seen;
    for (const QString& line : text.split(lineBreak)) {
        for (const QString& rawPiece : line.split(commaSpace)) {
            const QString piece = rawPiece.trimmed();
            if (piece.isEmpty()) {
                continue;
            }
            // Extracted URLs are already whole and canonical; only a piece
            // without one is checked and normalised on its own.
            QStringList entries = Validators::extractDownloadableUrls(piece);
            const bool extracted = !entries.isEmpty();
            if (!extracted) {
                entries.append(piece);
            }
            for (const QString& entry : entries) {
                if (!extracted && !Validators::isDownloadableUrl(entry)) {
                    result.invalidEntries.append(entry);
                    continue;
                }
                // An address can end on a blank its piece kept because
                // punctuation followed that the address leaves out; alone, that
                // blank is trimmed away, so it goes here too.
                const QString stored =
                    (extracted ? entry : Validators::normalizeDownloadableInput(entry)).trimmed();
                // The normalised form serves only for comparison; the list keeps the stored form
                // of the first occurrence. Since seen spans the whole text, repeats on different
                // lines are found too.
                QString identity = UrlNormalizer::normalize(stored);
                if (identity.isEmpty()) {
                    identity = stored.trimmed();
                }
                if (seen.contains(identity)) {
                    ++result.duplicateCount;
                } else {
                    seen.insert(identity);
                    result.urls.append(stored);
                }
            }
        }
    }
    return result;
}

} // namespace BatchImportService

namespace BatchUrlPasteFormatter {

TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) {
    // While an input method is composing, a rewrite would change the text under it, so the edit
    // passes through untouched.
    const bool composing = newValue.composingStart >= 0 && newValue.composingEnd >= 0
                           && newValue.composingStart != newValue.composingEnd;
    if (composing) {
        return newValue;
    }
    const QString& before = oldValue.text;
    const QString& after = newValue.text;
    qsizetype prefix = 0;
    const qsizetype shortest = std::min(before.size(), after.size());
    while (prefix < shortest && before.at(prefix) == after.at(prefix)) {
        ++prefix;
    }
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix is 2 and the suffix
    // must stay 0, giving a span of 1; without the bound the span would be negative.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix)) {
        ++suffix;
    }
    const qsizetype spanLength = after.size() - prefix - suffix;
    // One added character is taken as typing, and zero as a deletion.
    if (spanLength <= 1) {
        return newValue;
    }
    const QString span = after.mid(prefix, spanLength).trimmed();
    if (span.isEmpty()) {
        return newValue;
    }
    const BatchImportResult parsed = BatchImportService::parseUrls(span);
    if (!parsed.hasValidUrls() || !parsed.invalidEntries.isEmpty()) {
        return newValue;
    }
    const QString head = after.left(prefix);
    const QString tail = after.mid(after.size() - suffix);
    QString text = head;
    if (!head.isEmpty() && !head.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    // The span goes in as pasted, apart from its outer blanks; the parse result only decides, so
    // repeats and commas remain.
    text += span;
    int caret = 0;
    if (tail.startsWith(QLatin1Char('\n'))) {
        // The line break already there is reused and the caret steps over it: a head of 2
        // characters and a span of 20 put it at 23, the start of the next line.
        caret = int(text.size()) + 1;
    } else {
        text += QLatin1Char('\n');
        caret = int(text.size());
    }
    text += tail;
    TextEditValue formatted;
    formatted.text = text;
    formatted.selectionStart = caret;
    formatted.selectionEnd = caret;
    return formatted;
}

} // namespace BatchUrlPasteFormatter

} // namespace korvel
