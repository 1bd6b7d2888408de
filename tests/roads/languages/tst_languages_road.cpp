#include "core/l10n/supported_languages.h"
#include "glyph_coverage.h"
#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <limits>

using namespace korvel;
using namespace korvel::test;

// A person picks each of the 15 languages from the rail's language menu: each
// one's letters are drawn, none as an empty box, and every screen reads as
// it does when the app starts in that language.
class LanguagesRoadTest : public RoadFixture {
    Q_OBJECT

    // The rail's language button, in the main window at the size it opens with (1152x720).
    static constexpr QPoint languageButton{100, 640};
    // The rail's entries, left of the screens (right of them from right to left).
    static constexpr int railX = 100;
    static constexpr int converterY = 186;
    static constexpr int supportY = 282;
    static constexpr int aboutY = 330;
    // Where the pointer rests while a picture is taken: on no control, so
    // that no hover shows.
    static constexpr QPoint restingPlace{500, 20};

    static QString translationsFolder() {
        return QDir(qEnvironmentVariable("KORVEL_SOURCE_DIR")).filePath(QStringLiteral("assets/translations"));
    }

    bool settle() { return QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)); }

    void restPointer() const {
        const QPoint at = m_app->at(restingPlace.x(), restingPlace.y());
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }

    // Opens the language menu and picks the language at `position` (from
    // 0, in menu order) with the keys, as the menu lists them; `from` is the
    // language the window shows, whose direction places the rail.
    void chooseLanguage(const QString& from, int position) {
        const QImage before = windowPicture();
        const QPoint button = l10n::isRightToLeft(from)
                                  ? QPoint(m_app->frame().width() - languageButton.x(), languageButton.y())
                                  : languageButton;
        QVERIFY2(clickAndSettle(button), "the language button opened no menu");
        saveShot(QStringLiteral("language-menu-over-") + from);
        // The entry under the pointer, if any, is current as the menu opens:
        // one step down and all the way up reaches the first entry either way.
        m_display->key(QStringLiteral("Down"));
        for (int step = 0; step < l10n::languageMenu().size(); ++step)
            m_display->key(QStringLiteral("Up"));
        for (int step = 0; step < position; ++step)
            m_display->key(QStringLiteral("Down"));
        m_display->key(QStringLiteral("Return"));
        restPointer();
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000)),
                 "the window did not change with the language");
    }

    // The screens a person reaches, each as it settles: the settings by
    // their shortcut, the rail's converter, support and about screens, and
    // home by its shortcut. `code` is the language shown, whose direction
    // places the rail.
    QList<QList<QImage>> screens(const QString& code) {
        const auto onRail = [&](int y) {
            return l10n::isRightToLeft(code) ? QPoint(m_app->frame().width() - railX, y) : QPoint(railX, y);
        };
        const QList<std::function<void()>> ways{
            [&] { m_display->key(QStringLiteral("ctrl+comma")); },
            [&] { m_display->click(m_app->at(onRail(converterY).x(), converterY)); },
            [&] { m_display->click(m_app->at(onRail(supportY).x(), supportY)); },
            [&] { m_display->click(m_app->at(onRail(aboutY).x(), aboutY)); },
            [&] { m_display->key(QStringLiteral("ctrl+n")); },
        };
        QList<QList<QImage>> pictures;
        for (const auto& go : ways) {
            const QImage before = windowPicture();
            go();
            restPointer();
            static_cast<void>(QTest::qWaitFor([&] { return windowPicture() != before; }, roadBound(10000)));
            if (!settle())
                qWarning("a screen kept moving");
            pictures << phases();
        }
        return pictures;
    }

    // The looks of a settled screen over one blink of a text cursor (a
    // second): a focused field draws its cursor in one picture and not in
    // the next, so a screen may be taken in either phase. A slow build may
    // be caught drawing the cursor half way, so a few more looks are kept.
    QList<QImage> phases() {
        QList<QImage> seen{windowPicture()};
        QElapsedTimer watch;
        watch.start();
        constexpr int window = 1500;
        while (watch.elapsed() < window && seen.size() < 5) {
            QImage now;
            if (QTest::qWaitFor([&] { return !seen.contains(now = windowPicture()); }, int(window - watch.elapsed())))
                seen << now;
        }
        return seen;
    }

    // Where two pictures of a screen differ: how many places, the smallest
    // rectangle holding them all, and which looks of each were nearest.
    struct Differences {
        int count = std::numeric_limits<int>::max();
        QRect around;
        qsizetype one = 0;
        qsizetype other = 0;
    };

    // The fewest places where a look of one screen differs from a look of the other.
    static Differences fewestDifferingBlocks(const QList<QImage>& one, const QList<QImage>& other) {
        Differences fewest;
        for (qsizetype i = 0; i < one.size(); ++i) {
            for (qsizetype j = 0; j < other.size(); ++j) {
                if (Differences found = differingBlocks(one.at(i), other.at(j)); found.count < fewest.count) {
                    found.one = i;
                    found.other = j;
                    fewest = found;
                }
            }
        }
        return fewest;
    }

    // The 4x4 blocks where two pictures of the same screen differ in their
    // mean grey by more than an eighth: another word is hundreds of them and
    // another digit or a digit laid 2 px over a few (their blocks differ by
    // 45 to 95 greys), while text laid a fraction of a pixel apart is none.
    // Nor is a Latin run inside Arabic or Devanagari drawn a shade heavier,
    // as a live switch on a busy machine sometimes draws it: up to 20 greys.
    static Differences differingBlocks(const QImage& one, const QImage& other) {
        constexpr int side = 4;
        if (one.size() != other.size())
            return {one.width() * one.height(), one.rect()};
        const QImage a = one.convertToFormat(QImage::Format_Grayscale8);
        const QImage b = other.convertToFormat(QImage::Format_Grayscale8);
        Differences found{0, {}};
        for (int top = 0; top + side <= a.height(); top += side) {
            for (int left = 0; left + side <= a.width(); left += side) {
                int difference = 0;
                for (int y = top; y < top + side; ++y)
                    for (int x = left; x < left + side; ++x)
                        difference += int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]);
                if (qAbs(difference) > 32 * side * side) {
                    ++found.count;
                    found.around |= QRect(left, top, side, side);
                }
            }
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void everyLanguageDrawsItsLetters() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        const QList<l10n::LanguageMenuEntry>& menu = l10n::languageMenu();
        // English is current at the start: the first pick is the next one,
        // and English comes back last.
        QString shown = QStringLiteral("en");
        for (int i = 1; i <= menu.size(); ++i) {
            const int position = i % menu.size();
            const QString code = menu.at(position).code;
            ROAD_STEP(chooseLanguage(shown, position));
            shown = code;
            QTRY_COMPARE_WITH_TIMEOUT(storedValues().value(QStringLiteral("locale")).toString(), code,
                                      roadBound(10000));
            saveShot(QStringLiteral("language-") + code);
            const QStringList texts = textsOfLanguage(translationsFolder(), code);
            QVERIFY2(!texts.isEmpty(), qPrintable(QStringLiteral("no texts for ") + code));
            const QStringList missing = missingGlyphs(code, texts);
            QVERIFY2(missing.isEmpty(), qPrintable(code + QStringLiteral(" draws boxes for ") +
                                                   missing.mid(0, 10).join(QStringLiteral(", "))));
        }
    }

    void aSwitchReadsAsAFreshStart_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("Arabic") << QStringLiteral("ar");
        QTest::newRow("Hindi") << QStringLiteral("hi");
    }
    void aSwitchReadsAsAFreshStart() {
        QFETCH(QString, code);
        int position = 0;
        while (l10n::languageMenu().at(position).code != code)
            ++position;
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(chooseLanguage(QStringLiteral("en"), position));
        QTRY_COMPARE_WITH_TIMEOUT(storedValues().value(QStringLiteral("locale")).toString(), code, roadBound(10000));
        const QList<QList<QImage>> switched = screens(code);
        ROAD_STEP(stopApp());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        const QList<QList<QImage>> fresh = screens(code);
        const QStringList names{QStringLiteral("settings"), QStringLiteral("converter"), QStringLiteral("support"),
                                QStringLiteral("about"), QStringLiteral("home")};
        for (int i = 0; i < names.size(); ++i) {
            const QString shot = QStringLiteral("switch-%1-%2").arg(code, names.at(i));
            // Two pictures of a window that stopped drawing read alike.
            QVERIFY2(!isPlain(switched.at(i).first()) && !isPlain(fresh.at(i).first()),
                     qPrintable(QStringLiteral("the %1 screen drew nothing (%2)").arg(names.at(i), shot)));
            const Differences differing = fewestDifferingBlocks(switched.at(i), fresh.at(i));
            // The nearest looks, so that a difference can be seen.
            const QDir shots(qEnvironmentVariable("KORVEL_ROAD_SHOTS"));
            switched.at(i).at(differing.one).save(shots.filePath(shot + QStringLiteral("-switched.png")));
            fresh.at(i).at(differing.other).save(shots.filePath(shot + QStringLiteral("-fresh.png")));
            const QRect& around = differing.around;
            QVERIFY2(differing.count == 0,
                     qPrintable(QStringLiteral("the %1 screen after the switch differs from a fresh start in %2 places "
                                               "within %3,%4 %5x%6 (%7)")
                                    .arg(names.at(i), QString::number(differing.count))
                                    .arg(around.x())
                                    .arg(around.y())
                                    .arg(around.width())
                                    .arg(around.height())
                                    .arg(shot)));
        }
    }
};

KORVEL_TEST_CLASS(LanguagesRoadTest);

#include "tst_languages_road.moc"
