/*
 * Logs each notice in call order with its kind, key and arguments and shows nothing, so a test can
 * compare the order through toastKeys or search the entries for the arguments of one notice.
 */
#pragma once

#include "features/download_submission/domain/start_notices.h"

#include <QList>
#include <QStringList>

namespace korvel::test {

// Remembers the notices the road showed, in order.
class RecordingNotices final : public StartNotices {
public:
    struct Shown {
        ToastKind kind;
        QString key;
        Arguments arguments;
    };
    QList<Shown> toasts;

    void toast(ToastKind kind, const QString& key, const Arguments& arguments) override {
        toasts.append({kind, key, arguments});
    }
    QStringList toastKeys() const {
        QStringList keys;
        for (const Shown& shown : toasts)
            keys.append(shown.key);
        return keys;
    }
};

} // namespace korvel::test
