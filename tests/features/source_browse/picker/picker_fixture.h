/*
 * Sets up a SourcePickerModel whose surroundings are under the test's control. PickerFixture
 * implements four of the model's ports itself, and ports() adds the sign-in fake and
 * PickerKeyText, which renders texts as their keys so that assertions don't depend on a language.
 * A test builds a model through picker() and reads counters and lists such as submissions to see
 * what the model asked for. The accept and discard answers are read when the model asks, so they
 * can be changed while a picker is open.
 */
#pragma once

#include "browse_adapter_fake.h"
#include "features/source_browse/presentation/picker/source_picker_model.h"
#include "support/answered_site_login.h"

#include <QStringList>

namespace korvel::test {

// Keys stand for their texts: "key" alone, "key(name=value,...)" with
// arguments, "key#count" for plural keys. Dates read as ISO days.
class PickerKeyText final : public SourcePickerText {
public:
    QString tr(const QString& key, const QVariantMap& arguments) const override
    {
        if (arguments.isEmpty())
            return key;
        QStringList parts;
        // QVariantMap iterates in key order, so the text does not depend on the order of
        // insertion: failed=2 and current=1 read as key(current=1,failed=2).
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
            parts.append(it.key() + u'=' + it.value().toString());
        return key + u'(' + parts.join(u',') + u')';
    }
    QString plural(const QString& key, qint64 count, const QVariantMap&) const override
    {
        // The other arguments are dropped: a plural text shows only its count, as in key#3.
        return key + u'#' + QString::number(count);
    }
    QString date(const QDateTime& moment) const override { return moment.date().toString(Qt::ISODate); }
    QString time(const QDateTime& moment) const override { return moment.time().toString(u"HH:mm"); }
};

// A picker over the fake adapter, with every answer the test gives it
// recorded. The fixture is each of the picker's ports; the advanced and
// TikTok dialogs answer as if cancelled.
struct PickerFixture final : SourcePickerProbes, SourcePickerPresets, SourcePickerCookies, SourcePickerDialogs {
    std::shared_ptr<BrowseAdapterFake> adapter = std::make_shared<BrowseAdapterFake>();
    // Built from adapter, which must stay declared above it, since members are initialised in
    // declaration order.
    std::shared_ptr<SourceProbeCoordinatorFactory> browseFactory = fakeBrowseFactory(adapter);
    QList<SourceBrowseDownloadSubmission> submissions;
    bool accept = false;
    int factoryReads = 0;
    int factoryInvalidations = 0;
    bool discard = false;
    int discardQuestions = 0;
    QStringList chosenBrowsers;
    QStringList invalidatedLeases;
    QList<FormatPresetExtended> presets;
    std::shared_ptr<AnsweredSiteLogin> signIn = std::make_shared<AnsweredSiteLogin>();

    PickerFixture()
    {
        FormatPresetExtended best;
        best.id = QStringLiteral("best");
        best.containerFormat = QStringLiteral("auto");
        FormatPresetExtended hd;
        hd.id = QStringLiteral("hd");
        hd.maxResolution = 1080;
        // Order matters: active() returns the last entry, hd, while best sits at index 0, so a
        // test can tell a restored preset from the active one.
        presets = {best, hd};
    }

    QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> factory() override
    {
        ++factoryReads;
        // A copy: GCC 12 moves a member named in co_return.
        const std::shared_ptr<SourceProbeCoordinatorFactory> shared = browseFactory;
        co_return shared;
    }
    // Only counts: browseFactory stays the same object, so a test sees a renewed request through
    // factoryReads, not through a different factory.
    void invalidate() override { ++factoryInvalidations; }
    FormatPresetExtended active() const override { return presets.last(); }
    QList<FormatPresetExtended> available() const override { return presets; }
    QList<QPair<QString, QString>> browsers() const override
    {
        return {{QStringLiteral("firefox"), QStringLiteral("Firefox")}};
    }
    QCoro::Task<> chooseBrowser(QString browser) override
    {
        chosenBrowsers.append(browser);
        co_return;
    }
    void invalidateLease(const QString& url) override { invalidatedLeases.append(url); }
    QCoro::Task<std::optional<FormatPresetExtended>> advancedDefaults(View, FormatPresetExtended) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<TikTokDownloadOptions>> tiktokProfile(View, QString, TikTokDownloadOptions) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<bool> confirmDiscard(View) override
    {
        ++discardQuestions;
        co_return discard;
    }

    // The fixture borrowed as the picker's ports: it outlives every picker a test makes.
    template <typename Port>
    std::shared_ptr<Port> borrowed()
    {
        // The aliasing constructor with an empty owner gives a non-null pointer that owns nothing,
        // so dropping the last copy does not delete the fixture, which is owned elsewhere.
        return std::shared_ptr<Port>(std::shared_ptr<void>(), static_cast<Port*>(this));
    }

    SourcePickerModel::Ports ports()
    {
        SourcePickerModel::Ports ports;
        ports.probes = borrowed<SourcePickerProbes>();
        ports.presets = borrowed<SourcePickerPresets>();
        ports.cookies = borrowed<SourcePickerCookies>();
        ports.dialogs = borrowed<SourcePickerDialogs>();
        // Shared with the fixture, so a test can set the sign-in's answer and read what it was
        // shown while the picker holds it.
        ports.signIn = signIn;
        ports.text = std::make_shared<PickerKeyText>();
        return ports;
    }
    SourcePickerModel::Submit submit()
    {
        return [this](SourceBrowseDownloadSubmission submission) -> QCoro::Task<bool> {
            // Recorded before the answer, so a refused submission is listed too. Reading accept on
            // each call lets a test refuse the first try and take the second with the same picker.
            submissions.append(submission);
            co_return accept;
        };
    }

    DialogModelPtr<SourcePickerModel> picker(SourcePickerModel::Opening opening)
    {
        return DialogModelPtr<SourcePickerModel>(new SourcePickerModel(std::move(opening), ports(), submit()));
    }
    DialogModelPtr<SourcePickerModel> picker(const QString& input, SourcePickerSurface surface,
                                             SourcePickerMode mode = SourcePickerMode::download)
    {
        SourcePickerModel::Opening opening;
        opening.input = input;
        opening.surface = surface;
        opening.mode = mode;
        return picker(std::move(opening));
    }
};

inline QStringList pickerRowKeys(const SourcePickerModel& picker)
{
    QStringList keys;
    for (const SourcePickerRow& row : picker.rows())
        keys.append(row.key);
    return keys;
}

} // namespace korvel::test
