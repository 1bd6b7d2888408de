#pragma once

#include "core/utils/async/lifetime.h"

#include <QCoroTask>
#include <QObject>

namespace korvel {

// The header's paste: the clipboard's text into the URL field.
class UrlFieldPaste : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Reads the clipboard and puts its text into the field. An empty
    // clipboard leaves the field as it is, and so does an answer that comes
    // once `asker` is gone.
    virtual QCoro::Task<> paste(Lifetime asker) = 0;

Q_SIGNALS:
    // Text from the clipboard went into the field; the field plays its
    // auto-paste highlight.
    void pasted();
};

} // namespace korvel
