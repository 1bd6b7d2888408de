#include "core/ui/quick_file_dialog_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <memory>
#include <optional>
#include <qcorosignal.h>

namespace korvel {

namespace {

// The values of FileDialog.fileMode.
constexpr int OpenFile = 0;
constexpr int OpenFiles = 1;
constexpr int SaveFile = 2;

// Hears how one dialog ended; a dialog that goes away unanswered was cancelled.
class DialogAnswer final : public QObject {
    Q_OBJECT
public:
    bool accepted = false;

public Q_SLOTS:
    void accept() {
        accepted = true;
        Q_EMIT done();
    }
    void reject() { Q_EMIT done(); }

Q_SIGNALS:
    void done();
};

// Keeps the folder a folder dialog shows as its answer. Qt's own folder
// dialog answers the row highlighted in its list and highlights the first
// subfolder of every folder it enters, so "Open" would choose a subfolder
// nobody picked, and in an empty folder it could choose nothing at all.
// Here nothing is highlighted after each change of folder and the folder
// itself is the answer until a row is clicked.
class CurrentFolderAnswer final : public QObject {
    Q_OBJECT
public:
    CurrentFolderAnswer(QObject* dialog, QQuickWindow* window) : QObject(dialog), m_dialog(dialog), m_window(window) {
        connect(dialog, SIGNAL(currentFolderChanged()), this, SLOT(answerCurrentFolder()));
    }

public Q_SLOTS:
    void answerCurrentFolder() {
        if (!m_dialog)
            return;
        if (m_window) {
            const QList<QQuickItem*> lists =
                m_window->findChildren<QQuickItem*>(QStringLiteral("folderDialogListView"));
            for (QQuickItem* list : lists)
                list->setProperty("currentIndex", -1);
        }
        m_dialog->setProperty("selectedFolder", m_dialog->property("currentFolder"));
    }

private:
    QPointer<QObject> m_dialog;
    QPointer<QQuickWindow> m_window;
};

QQmlEngine* engineOf(QQuickWindow* window) {
    if (auto* view = qobject_cast<QQuickView*>(window))
        return view->engine();
    if (QQmlEngine* engine = qmlEngine(window))
        return engine;
    for (QQuickItem* item : window->contentItem()->childItems()) {
        if (QQmlEngine* engine = qmlEngine(item))
            return engine;
    }
    return nullptr;
}

QStringList nameFilters(const QList<FileFilter>& filters) {
    QStringList texts;
    for (const FileFilter& filter : filters)
        texts << QuickFileDialogBackend::nameFilter(filter);
    return texts;
}

// Whether Qt draws a dialog itself in `window`: its popup is on the window's
// overlay. The desktop's own dialog needs no window of ours.
bool drawsDialogIn(QQuickWindow* window) {
    for (QQuickItem* layer : window->contentItem()->childItems()) {
        const QList<QQuickItem*> shown = layer->childItems();
        if (std::any_of(shown.cbegin(), shown.cend(), [](const QQuickItem* item) { return item->isVisible(); }))
            return true;
    }
    return false;
}

// With no window of the application on screen a dialog has no owner, yet
// Qt's own dialogs need a window to draw in. One hidden window serves every
// such dialog; it is made once, as each window carries a QML engine of its
// own, and goes when the application ends, before Qt's windowing does.
struct OwnerlessDialogHost {
    QPointer<QQuickView> window;
    // The dialogs not yet answered in it; the window hides after the last.
    int open = 0;
};

OwnerlessDialogHost& ownerlessDialogHost() {
    static OwnerlessDialogHost host;
    return host;
}

// One dialog in the ownerless host, from its making to its answer.
class OwnerlessHostUse final {
public:
    OwnerlessHostUse() : m_host(ownerlessDialogHost()) {
        if (!m_host.window) {
            m_host.window = new QQuickView;
            m_host.window->setFlag(Qt::Dialog);
            m_host.window->setColor(Qt::white);
            m_host.window->resize(800, 560);
            qAddPostRoutine([] { delete ownerlessDialogHost().window.data(); });
        }
        ++m_host.open;
    }
    ~OwnerlessHostUse() {
        if (--m_host.open == 0 && m_host.window)
            m_host.window->hide();
    }
    OwnerlessHostUse(const OwnerlessHostUse&) = delete;
    OwnerlessHostUse& operator=(const OwnerlessHostUse&) = delete;

