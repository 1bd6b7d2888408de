#pragma once

#include "features/source_browse/domain/source_browse_adapter.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "features/source_browse/domain/source_selection.h"
#include "features/download_model/domain/services/url_classifier_service.h"

#include <QCoroSignal>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace korvel::test {

// Opened by the test to let one held probe answer.
class BrowseProbeGate final : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// An adapter for every classified source that lists pages of 20 made up
// from the request, or what `answer` says; `hold` keeps each probe waiting
// at its own gate until the test opens it.
class BrowseAdapterFake final : public SourceBrowseAdapter {
public:
    using Answer = std::function<Result<SourceBrowseResult>(const SourceBrowseRequest&)>;

    QList<SourceBrowseRequest> requests;
    QList<std::shared_ptr<BrowseProbeGate>> gates;
    bool hold = false;
    Answer answer = &BrowseAdapterFake::listing;

    bool supports(const SourceInputHint& hint) const override
    {
        return hint.inputKind != SourceInputKind::empty && hint.inputKind != SourceInputKind::multipleUrls;
    }

    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override
    {
        requests.append(request);
        if (hold) {
            const auto gate = std::make_shared<BrowseProbeGate>();
            gates.append(gate);
            co_await qCoro(gate.get(), &BrowseProbeGate::opened);
        }
        const Answer answering = answer;
        co_return answering(request);
    }

    // Page n of an endless listing whose ids name the tab and the position
    // ("shorts-21"); every page points at the next one.
    static SourceBrowseResult listingResult(const SourceBrowseRequest& request)
    {
        SourceBrowseResult result;
        result.platform = VideoPlatform::youtube;
        result.kind = SourceKind::channel;
        result.stability = SourceStability::dynamic;
        result.sourceUrl = request.hint.rawInput;
        result.title = QStringLiteral("Ada on the road");
        result.anchor = request.hint.anchor;
        result.capabilities = {SourceCapability::page, SourceCapability::select, SourceCapability::openChild};
        result.page.pageNumber = request.pageNumber;
        result.page.pageSize = 20;
        result.page.nextCursor = QStringLiteral("after-%1-%2").arg(toString(request.hint.scopeOverride)).arg(request.pageNumber);
        result.page.hasMore = true;
        for (int i = 1; i <= 20; ++i) {
            const int position = (request.pageNumber - 1) * 20 + i;
            SourceBrowseEntry entry;
            entry.platform = VideoPlatform::youtube;
            entry.canonicalId = QStringLiteral("%1-%2").arg(toString(request.hint.scopeOverride)).arg(position);
            entry.url = QStringLiteral("https://www.youtube.com/watch?v=") + entry.canonicalId;
            entry.canonicalUrl = entry.url;
            entry.title = QStringLiteral("Stop %1").arg(position);
            entry.position = position;
            result.page.entries.append(entry);
        }
        return result;
    }
    static Result<SourceBrowseResult> listing(const SourceBrowseRequest& request)
    {
        return Result<SourceBrowseResult>::success(listingResult(request));
    }

    void openGate(int index) { gates.at(index)->open(); }
};

// The canonical ids of a page's entries, in its order.
inline QStringList pageIdsOf(const SourcePage& page)
{
    QStringList ids;
    for (const SourceBrowseEntry& entry : page.entries)
        ids.append(entry.canonicalId);
    return ids;
}

// The media ids of a selection, in its order.
inline QStringList selectionIdsOf(const SourceExplicitSelection& selection)
{
    QStringList ids;
    for (const SourceSelectedEntry& entry : selection.entries())
        ids.append(entry.key.canonicalMediaId);
    return ids;
}

inline std::shared_ptr<SourceProbeCoordinatorFactory> fakeBrowseFactory(const std::shared_ptr<BrowseAdapterFake>& adapter)
{
    const auto classifier = std::make_shared<UrlClassifierService>();
    return std::make_shared<SourceProbeCoordinatorFactory>(
        [classifier](const QString& input) { return classifier->classifySource(input); },
        SourceBrowseAdapters{adapter});
}

} // namespace korvel::test
