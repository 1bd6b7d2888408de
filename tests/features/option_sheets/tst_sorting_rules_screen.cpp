/*
 * Tests drive the sorting rules screen as a user would, with clicks, typed keys and drags aimed at
 * items found by object name, and then read the outcome from an in-memory store. Screen builds the
 * whole chain: the store feeds a real notifier, the notifier backs the screen model, and the model
 * goes into a QML scene. A change travels back the same way and ends in saveRules, so the stored
 * list is the proof that a gesture took effect. Saves are coroutines, so checks that follow a
 * gesture retry until the result arrives.
 */
#include "core/config/brand_config.h"
#include "core/theme/app_colors.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/downloads/presentation/sorting_rules_notifier.h"
#include "features/option_sheets/presentation/add_edit_sorting_rule_dialog.h"
#include "features/option_sheets/presentation/sorting_rules_screen_model.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/quick_scene.h"
#include "support/shot_rows.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The stored rule list; a refusing store fails every save.
class MemoryRules final : public SortingRuleRepository {
public:
    // Open to the tests, which compare it directly; after the setup it changes only when a save
    // goes through.
    QList<SortingRule> stored;
    // Can be switched on in mid-test, so that earlier saves succeed and the next one fails.
    // Loading ignores it.
    bool refuse = false;
    QCoro::Task<QList<SortingRule>> getAllRules() override {
        // A copy: GCC 12 moves from a member named in co_return.
        QList<SortingRule> copy = stored;
        co_return copy;
    }
    // Takes the complete new list, which replaces the old one without merging. The exception is
    // thrown inside a coroutine, so it travels in the task and reaches whoever awaits it.
    QCoro::Task<void> saveRules(QList<SortingRule> rules) override {
        if (refuse)
            throw StateError(QStringLiteral("Failed to persist sorting rules"));
        // Comes after the refusal check, so a refused save leaves the former list whole for the
        // snap-back test.
        stored = std::move(rules);
        co_return;
    }
};

// Id and name share one text, so rule "b" belongs to the card "sorting-rule-card-b". The folder
// and platform differ from an empty rule's so that the card summary has something to show.
SortingRule rule(const QString& name, qint64 order) {
    SortingRule r;
    r.id = name;
    r.name = name;
    r.order = order;
    r.destFolder = QStringLiteral("/videos/") + name;
    r.condition.platform = QStringLiteral("youtube");
    return r;
}

// Joins each name with its order number, for example "a:2". One comparison then covers both the
// place in the list and the number stored with the rule, which can differ after a delete.
QStringList names(const QList<SortingRule>& rules) {
    QStringList out;
    for (const SortingRule& r : rules)
        out << r.name + QLatin1Char(':') + QString::number(r.order);
    return out;
}

// Both required properties have to be handed over when the view is made, or the scene cannot be
// created. Mirroring is set on the root and inherited, so the Arabic run turns the screen inside
// it as well. The object name "screen" is what Screen::screen() looks for.
constexpr char kScene[] = R"(
import QtQuick
import Korvel.Theme
import Korvel.L10n
import Korvel.OptionSheets
Rectangle {
    id: host
    required property bool dark
    required property SortingRulesScreenModel rules
    color: Theme.roles.background
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
    SortingRulesScreen {
        objectName: "screen"
        anchors.fill: parent
        model: host.rules
    }
}
)";

// The order of the members matters: they are destroyed from the last to the first, so the view
// goes while the model that its scene points to is still alive.
struct Screen {
    std::shared_ptr<MemoryRules> store = std::make_shared<MemoryRules>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SortingRulesNotifier> notifier;
    std::unique_ptr<SortingRulesScreenModel> model;
    std::unique_ptr<QQuickView> view;

