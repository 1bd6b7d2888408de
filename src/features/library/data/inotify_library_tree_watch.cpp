/*
 * Watches a folder tree through one inotify descriptor and calls back when entries are created,
 * deleted, moved or written. The constructor adds the watches and then ties the descriptor to a
 * socket notifier; readEvents() drains the queue, extends the tree for new folders and reports
 * once per drain. m_folders maps each watch back to its path, since an event carries only the
 * watch number and the entry's name. The subscription owns it all, so dropping its last copy stops
 * the watch.
 */
#include "features/library/data/inotify_library_tree_watch.h"

#include "core/logging/app_logger.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace korvel {

namespace {

// IN_CLOSE_WRITE reports a file when its writer closes it, not at each write. The last two flags
// make the call fail for a path that has become a link or a file since it was listed.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF |
                           IN_DONT_FOLLOW | IN_ONLYDIR;
const QLatin1String kWorkPrefix(".dunvale-");

class TreeWatch final {
public:
    TreeWatch(const QString& root, std::function<void()> onChange)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_onChange(std::move(onChange))
    {
        if (m_fd < 0) {
            appLogger().warning(QStringLiteral("Library filesystem watcher unavailable: ") +
                                QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        addTree(root);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    }
    ~TreeWatch()
    {
        // The notifier goes before the descriptor is closed, or it would still be polling a number
        // the system may hand out again.
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TreeWatch(const TreeWatch&) = delete;
    TreeWatch& operator=(const TreeWatch&) = delete;

private:
    void addFolder(const QString& folder)
    {
        if (m_full)
            return;
        const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kMask);
        if (wd >= 0) {
            m_folders.insert(wd, folder);
            return;
        }
        // ENOSPC means the watch limit is reached, so m_full stops further attempts. Any other
        // error, such as a folder deleted since it was listed, skips that folder alone.
        if (errno == ENOSPC) {
            m_full = true;
            appLogger().warning(QStringLiteral("Library filesystem watcher unavailable: ") +
                                QString::fromLocal8Bit(std::strerror(errno)));
        }
    }

    void addTree(const QString& top)
    {
        addFolder(top);
        QDirIterator it(top, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && !m_full) {
            const QString folder = it.next();
            // Tested on the whole path, so folders below a working folder are skipped too.
            if (!folder.contains(QLatin1Char('/') + kWorkPrefix))
                addFolder(folder);
        }
    }

    void readEvents()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        bool changed = false;
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            // The descriptor does not block: an empty queue gives -1 and ends the loop.
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Records vary in length: len counts the name with its padding and is 0 when there
                // is no name.
                at += ssize_t(sizeof(inotify_event) + event->len);
                changed = true;
                if (event->mask & IN_IGNORED)
                    m_folders.remove(event->wd);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                // The whole new tree is scanned, because folders made inside it before its watch
                // existed raise no event. An overflow event has watch number -1, which m_folders
                // never holds, so it only sets the change flag.
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) &&
                    !name.startsWith(kWorkPrefix) && m_folders.contains(event->wd))
                    addTree(m_folders.value(event->wd) + QLatin1Char('/') + name);
            }
        }
        if (changed && m_onChange)
            m_onChange();
    }

    int m_fd;
    std::function<void()> m_onChange;
    QHash<int, QString> m_folders;
    bool m_full = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

LibraryTreeWatch::Subscription InotifyLibraryTreeWatch::watch(QString root, std::function<void()> onChange)
{
    return std::make_shared<TreeWatch>(root, std::move(onChange));
}

} // namespace korvel
