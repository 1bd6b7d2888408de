/*
 * Reads libraryRootProvider from a container whose download setting and path service are replaced
 * by test values, and checks which folder it yields. The rows name the expected folder relative to
 * a temp folder, which is joined on when the test runs.
 */
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/library/wiring/library_providers.h"
#include "features/settings/domain/settings_state.h"
#include "features/settings/presentation/settings_providers.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The system's download folder in a temp folder.
class DownloadsIn final : public PathService {
public:
    explicit DownloadsIn(QString base)
        : m_base(std::move(base)) {}
    QString applicationSupportDirectory() const override { return ensureDirectory(m_base + u"/support"_s); }
    QString applicationCacheDirectory() const override { return ensureDirectory(m_base + u"/cache"_s); }
    // Only the path is given; unlike the two folders above, this one is not created here.
    std::optional<QString> downloadsDirectory() const override { return m_base + u"/Downloads"_s; }

private:
    QString m_base;
};

} // namespace

class LibraryRootProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theRootIsWhereAStartSaves_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("root");
        // The second value is the folder expected under the temp folder, here Downloads because
        // the setting names none.
        QTest::newRow("blank") << "" << "Downloads";
        QTest::newRow("spaces") << "   " << "Downloads";
        QTest::newRow("not resolved yet") << unresolvedDownloadPath << "Downloads";
        QTest::newRow("a chosen folder") << "Films" << "Films";
    }

    // The download folder setting once it names a folder, read as it is;
    // before that the system's download folder, never the setting's text.
    void theRootIsWhereAStartSaves() {
        QFETCH(QString, setting);
        QFETCH(QString, root);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath(u"Films"_s)));
        // Only the chosen folder becomes a full path; the other settings reach the provider
        // unchanged, so three spaces arrive as three spaces and must still give Downloads.
        const bool chosen = setting == u"Films"_s;
        ProviderContainer container({
            downloadPathProvider.overrideWithValue(chosen ? dir.filePath(setting) : setting),
            pathServiceProvider.overrideWithShared(std::make_shared<DownloadsIn>(dir.path())),
        });
        // The comparison is of path text, so the Downloads rows pass without that folder being on
        // the disk.
        QCOMPARE(container.read(libraryRootProvider), dir.filePath(root));
    }
};

KORVEL_TEST_CLASS(LibraryRootProviderTest);
#include "tst_library_root_provider.moc"