    // The store is filled before the notifier is built over it. The result of makeView is not
    // checked here, and item() and screen() dereference it, so the view has to exist before either
    // is called.
    explicit Screen(QList<SortingRule> rules, bool dark = false, QSize size = QSize(900, 560)) {
        store->stored = std::move(rules);
        notifier = std::make_shared<SortingRulesNotifier>(store);
        // Waits for the first load, so the model and the scene start from the given rules instead
        // of a list still on its way.
        waitTask(notifier->loaded());
        model = std::make_unique<SortingRulesScreenModel>(notifier, clock, QStringLiteral("/home/me/Videos"));
        // The scene gets a bare pointer to the model; ownership stays with this struct.
        view = makeView(kScene, {{QStringLiteral("dark"), dark},
                                 {QStringLiteral("rules"), QVariant::fromValue(model.get())}},
                        size);
    }
    // Looks the item up afresh on each call. Cards are rebuilt after some changes, so a pointer
    // kept from before may no longer be the card on screen.
    QQuickItem* item(const QString& name) const { return findItem(view->contentItem(), name); }
    QObject* screen() const { return findAnywhere(*view, QStringLiteral("screen")); }
};

// Types at the field's cursor without clearing it, so "2" typed into a field holding "b" gives
// "b2". Characters go through toLatin1, which limits the text to Latin-1. A failed QVERIFY leaves
// this helper but not its caller: the test is marked as failed and still runs on.
void typeIn(QQuickView& view, QQuickItem* field, const QString& text) {
    QVERIFY(field);
    field->forceActiveFocus();
    for (const QChar c : text)
        QTest::keyClick(&view, c.toLatin1());
}

} // namespace

