#pragma once

#include <QtQml/qqmlregistration.h>

namespace korvel {

// How many of the selected downloads each batch action would take; the
// batch bar offers an action only where its count is above zero.
class HomeBatchCounts {
    Q_GADGET
    QML_VALUE_TYPE(homeBatchCounts)
    QML_UNCREATABLE("Made by the download manager")
    Q_PROPERTY(int selection MEMBER selection)
    Q_PROPERTY(int pause MEMBER pause)
    Q_PROPERTY(int resume MEMBER resume)
    Q_PROPERTY(int retry MEMBER retry)
    // Completed with the file on disk: rename and move.
    Q_PROPERTY(int file MEMBER file)
    Q_PROPERTY(int remove MEMBER remove)
public:
    int selection = 0;
    int pause = 0;
    int resume = 0;
    int retry = 0;
    int file = 0;
    int remove = 0;
    bool operator==(const HomeBatchCounts&) const = default;
};

} // namespace korvel
