#pragma once

#include <QMap>
#include <QString>

namespace korvel {

// `prompt` asks the person to act on the toast's action, and stays for the
// screen's own prompt time.
enum class ToastKind { info, success, warning, error, prompt };

// What a start tells the person on its way (a refused folder, a failed
// start, a remembered choice); the screen shows it, a headless run shows nothing.
class StartNotices {
public:
    using Arguments = QMap<QString, QString>;
    virtual ~StartNotices() = default;

    virtual void toast(ToastKind kind, const QString& key, const Arguments& arguments = {}) = 0;
};

} // namespace korvel
