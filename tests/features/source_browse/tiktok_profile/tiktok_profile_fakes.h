#pragma once

#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_model.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace korvel::test {

// Every port of the TikTok profile dialog in one object that records what it
// was asked, in order. Without a post it fails to load one; without a
// destination the library has none yet; texts read as their keys and counts
// as their numbers unless the test translates them.
class RecordingTikTokPorts final : public TikTokPostPreview,
                                   public TikTokProfileFolders,
                                   public TikTokProfileStore,
                                   public TikTokLibraryDestination,
                                   public TikTokProfileMessages {
public:
    QStringList log;
    QStringList toasts;
    std::optional<TikTokDownloadOptions> stored;
    std::function<QCoro::Task<TikTokPostCatalog>(QString url)> post;
    // What storing the profile waits for first.
    std::function<QCoro::Task<>()> saving;
    std::function<QCoro::Task<std::optional<QString>>()> destination;
    std::function<QString(const QString& key)> translate;
    std::function<QString(const QString& key, qint64 count)> translateCount;

    QCoro::Task<TikTokPostCatalog> load(QString url) override {
        if (!post)
            throw std::runtime_error("no post");
        return post(std::move(url));
    }
    QString downloadFolder() const override { return QStringLiteral("/home/me/Downloads"); }
    QCoro::Task<std::optional<QString>> pickFolder(QString start) override {
        log << QStringLiteral("pick ") + start;
        co_return QStringLiteral(" /media/clips ");
    }
    QCoro::Task<> apply(TikTokDownloadOptions options) override {
        log << QStringLiteral("save");
        if (saving)
            co_await saving();
        stored = options;
    }
    QCoro::Task<std::optional<QString>> current() override {
        if (destination)
            return destination();
        return none();
    }
    QCoro::Task<> commit(QString folder) override {
        log << QStringLiteral("commit ") + folder;
        co_return;
    }
    QString collectionLabel() const override { return QStringLiteral("collection"); }
    QString text(const QString& key) const override { return translate ? translate(key) : key; }
    QString plural(const QString& key, qint64 count) const override {
        return translateCount ? translateCount(key, count) : QString::number(count);
    }
    void showError(const QString& key) override { toasts << key; }

    // The dialog's ports, all of them this object.
    static TikTokProfileDialogPorts of(const std::shared_ptr<RecordingTikTokPorts>& fake) {
        return {.preview = std::shared_ptr<TikTokPostPreview>(fake, fake.get()),
                .folders = std::shared_ptr<TikTokProfileFolders>(fake, fake.get()),
                .profile = std::shared_ptr<TikTokProfileStore>(fake, fake.get()),
                .library = std::shared_ptr<TikTokLibraryDestination>(fake, fake.get()),
                .messages = std::shared_ptr<TikTokProfileMessages>(fake, fake.get())};
    }

private:
    static QCoro::Task<std::optional<QString>> none() { co_return std::nullopt; }
};

} // namespace korvel::test
