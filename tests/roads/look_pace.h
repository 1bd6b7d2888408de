#pragma once

#include <QElapsedTimer>

namespace korvel::test {

// The roads look at the screen and at the app's database again and again
// while they wait on the app. One look costs a process or a copy of a few
// megabytes; looking as fast as they come took more processor time than the
// app under test (about two thirds of a road's on two cores), and a person's
// screen changes on a scale of tenths of a second. A look waits, handling
// events, until `gapMs` have passed since the last one ended, so every look
// still sees the state it is taken in.
class LookPace final {
public:
    explicit LookPace(int gapMs) : m_gapMs(gapMs) {}

    template <typename Look>
    auto look(Look&& take) {
        awaitTurn();
        auto seen = take();
        m_last.start();
        return seen;
    }

private:
    void awaitTurn() const;

    int m_gapMs;
    QElapsedTimer m_last;
};

} // namespace korvel::test
