// A program that loses one object of ours the way KORVEL_LEAK says, so the
// test support's own tests can check that the sanitized run's leak rules
// still report it:
//   "quick"  an allocation of ours made in code Qt Quick's renderer calls;
//   "qml"    an object of ours that QML created and then let go of;
//   "shared" an object of ours held by a QSharedPointer that is itself lost,
//            with a QPointer to it, so Qt keeps a weak-reference block too.
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSGSimpleRectNode>
#include <QSharedPointer>

namespace {

struct LostPayload {
    int words[8] = {};
};

class LeakingItem : public QQuickItem {
    Q_OBJECT
public:
    LeakingItem() { setFlag(ItemHasContents); }

    Q_INVOKABLE void letGo() {
        setParentItem(nullptr);
        setParent(nullptr);
        QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
        if (qgetenv("KORVEL_LEAK") == "quick" && !m_lost) {
            m_lost = true;
            new LostPayload;
        }
        auto* node = old ? static_cast<QSGSimpleRectNode*>(old) : new QSGSimpleRectNode;
        node->setRect(boundingRect());
        return node;
    }

private:
    bool m_lost = false;
};

class HeldObject : public QObject {
    Q_OBJECT
};

int loseASharedObject() {
    auto* object = new HeldObject;
    const QPointer<HeldObject> watched(object);
    new QSharedPointer<HeldObject>(object);
    return watched ? 0 : 1;
}

int drawAWindow(bool letGo) {
    qmlRegisterType<LeakingItem>("KorvelLeaks", 1, 0, "LeakingItem");
    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Window
import KorvelLeaks
Window {
    width: 64; height: 64; visible: true
    LeakingItem {
        id: leaking
        width: 16; height: 16
    }
    Timer {
        interval: 200; running: true
        onTriggered: { if (letGo) leaking.letGo(); Qt.quit() }
    }
    property bool letGo: false
})"));
    if (engine.rootObjects().isEmpty())
        return 2;
    engine.rootObjects().first()->setProperty("letGo", letGo);
    return QGuiApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QByteArray leak = qgetenv("KORVEL_LEAK");
    if (leak == "shared")
        return loseASharedObject();
    return drawAWindow(leak == "qml");
}

#include "leaks_on_purpose.moc"