    QQuickView* window() const { return m_host.window.data(); }

private:
    OwnerlessDialogHost& m_host;
};

// Shows a dialog of Qt Quick Dialogs (`type`) with `properties` over the
// application's window (or the ownerless host) and answers its `result`
// property once accepted.
QCoro::Task<std::optional<QVariant>> showDialog(QString type, QVariantMap properties, QByteArray result) {
    std::optional<OwnerlessHostUse> hostUse;
    const auto answer = std::make_unique<DialogAnswer>();
    QPointer<QQuickWindow> owner = QuickFileDialogBackend::ownerWindow();
    QQmlEngine* engine = owner ? engineOf(owner) : nullptr;
    if (!engine || owner.data() == ownerlessDialogHost().window.data()) {
        QQuickView* host = hostUse.emplace().window();
        host->setTitle(properties.value(QStringLiteral("title")).toString());
        // Closing the host cancels the dialog drawn in it.
        QObject::connect(host, &QWindow::visibleChanged, answer.get(), [done = answer.get()](bool shown) {
            if (!shown)
                done->reject();
        });
        owner = host;
        engine = host->engine();
    }
    QQmlComponent component(engine);
    component.setData(QByteArrayLiteral("import QtQuick.Dialogs\n") + type.toUtf8() + QByteArrayLiteral(" {}"),
                      QUrl());
    properties.insert(QStringLiteral("objectName"), QStringLiteral("app-file-dialog"));
    properties.insert(QStringLiteral("parentWindow"), QVariant::fromValue<QWindow*>(owner.data()));
    QPointer<QObject> dialog = component.createWithInitialProperties(properties);
    if (!dialog)
        throw FileDialogException(QStringLiteral("The dialog could not be made: ") + component.errorString());
    // The window owns the dialog; when the window goes first, the dialog counts as cancelled.
    dialog->setParent(owner.data());
    QObject::connect(dialog.data(), SIGNAL(accepted()), answer.get(), SLOT(accept()));
    QObject::connect(dialog.data(), SIGNAL(rejected()), answer.get(), SLOT(reject()));
    QObject::connect(dialog.data(), &QObject::destroyed, answer.get(), &DialogAnswer::reject);
    CurrentFolderAnswer* folderAnswer =
        type == QLatin1String("FolderDialog") ? new CurrentFolderAnswer(dialog.data(), owner.data()) : nullptr;
    QMetaObject::invokeMethod(dialog.data(), "open");
    if (folderAnswer)
        folderAnswer->answerCurrentFolder();
    if (hostUse && drawsDialogIn(hostUse->window()))
        hostUse->window()->show();
    if (!dialog->property("visible").toBool()) {
        delete dialog.data();
        throw FileDialogException(QStringLiteral("The dialog could not be shown"));
    }
    co_await qCoro(answer.get(), &DialogAnswer::done);
    if (!dialog)
        co_return std::nullopt;
    const std::optional<QVariant> value =
        answer->accepted ? std::optional<QVariant>(dialog->property(result.constData())) : std::nullopt;
    dialog->deleteLater();
    co_return value;
}

// Only paths on this machine are answers.
QStringList localPaths(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

std::optional<QString> onePath(const std::optional<QVariant>& chosen) {
    if (!chosen)
        return std::nullopt;
    const QStringList paths = localPaths({chosen->toUrl()});
    return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.front());
}

} // namespace

QQuickWindow* QuickFileDialogBackend::ownerWindow() {
    QWindow* focused = QGuiApplication::focusWindow();
    while (focused && focused->transientParent())
        focused = focused->transientParent();
    // A window that went hidden may keep the focus for a while.
    if (auto* quick = qobject_cast<QQuickWindow*>(focused); quick && quick->isVisible())
        return quick;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->isVisible())
            return quick;
    }
    return nullptr;
}

QString QuickFileDialogBackend::nameFilter(const FileFilter& filter) {
    const QString label = filter.label.section(QStringLiteral(" ("), 0, 0);
    return label + QStringLiteral(" (") + filter.pattern.split(QLatin1Char(';')).join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

QCoro::Task<std::optional<QStringList>> QuickFileDialogBackend::openFiles(FileDialogRequest request) {
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), request.title);
    properties.insert(QStringLiteral("fileMode"), request.multiple ? OpenFiles : OpenFile);
    properties.insert(QStringLiteral("nameFilters"), nameFilters(request.filters));
    // As for folders: not the working folder of the process, which means nothing to the person.
    properties.insert(QStringLiteral("currentFolder"), QUrl::fromLocalFile(QDir::homePath()));
    const std::optional<QVariant> chosen =
        co_await showDialog(QStringLiteral("FileDialog"), std::move(properties), QByteArrayLiteral("selectedFiles"));
    if (!chosen)
        co_return std::nullopt;
    const QStringList paths = localPaths(chosen->value<QList<QUrl>>());
    co_return paths.isEmpty() ? std::nullopt : std::optional<QStringList>(paths);
}

QCoro::Task<std::optional<QString>> QuickFileDialogBackend::saveFile(FileDialogRequest request) {
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), request.title);
    properties.insert(QStringLiteral("fileMode"), SaveFile);
    properties.insert(QStringLiteral("nameFilters"), nameFilters(request.filters));
    const QString folder = QDir::homePath();
    properties.insert(QStringLiteral("currentFolder"), QUrl::fromLocalFile(folder));
    if (!request.suggestedName.isEmpty())
        properties.insert(QStringLiteral("selectedFile"),
                          QUrl::fromLocalFile(QDir(folder).filePath(request.suggestedName)));
    co_return onePath(co_await showDialog(QStringLiteral("FileDialog"), std::move(properties),
                                          QByteArrayLiteral("selectedFile")));
}

QCoro::Task<std::optional<QString>> QuickFileDialogBackend::chooseFolder(FileDialogRequest request) {
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), request.title);
    // Without a start folder Qt's dialog would open in the working folder of
    // the process, which means nothing to the person choosing.
    const QUrl start = QUrl::fromLocalFile(request.startFolder.value_or(QDir::homePath()));
    properties.insert(QStringLiteral("currentFolder"), start);
    properties.insert(QStringLiteral("selectedFolder"), start);
    co_return onePath(co_await showDialog(QStringLiteral("FolderDialog"), std::move(properties),
                                          QByteArrayLiteral("selectedFolder")));
}

} // namespace korvel

#include "quick_file_dialog_backend.moc"
