#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcorotask.h>

namespace korvel {

// The C++ side of one open dialog: it ends once, with or without a result.
class DialogModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
public:
    using QObject::QObject;
    bool isFinished() const { return m_finished; }
    // Closing without a result: Escape, a click outside, a cancel button.
    Q_INVOKABLE void dismiss() { finish(); }

Q_SIGNALS:
    void finished();

protected:
    void finish();

private:
    bool m_finished = false;
};

// Shows the dialog at `source` over the window of `context`, hands it the
// model as its `model` property and waits until the model finishes or the
// window goes. The dialog is destroyed afterwards; the caller owns the model.
QCoro::Task<> runDialogFrom(QPointer<QObject> context, QUrl source, DialogModel* model, QVariantMap properties = {});

} // namespace korvel

namespace korvel {

// Models of closed dialogs go after their dialog, whose bindings still read them.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
template <typename T>
using DialogModelPtr = std::unique_ptr<T, DeleteLater>;

} // namespace korvel