// The sorting rules screen and its rule dialog on screen, over a real
// notifier and a store that can refuse.
class SortingRulesScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EnglishTranslations> m_english;

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    // With no rules only the empty state shows; the add dialog checks the
    // form on submit, previews the template and adds the rule last.
    void addingFromTheEmptyState() {
        Screen s({});
        QVERIFY(s.view);
        QVERIFY(waitForItem(*s.view, QStringLiteral("sorting-rules-empty")));
        QVERIFY(!s.item(QStringLiteral("sorting-rules-hint"))->isVisible());
        QVERIFY(saveWindowShot(*s.view, QStringLiteral("/tmp/shots/option_sheets/sorting_rules_empty.png")));

        click(s.item(QStringLiteral("sorting-rules-empty-add")));
        QObject* dialog = openedDialog(*s.view, QStringLiteral("sorting-rule-dialog"));
        QVERIFY(dialog);
        auto* form = dialog->property("model").value<AddEditSortingRuleDialogModel*>();
        QVERIFY(form);
        // Submits the untouched form first, so that name and template report their errors
        // together.
        click(s.item(QStringLiteral("sorting-rule-submit")));
        QCOMPARE(form->nameError(), QStringLiteral("sortingRules.nameRequired"));
        QCOMPARE(form->templateError(), QStringLiteral("sortingRules.actionRequired"));
        // The form model holds translation keys while the field shows the translated sentence, so
        // both ends are checked.
        QCOMPARE(s.item(QStringLiteral("sorting-rule-name"))->property("errorText").toString(),
                 QStringLiteral("Enter a name for the rule."));
        QVERIFY(!s.item(QStringLiteral("sorting-rule-preview"))->isVisible());

        typeIn(*s.view, s.item(QStringLiteral("sorting-rule-name")), QStringLiteral("Shorts"));
        // Typed with a leading dot on purpose: the preview must not double it, and the stored
        // extension further down is plain "mp4".
        typeIn(*s.view, s.item(QStringLiteral("sorting-rule-extension")), QStringLiteral(".mp4"));
        typeIn(*s.view, s.item(QStringLiteral("sorting-rule-template")), QStringLiteral("{title} - {uploader}"));
        QTRY_COMPARE(s.item(QStringLiteral("sorting-rule-preview"))->property("text").toString(),
                     QStringLiteral("preview: Sample Video - Channel Name.mp4"));
        QVERIFY(saveWindowShot(*s.view, QStringLiteral("/tmp/shots/option_sheets/sorting_rule_dialog.png")));
        // A relative folder is refused on submit and the dialog stays open with its input, so the
        // same form can be corrected below.
        typeIn(*s.view, s.item(QStringLiteral("sorting-rule-folder")), QStringLiteral("shorts"));
        click(s.item(QStringLiteral("sorting-rule-submit")));
        QCOMPARE(form->folderError(), QStringLiteral("sortingRules.folderNotAbsolute"));
        QVERIFY(dialog->property("opened").toBool());
        // Six presses for the six letters of "shorts". The keys go to the window, so they count on
        // the folder field having the focus after the click on submit.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(s.view.get(), Qt::Key_Backspace);
        typeIn(*s.view, s.item(QStringLiteral("sorting-rule-folder")), QStringLiteral("/v/shorts"));
        click(s.item(QStringLiteral("sorting-rule-submit")));

        // The save ends some time after the click; once the list has one entry, the rest can be
        // compared at once.
        QTRY_COMPARE(s.store->stored.size(), 1);
        const SortingRule added = s.store->stored.first();
        // The id of a new rule is the clock's time in milliseconds. The manual clock stands still
        // here, so the exact value can be compared.
        QCOMPARE(added.id, QString::number(toMillisecondsSinceEpoch(s.clock->now())));
        QCOMPARE(added.name, QStringLiteral("Shorts"));
        QCOMPARE(added.condition.fileExtension, QStringLiteral("mp4"));
        QCOMPARE(added.destFolder, QStringLiteral("/v/shorts"));
        QCOMPARE(added.order, 0);
        QVERIFY(added.isEnabled);
        QTRY_VERIFY(s.item(QStringLiteral("sorting-rules-hint"))->isVisible());
    }

    // Editing keeps the rule's id, order and switch; cancelling saves nothing.
    // At the size the main window opens with, the preview line shows under
    // the template as it is typed, not below the dialog's fold.
    void thePreviewShowsAtTheWindowsOpeningSize() {
        Screen s({}, false, QSize(1152, 720));
        click(s.item(QStringLiteral("sorting-rules-empty-add")));
        QVERIFY(openedDialog(*s.view, QStringLiteral("sorting-rule-dialog")));
        typeIn(*s.view, s.item(QStringLiteral("sorting-rule-template")), QStringLiteral("{title}"));
        // A visible item may still be scrolled out of sight, so isVisible() alone proves too
        // little. The loop climbs to the nearest ancestor that clips, and the preview's rectangle
        // must lie wholly within that one, both taken in scene coordinates.
        QQuickItem* preview = s.item(QStringLiteral("sorting-rule-preview"));
        QTRY_VERIFY(preview->isVisible());
        QQuickItem* clipper = preview->parentItem();
        while (clipper && !clipper->clip())
            clipper = clipper->parentItem();
        QVERIFY(clipper);
        const QRectF shown = clipper->mapRectToScene(QRectF(0, 0, clipper->width(), clipper->height()));
        QTRY_VERIFY2(shown.contains(preview->mapRectToScene(QRectF(0, 0, preview->width(), preview->height()))),
                     "the preview is below the dialog's fold");
    }
    // Rule "b" starts switched off because off differs from what a newly added rule gets; an edit
    // that rebuilt the rule from defaults would show up here.
    void editingAndCancelling() {
        SortingRule off = rule(QStringLiteral("b"), 1);
        off.isEnabled = false;
        Screen s({rule(QStringLiteral("a"), 0), off});
        QVERIFY(s.view);
        QVERIFY(waitForItem(*s.view, QStringLiteral("sorting-rule-card-b")));
        // Opens the dialog through the model by row number, with the screen object as its host, so
        // no button has to be found first.
        s.model->edit(1, s.screen());
        QVERIFY(openedDialog(*s.view, QStringLiteral("sorting-rule-dialog")));
        QCOMPARE(s.item(QStringLiteral("sorting-rule-folder"))->property("text").toString(), QStringLiteral("/videos/b"));
        typeIn(*s.view, s.item(QStringLiteral("sorting-rule-name")), QStringLiteral("2"));
        click(s.item(QStringLiteral("sorting-rule-submit")));
        QTRY_COMPARE(s.store->stored.at(1).name, QStringLiteral("b2"));
        QCOMPARE(s.store->stored.at(1).id, QStringLiteral("b"));
        QCOMPARE(s.store->stored.at(1).order, 1);
        QVERIFY(!s.store->stored.at(1).isEnabled);

        s.model->edit(0, s.screen());
        QVERIFY(openedDialog(*s.view, QStringLiteral("sorting-rule-dialog")));
        typeIn(*s.view, s.item(QStringLiteral("sorting-rule-name")), QStringLiteral("x"));
        QTest::keyClick(s.view.get(), Qt::Key_Escape);
        // Waits until the dialog object is gone, so that the store is read after the cancel has
        // run its course.
        QTRY_VERIFY(!findAnywhere(*s.view, QStringLiteral("sorting-rule-dialog")));
        QCOMPARE(s.store->stored.at(0).name, QStringLiteral("a"));
    }

    // Dragging the first of three rules by its handle to the end stores it
    // last, renumbered; a drag the store refuses snaps back with a message.
    void dragReordersAndAFailedSaveSnapsBack() {
        Screen s({rule(QStringLiteral("a"), 0), rule(QStringLiteral("b"), 1), rule(QStringLiteral("c"), 2)});
        QVERIFY(s.view);
        QQuickItem* first = waitForItem(*s.view, QStringLiteral("sorting-rule-card-a"));
        QVERIFY(first);
        QVERIFY(saveWindowShot(*s.view, QStringLiteral("/tmp/shots/option_sheets/sorting_rules_light.png")));
        // Searches inside the given card, since the handle's object name is the same on each card.
        // Returns the handle's centre in window coordinates, as the mouse events need it.
        const auto handleOf = [&](QQuickItem* card) {
            QQuickItem* handle = findItem(card, QStringLiteral("sorting-rule-handle"));
            return handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        };
        // Moves in twenty small steps with a pause before each, so that the drag is recognised and
        // the list can follow it. The last step lands exactly on the release point: with dy 170
        // the steps go 8, 17, 25 and so on up to 170.
        const auto drag = [&](QPoint from, int dy) {
            QTest::mouseMove(s.view.get(), from);
            QTest::mousePress(s.view.get(), Qt::LeftButton, {}, from);
            for (int step = 1; step <= 20; ++step)
                QTest::mouseMove(s.view.get(), from + QPoint(0, dy * step / 20), 10);
            QTest::mouseRelease(s.view.get(), Qt::LeftButton, {}, from + QPoint(0, dy));
        };
        // The distance from one card to the next: the card's height plus a gap of 8. Two and a
        // half of these carry the first card beyond the middle of the third place; with a height
        // of 60 that is 170 pixels.
        const int pitch = int(first->height()) + 8;
        drag(handleOf(first), pitch * 2 + pitch / 2);
        QTRY_COMPARE(names(s.store->stored), (QStringList{"b:0", "c:1", "a:2"}));
        QTRY_COMPARE(s.model->data(s.model->index(2), SortingRulesScreenModel::NameRole).toString(), QStringLiteral("a"));

        s.store->refuse = true;
        // The spy has to exist before the drag, or the signal of the failed save would be missed.
        QSignalSpy failed(s.model.get(), &SortingRulesScreenModel::saveFailed);
        // Looks up "b" now, because the first drag has made it the top card. Moving it to the end
        // would give c, a, b if the store accepted it.
        drag(handleOf(s.item(QStringLiteral("sorting-rule-card-b"))), pitch * 2 + pitch / 2);
        QTRY_COMPARE(failed.size(), 1);
        // The notifier must still hold the order of the last good save, not the one that was
        // tried.
        QCOMPARE(names(s.notifier->state()), (QStringList{"b:0", "c:1", "a:2"}));
        // The cards are made anew from the stored order.
        QTRY_VERIFY(s.item(QStringLiteral("sorting-rule-card-b"))->mapToScene({}).y()
                    < s.item(QStringLiteral("sorting-rule-card-a"))->mapToScene({}).y());
    }

    // Deleting asks first and leaves the other orders as they were; the
    // switch flips the stored flag.
    void deleteAfterTheQuestionAndToggle() {
        Screen s({rule(QStringLiteral("a"), 0), rule(QStringLiteral("b"), 1), rule(QStringLiteral("c"), 2)}, true);
        QVERIFY(s.view);
        QQuickItem* card = waitForItem(*s.view, QStringLiteral("sorting-rule-card-b"));
        QVERIFY(card);
        QVERIFY(saveWindowShot(*s.view, QStringLiteral("/tmp/shots/option_sheets/sorting_rules_dark.png")));
        // The delete icon alone wears the danger colour.
        const QColor danger = AppColors::rolesFor(BrandConfig::current().brand(), true).danger;
        QCOMPARE(findItem(card, QStringLiteral("sorting-rule-delete"))->property("iconColor").value<QColor>(), danger);
        QVERIFY(findItem(card, QStringLiteral("sorting-rule-edit"))->property("iconColor").value<QColor>() != danger);
        click(findItem(card, QStringLiteral("sorting-rule-delete")));
        QObject* question = openedDialog(*s.view, QStringLiteral("sorting-rule-delete-question"));
        QVERIFY(question);
        QCOMPARE(question->property("message").toString(), QStringLiteral("Delete the rule “b”?"));
        click(s.item(QStringLiteral("confirm-dialog-confirm")));
        // Removing the middle rule leaves a gap, 0 and 2. Numbers are not closed up on a delete,
        // unlike after a drag.
        QTRY_COMPARE(names(s.store->stored), (QStringList{"a:0", "c:2"}));

        // Emits the switch's signal directly, with the new value as its argument. Rule "c" has
        // moved up to index 1 since "b" was deleted, hence the index in the next check.
        QMetaObject::invokeMethod(findItem(s.item(QStringLiteral("sorting-rule-card-c")),
                                           QStringLiteral("sorting-rule-switch")), "toggled", Q_ARG(bool, false));
        QTRY_VERIFY(!s.store->stored.at(1).isEnabled);
        QCOMPARE(s.item(QStringLiteral("sorting-rule-card-a"))->property("visible").toBool(), true);
        QCOMPARE(findItem(s.item(QStringLiteral("sorting-rule-card-a")), QStringLiteral("sorting-rule-summary"))
                     ->property("text").toString(),
                 QStringLiteral("youtube  •  📁 /videos/a"));
    }

    void screenshots_data() { addShotLanguageRows(); }
    // The screen and the rule dialog for a look, in English and mirrored in
    // Arabic; run again with QT_SCALE_FACTOR=1.5 for the scaled set.
    void screenshots() {
        QFETCH(QString, language);
        // Drops the old translations before making the new ones. Assignment alone would build the
        // new object first and destroy the old one after it. The language has to be in place
        // before the scene is built.
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>(language);
        Screen s({rule(QStringLiteral("a"), 0), rule(QStringLiteral("b"), 1)});
        QVERIFY(s.view);
        QQuickItem* card = waitForItem(*s.view, QStringLiteral("sorting-rule-card-a"));
        QVERIFY(card);
        const QString suffix = shotSuffix(*s.view);
        QVERIFY(waitForStillWindow(s.view.get()));
        QVERIFY(saveWindowShot(*s.view, QStringLiteral("/tmp/shots/option_sheets/sorting_rules_") + suffix +
                                            QStringLiteral(".png")));
        click(findItem(card, QStringLiteral("sorting-rule-edit")));
        QVERIFY(openedDialog(*s.view, QStringLiteral("sorting-rule-dialog")));
        QVERIFY(waitForStillWindow(s.view.get()));
        QVERIFY(saveWindowShot(*s.view, QStringLiteral("/tmp/shots/option_sheets/sorting_rule_dialog_") + suffix +
                                            QStringLiteral(".png")));
        // Puts plain English back for whichever test runs next, since the member is shared by the
        // whole class.
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>();
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in this source file
// and not in a header.
KORVEL_TEST_CLASS(SortingRulesScreenTest);
#include "tst_sorting_rules_screen.moc"
