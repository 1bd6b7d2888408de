// A chat of 200 messages from the moment it is shown to its first frame,
// over a local backend that served the session once beforehand.

#include "assistant_fixture.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <benchmark/benchmark.h>

// Loads a long chat through the real screen model and backend fixture, then repeatedly shows it in
// a Quick window and grabs the result. The messages are waited for before the window is made, so
// network and parsing stay out of the figure. The imports link in the QML modules that the scene
// uses.
Q_IMPORT_QML_PLUGIN(Korvel_AssistantPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

using namespace korvel;

namespace {

// Builds the scene by replacing exact pieces of the shared host scene. A piece that is not found
// is silently left alone, so these strings must follow any change to that scene. The Loader
// creates the chat view when shown turns true and destroys it when it turns false.
QByteArray chatScene()
{
    QByteArray scene = test::kThemedHostScene;
    scene.replace("import Korvel.L10n\n", "import Korvel.L10n\nimport Korvel.Assistant\n");
    scene.replace("    color: Theme.roles.background\n",
                  "    color: Theme.roles.background\n    id: host\n    required property AssistantChatModel chat\n"
                  "    property bool shown: false\n"
                  "    Loader { anchors.fill: parent; active: host.shown; sourceComponent: AiChatView { chat: host.chat } }\n");
    return scene;
}

void BM_ChatFirstFrame(benchmark::State& state)
{
    test::EnglishTranslations english;
    test::Fixture f;
    Json messages = Json::array();
    // Even ids are questions and odd ones answers, m0 to m199. The tail of x varies the answers'
    // length: message 5 gets 200, message 7 none.
    for (int at = 0; at < 200; ++at)
        messages.push_back(at % 2 ? test::message("m" + std::to_string(at), "assistant",
                                                  "Pick **Best** in `Quality`, then *download*; 2 * 3 stays. " +
                                                      std::string(size_t(at % 7) * 40, 'x'))
                                  : test::message("m" + std::to_string(at), "user", "How do I get 1080p?"));
    // The answer must be registered before the chat is started, which leads to the session being
    // fetched.
    f.facade.backend.answerData("GET", "/assistant/sessions/s-1", test::session("s-1", "active", messages));
    f.screen.startNewChat(QStringLiteral("hi"));
    AssistantChatModel* chat = nullptr;
    // The pointer is fetched again on each poll, as the chat may not exist yet; after 10 seconds
    // the wait gives up.
    if (!QTest::qWaitFor([&] { return (chat = f.screen.chat()) && chat->messages()->rowCount() == 200; }, 10000)) {
        state.SkipWithError("the chat did not load its 200 messages");
        return;
    }
    auto view = test::makeView(chatScene(), {{QStringLiteral("dark"), false}, {QStringLiteral("chat"), QVariant::fromValue(chat)}},
                               QSize(1240, 760));
    if (!view) {
        state.SkipWithError("the chat scene did not load");
        return;
    }
    QObject* host = view->rootObject();
    for (auto _ : state) {
        state.PauseTiming();
        host->setProperty("shown", false);
        // Grabbing a frame without the chat, while the clock is paused, settles the removal of the
        // old view, so the timed part starts from an empty window.
        view->grabWindow();
        state.ResumeTiming();
        host->setProperty("shown", true);
        QImage frame = view->grabWindow();
        benchmark::DoNotOptimize(frame);
    }
    // The frame shows the list, not the spinner, and its last message.
    QQuickItem* list = test::findItem(view->contentItem(), QStringLiteral("assistant-messages"));
    // The last pass leaves the chat shown, so these counters describe a real frame; a missing list
    // reports 0.
    state.counters["list_shown"] = list && list->isVisible() ? 1 : 0;
    state.counters["messages"] = list ? list->property("count").toDouble() : 0;
    state.counters["last_drawn"] = test::findItem(view->contentItem(), QStringLiteral("chat_msg_m199")) ? 1 : 0;
}
BENCHMARK(BM_ChatFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
