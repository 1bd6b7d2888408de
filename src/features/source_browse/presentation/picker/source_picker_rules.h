#pragma once

#include "features/settings/domain/format_preset.h"
#include "features/source_browse/domain/source_browse_exception.h"
#include "features/source_browse/domain/source_browse_result.h"
#include "features/source_browse/domain/source_selection.h"
#include "features/source_browse/presentation/picker/source_picker_text.h"

#include <QList>
#include <QPair>
#include <QString>
#include <exception>

namespace korvel {

enum class SourcePickerSurface { search, channel, author };
enum class SourcePickerMode { download, batchDraft };

// What the picker shows, from the browse facts alone.
struct SourcePickerRules final {
    static bool isUpcoming(const std::optional<QString>& liveStatus);
    static bool isOpenable(const SourceBrowseEntry& entry);
    // "youtube:collection:PL1": where a child's selection is kept.
    static QString childKey(const SourceBrowseEntry& entry);
    // The root's selection, then each child's in the order they were first
    // saved; a later entry of a key takes the earlier one's place.
    static SourceExplicitSelection combinedSelection(const SourceExplicitSelection& root,
                                                     const QList<QPair<QString, SourceExplicitSelection>>& children);

    static QString platformName(VideoPlatform platform, const SourcePickerText& text);
    // The message of a typed browse failure.
    static QString browseFailureMessage(SourceBrowseFailureKind kind, VideoPlatform platform, bool channel,
                                        const SourcePickerText& text);
    static bool isAuthenticationRequired(const std::exception_ptr& error);
    static std::optional<SourceBrowseFailureKind> browseFailureKind(const std::exception_ptr& error);

    static QString titleKey(SourcePickerSurface surface, SourcePickerMode mode, bool child,
                            std::optional<SourceKind> resultKind);
    static QString primaryLabel(const SourceExplicitSelection& selection, SourcePickerMode mode,
                                const SourcePickerText& text);
    // The second line under the source's title: what kind of source it is.
    static QString kindLine(const SourceBrowseResult& result, bool searchWithoutInitialResult,
                            const SourcePickerText& text);
    static QString moreLine(const SourcePage& page, const SourcePickerText& text);
    static QString loadedLabel(bool authorRoot, SourceInputScope scope, int count, const SourcePickerText& text);
    // Two texts joined by a middle dot between double spaces.
    static QString dotted(const QString& first, const QString& second);
    // The first "@handle" segment of a profile's address, if any.
    static QString handleOf(const std::optional<QString>& canonicalUrl);
    static QString presetSummary(const FormatPresetExtended& preset, const SourcePickerText& text);

    static QString entryTypeLabel(const SourceBrowseEntry& entry, const SourcePickerText& text);
    static QString publishedLabel(const SourceBrowseEntry& entry, const SourcePickerText& text);
    // Icon name and text of a stream's status on a channel's streams tab.
    static QPair<QString, QString> streamStatus(const SourceBrowseEntry& entry, const SourcePickerText& text);
    // Under the title: why a row is unavailable, that it is upcoming, or what it opens.
    static QString secondLine(const SourceBrowseEntry& entry, const SourcePickerText& text);
    // The favicon of a non-YouTube source, from the scheme and host of its address.
    static QString faviconUrl(const SourceBrowseResult& result);
};

} // namespace korvel
