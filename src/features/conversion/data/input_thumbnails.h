#pragma once

#include "core/providers/shared_flights.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

class ConversionProcessRunner;
class ConversionToolLocator;
class Latch;
class PathService;

// Small JPEG stills of input files, for previews. A still is made once per
// version of a file (path, size and modification time), one extraction at a
// time, and callers asking for the same still share its extraction.
class InputThumbnails final : public QObject {
    Q_OBJECT
public:
    static constexpr auto kFolderName = "pelvorin_thumbs";

    InputThumbnails(std::shared_ptr<ConversionToolLocator> tools, ConversionProcessRunner& runner,
                    std::shared_ptr<const PathService> paths, QObject* parent = nullptr);
    ~InputThumbnails() override;

    // The still's path, or none when the input is missing or the still
    // could not be made. Never throws.
    QCoro::Task<std::optional<QString>> getOrExtract(QString inputPath);

    // Lower-case MD5 of "path:size:modifiedMs".
    static QString cacheKey(const QString& path, qint64 size, qint64 modifiedMs);

private:
    QCoro::Task<std::optional<QString>> lookUp(QString inputPath);
    QCoro::Task<std::optional<QString>> afterEarlierOnes(QString thumbnailPath, QString inputPath);
    QCoro::Task<std::optional<QString>> extractAndCache(QString thumbnailPath, QString inputPath);

    std::shared_ptr<ConversionToolLocator> m_tools;
    ConversionProcessRunner& m_runner;
    std::shared_ptr<const PathService> m_paths;
    SharedFlights<std::optional<QString>> m_inFlight;
    // Opens when the latest queued extraction has ended.
    std::shared_ptr<Latch> m_tail;
};

} // namespace korvel
