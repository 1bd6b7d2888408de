#include "core/platform/path_service.h"
#include "features/settings/domain/settings_state.h"
#include "features/settings/domain/download_base_folder.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The system's download folder at a fixed path.
class DownloadsAt final : public PathService {
public:
    QString applicationSupportDirectory() const override { return u"/srv/support"_s; }
    QString applicationCacheDirectory() const override { return u"/srv/cache"_s; }
    std::optional<QString> downloadsDirectory() const override { return u"/srv/Downloads"_s; }
};

} // namespace

// The setting's folder once it holds one; before first launch resolves it
// (blank, or the placeholder the setting starts from), the system's.
class DownloadBaseFolderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theSettingElseTheSystemFolder_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("folder");
        QTest::newRow("a chosen folder") << "/media/films" << "/media/films";
        QTest::newRow("blank") << "" << "/srv/Downloads";
        QTest::newRow("spaces") << "   " << "/srv/Downloads";
        QTest::newRow("not resolved yet") << unresolvedDownloadPath << "/srv/Downloads";
    }
    void theSettingElseTheSystemFolder() {
        QFETCH(QString, setting);
        QFETCH(QString, folder);
        SettingsState settings;
        settings.downloadPath = setting;
        QCOMPARE(downloadBaseFolder(settings, DownloadsAt()), folder);
    }
};

KORVEL_TEST_CLASS(DownloadBaseFolderTest);
#include "tst_download_base_folder.moc"
