#pragma once

#include <QStringList>

namespace korvel {

class MediaOutputPlan;
struct MediaOutputProcessRequest;

// A stream copy whose optional content is metadata alone (stream titles and
// languages, the inputs' tags) carries it in its packaging run: a second run
// over the packaged file would copy every byte again to add a few tags.
bool carriesMetadataInPackaging(const MediaOutputPlan& plan, const MediaOutputPlan& packaging);
// The same, for a run without assets, before its packaging plan is made.
bool copyCarriesMetadata(const MediaOutputPlan& plan, const MediaOutputProcessRequest& request);
// The first packaging run of a stream copy, with or without the metadata.
QStringList copyArguments(const MediaOutputPlan& plan, bool withMetadata, const QString& outputPath);

} // namespace korvel
