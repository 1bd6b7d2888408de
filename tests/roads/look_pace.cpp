#include "look_pace.h"

#include <QTest>

namespace korvel::test {

void LookPace::awaitTurn() const {
    if (!m_last.isValid())
        return;
    // Bounded by the gap itself: the condition is the time since the last look.
    QTest::qWaitFor([this] { return m_last.elapsed() >= m_gapMs; }, m_gapMs);
}

} // namespace korvel::test
