#include "features/support/presentation/messages_panel_model.h"

#include "core/utils/format/formatters.h"
#include "features/support/domain/messages_panel.h"
#include "features/support/domain/messages_reading.h"
#include "features/support/domain/support_local_store.h"

#include <stdexcept>

namespace korvel {

namespace {

QString lineTime(Instant at)
{
    static const Formatters formatters(QLocale(), {}, nullptr);
    const QDateTime local = toLocalDateTime(at);
    return formatters.formatDate(local) + QLatin1Char(' ') + formatters.formatTime(local);
}

} // namespace

MessagesTimelineModel::MessagesTimelineModel(std::shared_ptr<SupportLocalStore> local, LocalLineText lineText,
                                             QObject* parent)
    : QAbstractListModel(parent)
    , m_local(std::move(local))
    , m_lineText(std::move(lineText))
{
    connect(m_local.get(), &StateNotifierBase::stateChanged, this, &MessagesTimelineModel::rebuild);
    rebuild();
}

void MessagesTimelineModel::rebuild()
{
    QList<Row> rows;
    for (const LocalLine& line : m_local->state().lines) {
        if (const std::optional<QString> text = m_lineText(line))
            rows.append({*text, lineTime(line.at)});
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int MessagesTimelineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MessagesTimelineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case TextRole:
        return row.text;
    case TimeRole:
        return row.time;
    default:
        return {};
    }
}

QHash<int, QByteArray> MessagesTimelineModel::roleNames() const
{
    return {{TextRole, "text"}, {TimeRole, "time"}};
}

MessagesPanelModel::MessagesPanelModel(std::shared_ptr<MessagesPanel> panel,
                                       std::shared_ptr<SupportLocalStore> local, LocalLineText lineText,
                                       std::shared_ptr<MessagesReading> reading, MessagesComposerModel* composer,
                                       QObject* parent)
    : QObject(parent)
    , m_panel(std::move(panel))
    , m_lines(std::move(local), std::move(lineText))
    , m_reading(std::move(reading))
    , m_composer(composer)
    , m_wasOpen(m_panel->state().open)
{
    if (!m_reading)
        throw std::invalid_argument("the messages panel needs its reading");
    connect(m_panel.get(), &StateNotifierBase::stateChanged, this, [this] {
        const bool open = m_panel->state().open;
        if (open == m_wasOpen)
            return;
        m_wasOpen = open;
        if (open) {
            m_reading->markRead();
            m_reading->refresh();
        }
        Q_EMIT openChanged();
    });
    connect(m_reading.get(), &StateNotifierBase::stateChanged, this, &MessagesPanelModel::readingChanged);
    // What arrives while the panel shows it is read.
    connect(m_reading.get(), &MessagesReading::conversationChanged, this, [this] {
        if (isOpen())
            m_reading->markRead();
    });
}

bool MessagesPanelModel::enabled() const
{
    return m_reading->enabled();
}

int MessagesPanelModel::unread() const
{
    return m_reading->unread();
}

QString MessagesPanelModel::unreadBadge() const
{
    const int count = unread();
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

bool MessagesPanelModel::isOpen() const
{
    return m_panel->state().open;
}

void MessagesPanelModel::toggle()
{
    if (isOpen())
        m_panel->close();
    else
        m_panel->open();
}

void MessagesPanelModel::close()
{
    m_panel->close();
}

} // namespace korvel
