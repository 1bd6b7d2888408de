/*
 * Names the browse failure kinds and builds the exception that carries one.
 */
#include "features/source_browse/domain/source_browse_exception.h"

#include "core/utils/enum_names.h"

namespace korvel {

namespace {
constexpr EnumNameTable<SourceBrowseFailureKind, 2> kFailureKinds{
    {"authenticationRequired", "sourceUnavailable"}};
} // namespace

QString toString(SourceBrowseFailureKind value) {
    return enumName(kFailureKinds, value);
}

// m_what is converted from m_message because the parameter is already moved from; m_message must
// stay declared first.
SourceBrowseException::SourceBrowseException(SourceBrowseFailureKind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_what(m_message.toStdString()) {}

} // namespace korvel
