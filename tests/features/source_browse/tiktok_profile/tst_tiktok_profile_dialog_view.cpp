/*
 * Opens the TikTok profile dialog in a QQuickView over a TikTokProfileDialogModel whose ports
 * answer from fixed data. Each test builds a host window, opens the dialog over it and waits until
 * the model reports the post as resolved. It then looks up controls by object name, reads their
 * properties and saves a screenshot. Presses go in through the QML and are checked on the model,
 * then again on the control or dialog that should follow it. The installed translations are shared
 * by the whole class, so a test that swaps them has to put English back.
 */
#include "core/l10n/app_localizations.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_model.h"
#include "support/english_translations.h"
#include "tiktok_profile_fakes.h"
#include "support/quick_scene.h"
#include "support/test_registry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Holds eight variants: the original audio, then photos with indexes 1 to 7. bothFormsShow expects
// "7 files from your selection", so changing the loop bound means changing that text as well.
TikTokPostCatalog sevenPhotoCatalog()
{
    TikTokPostCatalog catalog;
    TikTokMediaVariant audio;
    audio.identity.selector = TikTokMediaSelector::originalAudio;
    catalog.variants.append(audio);
    for (int i = 1; i <= 7; ++i) {
        TikTokMediaVariant photo;
        photo.identity.selector = TikTokMediaSelector::photo;
        photo.identity.photoIndex = i;
        catalog.variants.append(photo);
    }
    return catalog;
}

} // namespace

// The dialog's QML over its model in a real window, offscreen: both forms
// wide and narrow, light and dark, saved as screenshots; presses reach the model.
class TikTokProfileDialogViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EnglishTranslations> m_english;

    // The dialog in English over recording ports that preview seven photos.
    static TikTokProfileDialogPorts ports()
    {
        // The lambdas below capture nothing, which matters most for the coroutine: a lambda
        // coroutine reaches its captures through the lambda object, which must then outlive every
        // suspension.
        auto fake = std::make_shared<RecordingTikTokPorts>();
        fake->post = [](QString) -> QCoro::Task<TikTokPostCatalog> { co_return sevenPhotoCatalog(); };
        // Model texts go through the installed translations, so the same ports serve both the
        // English and the Arabic test.
        fake->translate = [](const QString& key) { return AppLocalizations::tr(key); };
        // The count is used twice: as a number to pick the plural form, and as text for the count
        // argument of the sentence.
        fake->translateCount = [](const QString& key, qint64 count) {
            return AppLocalizations::trPlural(key, count, {{u"count"_s, QString::number(count)}});
        };
        return RecordingTikTokPorts::of(fake);
    }
    static QObject* show(QQuickView& view, TikTokProfileDialogModel& model)
    {
        return openDialogOver(view, QUrl(u"qrc:/qt/qml/Korvel/TikTokProfile/TikTokProfileDialog.qml"_s), &model);
    }

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    void bothFormsShow_data()
    {
        QTest::addColumn<bool>("profile");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        // The tags name a width 50 below the window's: 980 goes with 1030 and 700 with 750. The
        // tag also becomes the screenshot's file name, so it must stay unique. The four rows show
        // each form once at each width and once in each theme.
        QTest::newRow("profile-980-light") << true << 1030 << false;
        QTest::newRow("profile-700-dark") << true << 750 << true;
        QTest::newRow("post-980-dark") << false << 1030 << true;
        QTest::newRow("post-700-light") << false << 750 << false;
    }
    void bothFormsShow()
    {
        QFETCH(bool, profile);
        QFETCH(int, width);
        QFETCH(bool, dark);
        auto view = makeView(kThemedHostScene, {{u"dark"_s, dark}}, QSize(width, 780));
        QVERIFY(view);
        TikTokProfileDialogState::Form form;
        form.persistAsProfile = profile;
        TikTokProfileDialogModel model({}, form, u"https://www.tiktok.com/@owl/photo/1"_s, ports());
        // Declared after the view and the model, so it is destroyed before them and no QML binding
        // outlives the model it reads.
        const std::unique_ptr<QObject> dialog(show(*view, model));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_COMPARE(model.view().post, u"resolved"_s);
        QQuickView* window = view.get();
        auto* count = findAnywhere(*window, u"tiktok-profile-file-count"_s);
        QVERIFY(count);
        QTRY_COMPARE(count->property("text").toString(), u"7 files from your selection"_s);
        QCOMPARE(findAnywhere(*window, u"tiktok-profile-save-to"_s)->property("text").toString(), u"Downloads"_s);
        QVERIFY(saveWindowShot(*view, u"/tmp/tiktok-profile/%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag()))));

        // Unchecking the only output is refused: the box stays on.
        const auto toggle = [window](const QString& key) {
            QObject* box = findAnywhere(*window, key);
            QVERIFY(box);
            // In Qt Quick Controls, toggle() changes the state without emitting toggled, which is
            // kept for user input. Invoking the signal as well runs the handler that passes the
            // change to the model.
            QVERIFY(QMetaObject::invokeMethod(box, "toggle"));
            QVERIFY(QMetaObject::invokeMethod(box, "toggled"));
        };
        // HD video has to go first: with it off, photos is the last output left, and the next
        // toggle is the one refused.
        toggle(u"tiktok-profile-hd-video"_s);
        QTRY_VERIFY(!model.state().draft().hdVideo);
        toggle(u"tiktok-profile-photos"_s);
        // toggle() has already flipped the box by itself, so this waits for it to return to the
        // model's value. The draft is checked too, because box and model could disagree.
        QTRY_VERIFY(findAnywhere(*window, u"tiktok-profile-photos"_s)->property("checked").toBool());
        QVERIFY(model.state().draft().photos);

        click(findAnywhere(*window, u"tiktok-profile-primary-action"_s));
        QTRY_VERIFY(model.isFinished());
        QVERIFY(model.result());
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // Right to left, in Arabic, for a look by eye.
    void arabicShows()
    {
        // Releases the English translations before the Arabic ones are built. The last line of the
        // test installs English again for whatever runs next.
        m_english.reset();
        const EnglishTranslations arabic(u"ar"_s);
        // childrenInherit passes the mirroring on to the items below the root; without it only the
        // root itself would be mirrored.
        auto view = makeView("import QtQuick\nimport Korvel.Theme\nRectangle { color: Theme.roles.background;"
                             " LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true }",
                             {}, QSize(1030, 780));
        QVERIFY(view);
        TikTokProfileDialogModel model({}, {}, u"https://www.tiktok.com/@owl/photo/1"_s, ports());
        const std::unique_ptr<QObject> dialog(show(*view, model));
        QVERIFY(dialog);
        QTRY_COMPARE(model.view().post, u"resolved"_s);
        // Shows only that the title is not the English one; the layout is left to the screenshot.
        QVERIFY(model.view().title != u"Advanced"_s);
        QVERIFY(saveWindowShot(*view, u"/tmp/tiktok-profile/profile-980-arabic.png"_s));
        m_english = std::make_unique<EnglishTranslations>();
    }
};

KORVEL_TEST_CLASS(TikTokProfileDialogViewTest);
#include "tst_tiktok_profile_dialog_view.moc"
