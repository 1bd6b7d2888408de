#pragma once

#include "core/utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One finished file of a YouTube download and where it is delivered.
struct YouTubePromotionEntry {
    QString sourceRelativePath;
    QString destinationRelativePath;
    qint64 bytes = 0;
    bool isMain = false;

    Json toJson() const;
    static std::optional<YouTubePromotionEntry> tryFromJson(const Json& json);
    bool operator==(const YouTubePromotionEntry&) const = default;
};

struct YouTubePromotionResult {
    QString outputPath;
    qint64 bytes = 0;
    bool hlsVideoFallback = false;
    bool operator==(const YouTubePromotionResult&) const = default;
};

// The journal of moving a finished YouTube download's files from its
// workspace into the destination folder, written before the first file
// moves, so a promotion cut short finishes at the next start without ever
// replacing a file that stands in the destination.
struct YouTubePromotionReceipt {
    static constexpr qint64 maxBytes = 65'536;
    static constexpr int maxEntries = 256;
    static inline const QString fileName = QStringLiteral(".youtube-promotion-receipt.json");
    static inline const QString temporaryName = QStringLiteral(".youtube-promotion-receipt.json.write");

    qint64 operationId = 0;
    QString tempDirectory;
    QString outputDirectory;
    QList<YouTubePromotionEntry> entries;
    bool usedHlsFallback = false;
    bool hlsVideoFallback = false;

    Json toJson() const;
    bool isValid() const;

    // True when the workspace now holds exactly this receipt; a different
    // receipt already there is never replaced.
    static QCoro::Task<bool> writeAtomic(QString workspace, QList<YouTubePromotionEntry> entries,
                                         qint64 operationId, QString outputDirectory, bool usedHlsFallback,
                                         bool hlsVideoFallback);
    static QCoro::Task<std::optional<YouTubePromotionReceipt>> read(QString workspace);
    // Whether the receipt or its temporary exists, whatever it holds.
    static QCoro::Task<bool> hasReceipt(QString workspace);
    // Finishes the promotion; none unless every entry stands in the
    // destination with its recorded length.
    static QCoro::Task<std::optional<YouTubePromotionResult>> reconcile(QString workspace, qint64 operationId,
                                                                        QString outputDirectory);

    bool operator==(const YouTubePromotionReceipt&) const = default;
};

} // namespace korvel
