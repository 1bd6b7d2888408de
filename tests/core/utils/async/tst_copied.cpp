#include "core/utils/async/copied.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QStringList>
#include <QTest>
#include <optional>

using namespace korvel;
using korvel::test::waitTask;

namespace {

// A cache that answers every reader from the value it keeps, the way the
// services keep a last result between calls.
class AnswerCache final {
public:
    explicit AnswerCache(QStringList kept)
        : m_kept(std::move(kept)) {}

    QCoro::Task<QStringList> answer() { co_return copied(m_kept); }
    // The task's value type differs from the member's, which takes the
    // promise's converting path instead.
    QCoro::Task<std::optional<QStringList>> answerIfAny() { co_return copied(m_kept); }
    QCoro::Task<QString> first() {
        auto it = m_kept.begin();
        co_return copied(*it);
    }

    const QStringList& kept() const { return m_kept; }

private:
    QStringList m_kept;
};

} // namespace

class CopiedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each reader gets the whole value, and the cache still holds it after.
    void aCacheAnswersEveryReader() {
        const QStringList value{QStringLiteral("https://a.example/1"), QStringLiteral("https://a.example/2")};
        AnswerCache cache(value);

        QCOMPARE(waitTask(cache.answer()), value);
        QCOMPARE(waitTask(cache.answer()), value);
        QCOMPARE(waitTask(cache.answerIfAny()), std::optional<QStringList>(value));
        QCOMPARE(waitTask(cache.answerIfAny()), std::optional<QStringList>(value));
        QCOMPARE(waitTask(cache.first()), value.first());
        QCOMPARE(waitTask(cache.first()), value.first());
        QCOMPARE(cache.kept(), value);
    }
};

KORVEL_TEST_CLASS(CopiedTest);
#include "tst_copied.moc"
