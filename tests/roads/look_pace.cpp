#include "look_pace.h"

#include <QTest>

namespace korvel::test {

void LookPace::awaitTurn() const {
    if (!m_last.isValid())
        return;
    const qint64 left = m_gapMs - m_last.elapsed();
    if (left > 0)
        QTest::qWait(int(left));
}

} // namespace korvel::test
