#pragma once

#include "browse_adapter_fake.h"
#include "features/source_browse/presentation/picker/source_picker_model.h"
#include "support/answered_site_login.h"

#include <QStringList>

namespace korvel::test {

// Keys stand for their texts: "key" alone, "key(name=value,...)" with
// arguments, "key#count" for plural keys. Dates read as ISO days.
inline SourcePickerText pickerKeyText()
{
    SourcePickerText text;
    text.tr = [](const QString& key, const QVariantMap& arguments) {
        if (arguments.isEmpty())
            return key;
        QStringList parts;
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
            parts.append(it.key() + u'=' + it.value().toString());
        return key + u'(' + parts.join(u',') + u')';
    };
    text.plural = [](const QString& key, qint64 count, const QVariantMap&) {
        return key + u'#' + QString::number(count);
    };
    text.date = [](const QDateTime& moment) { return moment.date().toString(Qt::ISODate); };
    text.time = [](const QDateTime& moment) { return moment.time().toString(u"HH:mm"); };
    return text;
}

// A picker over the fake adapter, with every answer the test gives it recorded.
struct PickerFixture {
    std::shared_ptr<BrowseAdapterFake> adapter = std::make_shared<BrowseAdapterFake>();
    std::shared_ptr<SourceProbeCoordinatorFactory> factory = fakeBrowseFactory(adapter);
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
        presets = {best, hd};
    }

    SourcePickerModel::Deps deps()
    {
        SourcePickerModel::Deps deps;
        deps.factory = [this]() -> QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> {
            ++factoryReads;
            // A copy: GCC 12 moves a member named in co_return.
            const std::shared_ptr<SourceProbeCoordinatorFactory> shared = factory;
            co_return shared;
        };
        deps.invalidateFactory = [this] { ++factoryInvalidations; };
        deps.onSubmit = [this](SourceBrowseDownloadSubmission submission) -> QCoro::Task<bool> {
            submissions.append(submission);
            co_return accept;
        };
        deps.activePreset = presets.last();
        deps.presets = [this] { return presets; };
        deps.cookieBrowsers = [] {
            return QList<QPair<QString, QString>>{{QStringLiteral("firefox"), QStringLiteral("Firefox")}};
        };
        deps.chooseCookieBrowser = [this](QString browser) -> QCoro::Task<> {
            chosenBrowsers.append(browser);
            co_return;
        };
        deps.signIn = signIn;
        deps.invalidateCookieLease = [this](QString url) { invalidatedLeases.append(url); };
        deps.confirmDiscard = [this](SourcePickerModel::View) -> QCoro::Task<bool> {
            ++discardQuestions;
            co_return discard;
        };
        deps.text = pickerKeyText();
        return deps;
    }

    DialogModelPtr<SourcePickerModel> picker(SourcePickerModel::Opening opening)
    {
        return DialogModelPtr<SourcePickerModel>(new SourcePickerModel(std::move(opening), deps()));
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
