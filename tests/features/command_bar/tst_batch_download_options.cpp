/*
 * Covers the batch download options from the rules up to the open dialog. The summary and the
 * choice lists are computed from a preset with key texts, so those expectations do not depend on a
 * language. The dialog tests open it over an empty host scene, reach its model through the
 * dialog's model property, edit or dismiss, and then wait for the task that carries the answer. A
 * fixture beside them holds the application's own configuration, which lets the tests show that
 * the edits stay out of it.
 */
#include "command_bar_fixture.h"
#include "features/command_bar/domain/batch_download_options_rules.h"
#include "features/command_bar/presentation/batch_download_options_model.h"
#include "key_translate.h"
#include "support/test_registry.h"

// Lets the preset be a test data column. The macro has to stand at global scope, outside any
// namespace, and before the first use of the type as a column.
Q_DECLARE_METATYPE(korvel::FormatPresetExtended)

using namespace korvel;
using namespace korvel::test;
namespace OptionsRules = BatchDownloadOptionsRules;

namespace {

// A height of 0 means best available, and a playback target takes precedence over the container
// wherever the format is shown. The id matters too: the Apply test checks that it comes back
// unchanged.
FormatPresetExtended batchVideoPreset(const QString& container, int height,
                                 std::optional<PlaybackPlatformTarget> target = std::nullopt)
{
    FormatPresetExtended p;
    p.id = QStringLiteral("batch");
    p.containerFormat = container;
    p.maxResolution = height;
    p.playbackTarget = target;
    return p;
}

// The bitrate is shown as a number only with the explicit intent; with the automatic intent a
// preset may carry one that the summary leaves out.
FormatPresetExtended batchAudioPreset(AudioQualityIntent intent, std::optional<int> bitrate)
{
    FormatPresetExtended p;
    p.id = QStringLiteral("batch");
    p.audioOnly = true;
    p.containerFormat = QStringLiteral("mp3");
    p.audioQualityIntent = intent;
    p.audioBitrate = bitrate;
    return p;
}

// Values identify a choice to the model, while labels are what the user reads. The format test
// compares values and the quality test labels, so each failure prints a readable list.
QStringList batchChoiceValues(const QList<OptionsRules::Choice>& choices)
{
    QStringList out;
    for (const auto& c : choices)
        out << c.value;
    return out;
}

QStringList batchChoiceLabels(const QList<OptionsRules::Choice>& choices)
{
    QStringList out;
    for (const auto& c : choices)
        out << c.label;
    return out;
}

// Offers nothing but a themed background for the dialog to open over. Animations are off so that
// the dialog does not have to be caught in the middle of a transition.
const QByteArray kOptionsHost = R"(
import QtQuick
import Korvel.Theme
Rectangle {
    required property bool dark
    color: Theme.roles.background
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
}
)";

} // namespace

class BatchDownloadOptionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installs the texts once, ahead of the tests; the fixtures created later find them in place
    // and do not load them again.
    void initTestCase() { CommandBarFixture::installEnglish(); }

    void summary_data()
    {
        QTest::addColumn<FormatPresetExtended>("preset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mp4 1080") << batchVideoPreset(QStringLiteral("mp4"), 1080)
                                  << "navigation.video - MP4 - 1080p";
        // The container is mkv, yet the summary names iOS: once a target is set, the container is
        // not mentioned.
        QTest::newRow("target wins over container")
            << batchVideoPreset(QStringLiteral("mkv"), 720, PlaybackPlatformTarget::ios) << "navigation.video - iOS - 720p";
        // The container is written in capitals to show that auto is recognised whatever its case,
        // instead of being printed as a format name.
        QTest::newRow("auto in any case, best") << batchVideoPreset(QStringLiteral("AUTO"), 0)
                                                << "navigation.video - home.preset.formatAuto - "
                                                   "home.preset.qualityBestAvailable";
        QTest::newRow("audio explicit") << batchAudioPreset(AudioQualityIntent::explicitBitrate, 192)
                                        << "navigation.audio - MP3 - 192 kbps";
        // The preset holds 128, but the summary says automatic, because the intent decides and not
        // the stored number.
        QTest::newRow("audio automatic") << batchAudioPreset(AudioQualityIntent::boundedAutomatic, 128)
                                         << "navigation.audio - MP3 - home.advancedDefaults.automatic";
        QTest::newRow("audio best") << batchAudioPreset(AudioQualityIntent::bestAvailable, std::nullopt)
                                    << "navigation.audio - MP3 - home.preset.qualityBestAvailable";
    }
    void summary()
    {
        QFETCH(FormatPresetExtended, preset);
        QFETCH(QString, expected);
        QCOMPARE(batchDownloadOptionsSummary(preset, keyTranslate()), expected);
    }

    void formatChoices_data()
    {
        QTest::addColumn<FormatPresetExtended>("preset");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("expected");
        const QStringList platforms{"platform:windows", "platform:macos", "platform:ios", "platform:android"};
        QTest::newRow("video") << batchVideoPreset(QStringLiteral("webm"), 1080) << "webm"
                               << QStringList{"auto", "mp4", "webm", "mkv", "avi", "mov", "m4v", "flv"} + platforms;
        // The container is still mkv here, but the target makes platform:ios the current value;
        // the list itself is the same as without a target.
        QTest::newRow("ios target selected") << batchVideoPreset(QStringLiteral("mkv"), 1080, PlaybackPlatformTarget::ios)
                                             << "platform:ios"
                                             << QStringList{"auto", "mp4", "webm", "mkv", "avi", "mov", "m4v", "flv"} +
                                                    platforms;
        // A container outside the standard list is added after the platforms, so the current value
        // can still be found among the choices.
        QTest::newRow("unknown current goes last") << batchVideoPreset(QStringLiteral("ts"), 1080) << "ts"
                                                   << QStringList{"auto", "mp4", "webm", "mkv", "avi", "mov", "m4v",
                                                                  "flv"} + platforms + QStringList{"ts"};
        QTest::newRow("audio") << batchAudioPreset(AudioQualityIntent::explicitBitrate, 192) << "mp3"
                               << QStringList{"mp3", "m4a", "opus", "wav", "flac"} + platforms;
    }
    void formatChoices()
    {
        QFETCH(FormatPresetExtended, preset);
        QFETCH(QString, current);
        QFETCH(QStringList, expected);
        QCOMPARE(OptionsRules::currentFormatValue(preset), current);
        const auto choices = OptionsRules::formatChoices(preset, keyTranslate());
        QCOMPARE(batchChoiceValues(choices), expected);
        QCOMPARE(choices.at(0).label, preset.audioOnly ? QStringLiteral("MP3") : QStringLiteral("home.preset.formatAuto"));
        // The index comes from the expected values, which is sound only because the comparison
        // above has already shown both lists to be equal; a failed comparison leaves the test
        // before this line.
        QCOMPARE(choices.at(expected.indexOf(QStringLiteral("platform:macos"))).label, QStringLiteral("macOS"));
    }

    void qualityChoices_data()
    {
        QTest::addColumn<FormatPresetExtended>("preset");
        QTest::addColumn<QStringList>("expected");
        // 1080 is already a standard height, so it must appear once and not be inserted a second
        // time.
        QTest::newRow("standard height") << batchVideoPreset(QStringLiteral("mp4"), 1080)
                                         << QStringList{"4320p", "2160p", "1440p", "1080p", "720p", "480p", "360p",
                                                        "240p", "144p", "home.preset.qualityBestAvailable"};
        // A height outside the standard list is placed by size instead of at the end: 900 goes
        // after 1080p and before 720p. For video the best available choice closes the list.
        QTest::newRow("900 between 1080 and 720")
            << batchVideoPreset(QStringLiteral("mp4"), 900)
            << QStringList{"4320p", "2160p", "1440p", "1080p", "900p", "720p", "480p", "360p", "240p", "144p",
                           "home.preset.qualityBestAvailable"};
        // Bitrates are sorted in the same way, with 112 between 128 and 96, but for audio the best
        // available and automatic choices come first.
        QTest::newRow("112 kbps between 128 and 96")
            << batchAudioPreset(AudioQualityIntent::explicitBitrate, 112)
            << QStringList{"home.preset.qualityBestAvailable", "home.advancedDefaults.automatic", "320 kbps",
                           "256 kbps", "192 kbps", "160 kbps", "128 kbps", "112 kbps", "96 kbps", "64 kbps",
                           "48 kbps", "32 kbps"};
    }
    void qualityChoices()
    {
        QFETCH(FormatPresetExtended, preset);
        QFETCH(QStringList, expected);
        const auto choices = preset.audioOnly ? OptionsRules::audioQualityChoices(preset, keyTranslate())
                                              : OptionsRules::videoQualityChoices(preset, keyTranslate());
        QCOMPARE(batchChoiceLabels(choices), expected);
        // The current value has to be among the choices, or the field would have no entry to show
        // as selected.
        QVERIFY(batchChoiceValues(choices).contains(OptionsRules::currentQualityValue(preset)));
    }

    // Every field edits the dialog's copy; Apply returns it and the
    // application's configuration is never touched.
    void editsApplyToTheCopyOnly()
    {
        CommandBarFixture fx;
        // Taken before the dialog opens, to be compared as JSON once the edits have been applied.
        const FormatPresetExtended appBefore = fx.presets()->state().currentConfig;
        auto view = makeView(kOptionsHost, {{QStringLiteral("dark"), false}}, QSize(900, 700));
        QVERIFY(view);
        FormatPresetExtended start = batchVideoPreset(QStringLiteral("mp4"), 2160);
        // Switched on so that the quality change below has something to clear.
        start.autoUseMkvForHighResolution = true;
        // The task stays pending while the dialog is open, so it is kept here and awaited only
        // after the click on Apply.
        auto shown = showBatchDownloadOptions(view->rootObject(), start);
        QObject* dialog = nullptr;
        // The lookup is repeated on every poll, and the left side of && keeps a dialog not yet
        // created from being dereferenced. Waiting for opened makes sure that input reaches a
        // dialog that is ready.
        QTRY_VERIFY((dialog = findAnywhere(*view, QStringLiteral("batch-options-dialog"))) &&
                    dialog->property("opened").toBool());
        auto* model = dialog->property("model").value<BatchDownloadOptionsModel*>();
        QVERIFY(model);
        QVERIFY(findAnywhere(*view, QStringLiteral("batch-options-video-quality")));

        // Choosing a height of 720 also drops the automatic MKV option meant for high resolutions.
        model->setQuality(QStringLiteral("720"));
        QCOMPARE(model->current().maxResolution, 720);
        QVERIFY(!model->current().autoUseMkvForHighResolution);
        // A platform value sets the target and leaves the container at mp4; the plain webm value
        // further down replaces the container and clears the target again.
        model->setFormat(QStringLiteral("platform:android"));
        QCOMPARE(model->current().playbackTarget, std::optional(PlaybackPlatformTarget::android));
        QCOMPARE(model->current().containerFormat, QStringLiteral("mp4"));
        model->setFormat(QStringLiteral("webm"));
        QCOMPARE(model->current().playbackTarget, std::nullopt);
        QCOMPARE(model->current().containerFormat, QStringLiteral("webm"));
        model->setMediaType(true);
        QVERIFY(model->current().audioOnly);
        // The quality field for video gives way to the one for audio, which the scene may create a
        // little later, hence the polling.
        QTRY_VERIFY(findAnywhere(*view, QStringLiteral("batch-options-audio-quality")));
        // An audio quality value joins the intent and the bitrate with a colon, so
        // explicitBitrate:256 sets both fields. The form must then report the same value back, or
        // the field would lose its selection.
        model->setQuality(QStringLiteral("explicitBitrate:256"));
        QCOMPARE(model->current().audioBitrate, std::optional(256));
        QVERIFY(model->current().audioQualityIntent == AudioQualityIntent::explicitBitrate);
        QCOMPARE(model->form().quality.value,
                 QStringLiteral("explicitBitrate:256"));

        click(findAnywhere(*view, QStringLiteral("batch-options-apply")));
        const auto result = waitTask(std::move(shown));
        QVERIFY(result);
        QVERIFY(result->audioOnly);
        QCOMPARE(result->audioBitrate, std::optional(256));
        QCOMPARE(result->id, QStringLiteral("batch"));
        // The result carries the edits, while the configuration in memory is as before and nothing
        // was written to the store.
        QVERIFY(fx.presets()->state().currentConfig.toJson() == appBefore.toJson());
        QVERIFY(!fx.storedConfigJson().has_value());
    }

    void cancelAndDismissReturnNothing_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }
    void cancelAndDismissReturnNothing()
    {
        QFETCH(bool, byEscape);
        CommandBarFixture fx;
        auto view = makeView(kOptionsHost, {{QStringLiteral("dark"), false}}, QSize(900, 700));
        QVERIFY(view);
        auto shown = showBatchDownloadOptions(view->rootObject(), batchVideoPreset(QStringLiteral("mp4"), 1080));
        QObject* dialog = nullptr;
        QTRY_VERIFY((dialog = findAnywhere(*view, QStringLiteral("batch-options-dialog"))) &&
                    dialog->property("opened").toBool());
        // Makes a real edit first, so that an empty result shows the change was thrown away and
        // not that there was none.
        dialog->property("model").value<BatchDownloadOptionsModel*>()->setQuality(QStringLiteral("480"));
        if (byEscape)
            QTest::keyClick(view.get(), Qt::Key_Escape);
        else
            click(findAnywhere(*view, QStringLiteral("batch-options-cancel")));
        // Dismissing gives no value at all, which a caller can tell apart from Apply pressed on an
        // unchanged preset.
        QCOMPARE(waitTask(std::move(shown)), std::nullopt);
        QVERIFY(!fx.storedConfigJson().has_value());
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("audio");
        QTest::newRow("light") << false << 1.0 << false;
        QTest::newRow("dark") << true << 1.0 << false;
        QTest::newRow("light-audio") << false << 1.0 << true;
        QTest::newRow("light-scale150") << false << 1.5 << false;
        QTest::newRow("dark-scale150-audio") << true << 1.5 << true;
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(double, scale);
        QFETCH(bool, audio);
        CommandBarFixture fx;
        auto view = makeView(kOptionsHost, {{QStringLiteral("dark"), dark}}, QSize(900, 700));
        QVERIFY(view);
        // The audio preset uses 112 kbps, a bitrate outside the standard list, so the picture
        // shows a field with an inserted value; the video preset has a target that hides its mkv
        // container.
        const FormatPresetExtended start = audio ? batchAudioPreset(AudioQualityIntent::explicitBitrate, 112)
                                                 : batchVideoPreset(QStringLiteral("mkv"), 1080, PlaybackPlatformTarget::ios);
        // Opens the dialog through runDialog with a model built here, because the text scale has
        // to be passed in as a property of the dialog.
        auto shown = runDialog(view->rootObject(), QStringLiteral("BatchDownloadOptionsDialog.qml"),
                               new BatchDownloadOptionsModel(start, view.get()),
                               {{QStringLiteral("textScale"), scale}});
        QObject* dialog = nullptr;
        QTRY_VERIFY((dialog = findAnywhere(*view, QStringLiteral("batch-options-dialog"))) &&
                    dialog->property("opened").toBool());
        // The row's tag is part of the file name, so the five pictures do not overwrite one
        // another.
        QVERIFY(saveWindowShot(*view, QStringLiteral("/tmp/batch20-options-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
        // Closes the dialog so that its task can finish; without this the wait below would have
        // nothing to end it. The answer itself is of no interest here.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        waitTask(std::move(shown));
    }
};

KORVEL_TEST_CLASS(BatchDownloadOptionsTest);
#include "tst_batch_download_options.moc"
