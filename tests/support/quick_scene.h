#pragma once

#include "core/theme/app_typography.h"
#include "support/loopback_image_cache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QVariantMap>
#include <atomic>
#include <memory>

// Windows over inline QML scenes for view tests, and the ways those tests
// reach into what the scenes show. Header only: the tests that use it link
// Qt Quick themselves.
namespace korvel::test {

// A shown and exposed window over an inline QML scene made with
// `properties`, with the application's modules importable; null when the
// scene does not load. Its pictures of web addresses come from loopback only.
inline std::unique_ptr<QQuickView> makeView(const QByteArray& qml, const QVariantMap& properties = {},
                                            QSize size = QSize(960, 720))
{
    LoopbackImageCache::keepForTheProcess();
    // The default font the application sets before its first view.
    AppTypography().applyToApplication();
    auto view = std::make_unique<QQuickView>();
    // Qt 6.4 does not look for modules under the resource prefix by itself.
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view->engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/scene.qml")));
    QObject* root = component.isError() ? nullptr : component.createWithInitialProperties(properties);
    if (!root) {
        qWarning() << component.errors();
        return nullptr;
    }
    view->setContent(QUrl(), &component, root);
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// The item tree, where repeated delegates sit without an object parent.
inline QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Popups and dialogs live on the window's overlay, outside the root's children.
inline QObject* findAnywhere(QQuickView& view, const QString& name)
{
    if (QObject* found = view.rootObject()->findChild<QObject*>(name))
        return found;
    if (QObject* found = view.contentItem()->findChild<QObject*>(name))
        return found;
    return findItem(view.contentItem(), name);
}

// Whether the named item is there and visible now.
inline bool isShown(QQuickView& view, const QString& name)
{
    QQuickItem* item = findItem(view.contentItem(), name);
    return item && item->isVisible();
}

// The named item once it is on screen, or null when it does not come.
inline QQuickItem* waitForItem(QQuickView& view, const QString& name)
{
    QQuickItem* found = nullptr;
    (void)QTest::qWaitFor([&] {
        found = findItem(view.contentItem(), name);
        return found && found->isVisible();
    });
    return found && found->isVisible() ? found : nullptr;
}

// A window filled with the theme's background, light or dark by the scene's
// `dark` property, with the theme's animations off, mirrored in a
// right-to-left language as the application's window is.
inline constexpr char kThemedHostScene[] = R"(
import QtQuick
import Korvel.Theme
import Korvel.L10n
Rectangle {
    required property bool dark
    color: Theme.roles.background
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
}
)";

// The open dialog of that name, once it is on screen; null when it does not come.
inline QObject* openedDialog(QQuickView& view, const QString& name)
{
    QObject* dialog = nullptr;
    (void)QTest::qWaitFor([&] {
        dialog = findAnywhere(view, name);
        return dialog && dialog->property("opened").toBool();
    });
    return dialog && dialog->property("opened").toBool() ? dialog : nullptr;
}

// Creates the dialog at `source` over the window's root with `model` as its
// model and opens it; null (with the errors printed) when it does not load.
inline QObject* openDialogOver(QQuickView& view, const QUrl& source, QObject* model)
{
    QQmlComponent component(view.engine(), source);
    if (!component.isReady()) {
        qWarning() << component.errorString();
        return nullptr;
    }
    QObject* dialog = component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(model)},
         {QStringLiteral("parent"), QVariant::fromValue<QObject*>(view.rootObject())}});
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

// Presses a button as a pointer or key press would: through its clicked signal.
inline void click(QObject* button)
{
    QVERIFY(button);
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
}

// Grabs the window as it stands after the pending events into `path` (its
// folder is made when missing), for a look by eye.
inline bool saveWindowShot(QQuickView& view, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QCoreApplication::processEvents();
    return view.grabWindow().save(path);
}

// Waits for `window` to swap a run of `frames` frames, as a moving indicator
// makes it draw; false when it does not within `bound` ms.
inline bool waitForDrawing(QQuickWindow* window, int frames = 20, int bound = 5000)
{
    // The render thread swaps, so the count is shared with it.
    std::atomic<int> swapped = 0;
    const QMetaObject::Connection counting = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&swapped] { ++swapped; }, Qt::DirectConnection);
    const bool drawing = QTest::qWaitFor([&] { return swapped >= frames; }, bound);
    QObject::disconnect(counting);
    return drawing;
}

// Waits until `window` swaps no frame over `turns` event-loop turns in a row:
// each turn lasts at least one of qWaitFor's slices, longer than the frame of
// an animation, so a window that something keeps drawing never gets there
// and the wait ends false after `bound` ms.
inline bool waitForStillWindow(QQuickWindow* window, int turns = 5, int bound = 5000)
{
    // The render thread swaps, so the count is shared with it.
    std::atomic<int> swapped = 0;
    const QMetaObject::Connection counting = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&swapped] { ++swapped; }, Qt::DirectConnection);
    int quiet = 0;
    const bool still = QTest::qWaitFor(
        [&] {
            quiet = swapped.exchange(0) == 0 ? quiet + 1 : 0;
            return quiet >= turns;
        },
        bound);
    QObject::disconnect(counting);
    return still;
}

} // namespace korvel::test
