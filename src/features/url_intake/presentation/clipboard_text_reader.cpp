/*
 * Serves clipboard text and change signals, each from its X11 helper if there is one and otherwise
 * from Qt's clipboard. The two helpers are tested separately, so one may be missing while the
 * other is used.
 */
#include "features/url_intake/presentation/clipboard_text_reader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace korvel {

ClipboardTextReader::ClipboardTextReader(std::unique_ptr<X11ClipboardReader> x11,
                                         std::unique_ptr<X11ClipboardChanges> changes)
    : m_x11(std::move(x11))
    , m_changes(std::move(changes)) {}

ClipboardTextReader::~ClipboardTextReader() = default;

std::shared_ptr<ClipboardTextReader> ClipboardTextReader::forThisDesktop() {
    // "xcb" is Qt's name for its X11 platform.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_shared<ClipboardTextReader>(X11ClipboardReader::connect(), X11ClipboardChanges::watch());
    return std::make_shared<ClipboardTextReader>();
}

// The connection is bound to `context`: Qt drops it when that object is destroyed, so `onChange`
// is not called afterwards.
QMetaObject::Connection ClipboardTextReader::connectChanges(QObject* context, std::function<void()> onChange) const {
    if (m_changes)
        return QObject::connect(m_changes.get(), &X11ClipboardChanges::changed, context, std::move(onChange));
    return QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, context, std::move(onChange));
}

bool ClipboardTextReader::isSecret(const QMimeData* data) {
    static const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    // Null data counts as not secret; trimming lets a value with a trailing newline still match.
    return data && data->hasFormat(hint) && data->data(hint).trimmed() == "secret";
}

QCoro::Task<std::optional<QString>> ClipboardTextReader::readText() {
    std::optional<QString> text;
    if (m_x11) {
        auto reading = m_x11->readText();
        text = co_await std::move(reading);
    } else if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && !isSecret(data) && data->hasText()) {
        text = data->text();
    }
    // Empty text becomes none, leaving callers a single case for nothing to read.
    if (text && text->isEmpty())
        text.reset();
    co_return text;
}

} // namespace korvel
