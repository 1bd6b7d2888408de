#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The media library's download destination as the TikTok dialog meets it.
// Only library-folder brands load and commit it; the collection label is
// asked wherever a library folder goes into the collection destination.
class TikTokLibraryDestination {
public:
    virtual ~TikTokLibraryDestination() = default;

    // The current download destination; none when there is none yet.
    virtual QCoro::Task<std::optional<QString>> current() = 0;
    // Makes a folder chosen in the dialog the download destination.
    virtual QCoro::Task<> commit(QString folder) = 0;
    // The label of the library collection destination.
    virtual QString collectionLabel() const = 0;
};

} // namespace korvel
