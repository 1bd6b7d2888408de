/*
 * Takes the lines in order through a trim, a duplicate check, the injected classifier and the id
 * maker, then seeds a draft from the collected entries. The set of seen identities lives for one
 * call, so repeats of lines from an earlier call are caught only through the excluded inputs. A
 * bad line throws before the draft is seeded, which leaves the caller without a partial result.
 */
#include "features/url_intake/domain/batch_draft_routing_service.h"

#include "core/utils/url/url_normalizer.h"

#include <QSet>

namespace korvel {

namespace {

// Falls back to the trimmed text when normalising yields nothing, so such lines still compare by
// their own text instead of all sharing one empty identity.
QString batchDedupeIdentity(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QString normalized = UrlNormalizer::normalize(trimmed);
    return normalized.isEmpty() ? trimmed : normalized;
}

} // namespace

BatchDraftRoutingService::BatchDraftRoutingService(Classifier classify, EntryIdMaker makeEntryId)
    : m_classify(std::move(classify)), m_makeEntryId(std::move(makeEntryId))
{
}

QString BatchDraftRoutingService::defaultEntryId(int sourceIndex)
{
    return QStringLiteral("batch-entry-%1").arg(sourceIndex + 1);
}

BatchDraftRoutingResult BatchDraftRoutingService::route(const QStringList& lines, int sourceIndexOffset,
                                                        const QStringList& excludedInputs) const
{
    QSet<QString> seen;
    for (const QString& input : excludedInputs)
        seen.insert(batchDedupeIdentity(input));

    QList<BatchDraftEntry> entries;
    int duplicates = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Dropped duplicates still use up their index: with an offset of 3, the lines a, a, b give
        // b the index 5 and the default id batch-entry-6.
        const int sourceIndex = sourceIndexOffset + static_cast<int>(i);
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            throw BatchDraftRoutingException(QStringLiteral("empty_batch_entry"), sourceIndex);
        const QString identity = batchDedupeIdentity(line);
        // Checked before classifying, so a repeated line costs no classifier call and gets no id.
        if (seen.contains(identity)) {
            ++duplicates;
            continue;
        }
        seen.insert(identity);

        const SourceInputHint hint = m_classify(line);
        const QString id = m_makeEntryId(sourceIndex);
        switch (hint.inputKind) {
        case SourceInputKind::singleMedia: {
            BatchDirectMediaEntry media;
            media.id = id;
            media.rawUrl = line;
            media.platform = hint.platform;
            entries.append(std::move(media));
            break;
        }
        case SourceInputKind::collection:
        case SourceInputKind::search:
        case SourceInputKind::channel:
        case SourceInputKind::unsupported: {
            BatchSourceEntry source;
            source.id = id;
            source.hint = hint;
            entries.append(std::move(source));
            break;
        }
        case SourceInputKind::empty:
            throw BatchDraftRoutingException(QStringLiteral("empty_batch_entry"), sourceIndex);
        case SourceInputKind::multipleUrls:
            throw BatchDraftRoutingException(QStringLiteral("nested_batch_entry_not_supported"), sourceIndex);
        }
    }
    return {BatchDraft::seed(entries), duplicates};
}

} // namespace korvel
