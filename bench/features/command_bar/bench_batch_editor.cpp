// Keystroke to frame in the batch URL import dialog holding 2,000 lines: a
// typed character reaches the editor, the text is parsed again, the gutter
// and the status line follow, and the window renders the next frame.

#include "features/command_bar/presentation/batch_import_dialog_model.h"
#include "features/command_bar/fake_intake.h"
#include "features/command_bar/command_bar_fixture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <benchmark/benchmark.h>

// Times the path from a synthetic key event to a rendered frame in the open dialog, and the frame
// alone as a baseline to set against it. Both benchmarks load a plain white host view, show the
// dialog over it with the same text and wait for it to report itself opened before the timed loop
// starts. The imports link in static QML plugins, whose modules the dialog's QML needs at run
// time.
Q_IMPORT_QML_PLUGIN(Korvel_CommandBarPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

using namespace korvel;

namespace {

QString twoThousandLines()
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("https://www.youtube.com/watch?v=clip%1\n").arg(i, 5, 10, QLatin1Char('0'));
    return text;
}

// sendEvent returns once the event is handled, so the key's synchronous work falls inside the
// timed iteration. The window passes keys to the item with active focus, so the field must be
// focused first.
void typeKey(QQuickWindow* window, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

void BM_BatchDialogKeystrokeToFrame(benchmark::State& state)
{
    test::CommandBarFixture fx;
    auto view = test::makeView("import QtQuick\nRectangle { color: \"white\" }", {}, QSize(1000, 800));
    if (!view) {
        state.SkipWithError("the host view did not load");
        return;
    }
    auto shown = BatchImportDialogModel::show(view->rootObject(), fx.intake, fx.settings, twoThousandLines(), {});
    QObject* dialog = nullptr;
    (void)QTest::qWaitFor([&] {
        // Looked up again on each poll, since the dialog may not exist yet when the wait begins.
        dialog = test::findAnywhere(*view, QStringLiteral("batch-url-import-dialog"));
        return dialog && dialog->property("opened").toBool();
    });
    auto* field = qobject_cast<QQuickItem*>(test::findAnywhere(*view, QStringLiteral("batch-url-import-field")));
    if (!field) {
        state.SkipWithError("the batch dialog did not open");
        return;
    }
    field->forceActiveFocus();
    // Renders one frame up front, keeping first-frame costs out of the measured iterations.
    view->grabWindow();
    bool add = true;
    for (auto _ : state) {
        // Alternate typing and deleting so the text keeps its size.
        if (add)
            typeKey(view.get(), Qt::Key_A, QStringLiteral("a"));
        else
            typeKey(view.get(), Qt::Key_Backspace, QString());
        add = !add;
        // grabWindow renders and reads the picture back before returning, so the iteration ends
        // with a finished frame.
        QImage frame = view->grabWindow();
        benchmark::DoNotOptimize(frame);
    }
    QMetaObject::invokeMethod(dialog, "close");
}

// The frame alone, without a keystroke: what the window costs to render.
void BM_BatchDialogFrameOnly(benchmark::State& state)
{
    test::CommandBarFixture fx;
    auto view = test::makeView("import QtQuick\nRectangle { color: \"white\" }", {}, QSize(1000, 800));
    auto shown = BatchImportDialogModel::show(view->rootObject(), fx.intake, fx.settings, twoThousandLines(), {});
    (void)QTest::qWaitFor([&] {
        QObject* dialog = test::findAnywhere(*view, QStringLiteral("batch-url-import-dialog"));
        return dialog && dialog->property("opened").toBool();
    });
    for (auto _ : state) {
        QImage frame = view->grabWindow();
        benchmark::DoNotOptimize(frame);
    }
}

} // namespace

// Wall-clock time also counts waiting for rendering done outside this thread, which CPU time would
// miss.
BENCHMARK(BM_BatchDialogKeystrokeToFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchDialogFrameOnly)->UseRealTime()->Unit(benchmark::kMillisecond);
