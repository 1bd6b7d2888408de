/*
 * Reads an error's message through a lookup that notes the requested translation key, so both come
 * back together.
 */
#include "features/download_runtime/domain/runtime/user_text.h"

#include "core/errors/app_exception.h"

namespace korvel {

UserText userTextOf(const std::exception_ptr& error) {
    QString key;
    const QString text = AppExceptionX::readableMessage(error, [&key](const QString& wanted) {
        key = wanted;
        return wanted;
    });
    return {key, text};
}

} // namespace korvel
