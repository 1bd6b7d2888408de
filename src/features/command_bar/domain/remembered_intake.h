#pragma once

#include "core/utils/format/lru_cache.h"
#include "features/url_intake/domain/command_bar_intake.h"

#include <memory>

namespace korvel {

// The intake's answers for the few texts the header shows, kept until those
// texts change: the header's call to action asks again about its field's
// text and the clipboard's on every change of the busy state, and its
// suggestions about the field's text after each edit; only a text not asked
// about lately is classified or parsed again.
class RememberedIntake final : public CommandBarIntake {
public:
    // A missing intake throws std::invalid_argument naming it.
    explicit RememberedIntake(std::shared_ptr<const CommandBarIntake> intake);

    SmartInputType classify(const QString& text) const override;
    BatchImportResult parseUrls(const QString& text) const override;

private:
    std::shared_ptr<const CommandBarIntake> m_intake;
    // The field's text, the clipboard's, and the one just replaced.
    mutable LruCache<QString, SmartInputType, 3> m_types;
    mutable LruCache<QString, BatchImportResult, 1> m_parsed;
};

} // namespace korvel
