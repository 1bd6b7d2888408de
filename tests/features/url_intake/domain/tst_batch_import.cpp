#include "features/download_submission/domain/batch_download_plan.h"
#include "features/download_model/domain/services/batch_import_service.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QTest>

using namespace korvel;

// QTest columns hold their values as meta-types, so both types are declared for addColumn and
// QFETCH. The macro has to stand outside any namespace, hence the qualified names.
Q_DECLARE_METATYPE(korvel::BatchDownloadPlan)
Q_DECLARE_METATYPE(korvel::StartDestination)

class BatchImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("invalid");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<bool>("cleanSingle");

        QTest::newRow("blank") << " \n\t" << QStringList{} << QStringList{} << 0 << false;
        QTest::newRow("comma and space") << "https://a.example.com/1, https://b.example.com/2"
                                         << QStringList{"https://a.example.com/1", "https://b.example.com/2"}
                                         << QStringList{} << 0 << false;
        // A comma splits two addresses when a blank follows it, as in the row above. Without the
        // blank it is read as part of the address, so the text stays one clean entry.
        QTest::newRow("comma alone") << "https://a.example.com/1,https://b.example.com/2"
                                     << QStringList{"https://a.example.com/1,https://b.example.com/2"}
                                     << QStringList{} << 0 << true;
        QTest::newRow("crlf") << "https://a.example.com/1\r\nhttps://b.example.com/2\r\n"
                              << QStringList{"https://a.example.com/1", "https://b.example.com/2"} << QStringList{}
                              << 0 << false;
        // Words beside an address are dropped and not counted as invalid. With no address on the
        // line, as in the next row, the whole line becomes a single invalid entry.
        QTest::newRow("words around a url") << "see https://a.example.com/1 now"
                                            << QStringList{"https://a.example.com/1"} << QStringList{} << 0 << true;
        QTest::newRow("words only") << "just some words" << QStringList{} << QStringList{"just some words"} << 0
                                    << false;
        // Repeats are found by the video, not by the spelling: the first form is kept and the
        // second counts as a duplicate. One address is left, yet the flag is false because a
        // repeat was dropped.
        QTest::newRow("same video twice") << "https://youtu.be/dQw4w9WgXcQ\nhttps://www.youtube.com/watch?v=dQw4w9WgXcQ"
                                          << QStringList{"https://youtu.be/dQw4w9WgXcQ"} << QStringList{} << 1
                                          << false;
        QTest::newRow("blank lines around one") << "\n\n  https://a.example.com/1  \n\n"
                                                << QStringList{"https://a.example.com/1"} << QStringList{} << 0
                                                << true;
        QTest::newRow("scheme-less") << "example.com/video/1" << QStringList{"https://example.com/video/1"}
                                     << QStringList{} << 0 << true;
        QTest::newRow("other schemes") << "javascript:alert(1)\nfile:///etc/passwd" << QStringList{}
                                       << QStringList{"javascript:alert(1)", "file:///etc/passwd"} << 0 << false;
    }
    void parses() {
        QFETCH(QString, text);
        const BatchImportResult result = BatchImportService::parseUrls(text);
        QTEST(result.urls, "urls");
        QTEST(result.invalidEntries, "invalid");
        QTEST(result.duplicateCount, "duplicates");
        QTEST(result.isCleanSingle(), "cleanSingle");
        // The total is the sum of the three groups: the same video twice gives 1 + 0 + 1 = 2. The
        // cast gives QCOMPARE the same type on both sides.
        QCOMPARE(result.totalLines(), int(result.urls.size() + result.invalidEntries.size()) + result.duplicateCount);
    }

    // An address the import kept reads back as itself pasted alone, even
    // where the paste had it end on blanks before punctuation, or
    // punctuation, a blank and more punctuation (texts the fuzzer found).
    void aKeptAddressReadsBackAsItself_data() {
        QTest::addColumn<QByteArray>("base64");
        QTest::newRow("a blank before punctuation")
            << QByteArray("aHR0cHM6Ly93d3dodGFvcGxlYaX0AAAAeglodHROMTBfX2N4eGliYXZAcDovLTpzAGh6cAkueW91YnV0ZScJLzoAAP////////8MOg==");
        QTest::newRow("punctuation, a blank, punctuation")
            << QByteArray("aHR0cHM6Ly8BAnd3LSFaCQBkYAAAdwBAbwEAAAAAAAAqlIuK////9G9AbS93YTAAAAAAAAB3DXf/iD4+Pj4NJw==");
    }
    // Feeds each kept address through the same parser again, which may neither trim, split nor
    // reject it. The check for an empty list matters, as the loop would otherwise pass without
    // comparing anything.
    void aKeptAddressReadsBackAsItself() {
        QFETCH(QByteArray, base64);
        const QString text = QString::fromUtf8(QByteArray::fromBase64(base64));
        const BatchImportResult result = BatchImportService::parseUrls(text);
        QVERIFY(!result.urls.isEmpty());
        for (const QString& url : result.urls) {
            const BatchImportResult again = BatchImportService::parseUrls(url);
            // Has to come before first(), which must not be called on an empty list; a failed
            // QVERIFY leaves the function at once.
            QVERIFY(again.isCleanSingle());
            QCOMPARE(again.urls.first(), url);
        }
    }
    // Carets count characters. In the first row 2 for "ab" plus 23 for the address give 25; the
    // formatter adds a break on each side of the address and the caret moves past both, to 27.
    void formatsPastes_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        // Pasted with the caret after "ab".
        QTest::newRow("url into a line") << "abcd" << "abhttps://x.example.com/1cd" << 25
                                         << "ab\nhttps://x.example.com/1\ncd" << 27;
        // The break before the new address keeps it from running into the old one: 23 + 1 + 23 + 1
        // = 48, which leaves the caret on a fresh line.
        QTest::newRow("url at the end") << "https://a.example.com/1" << "https://a.example.com/1https://b.example.com/2"
                                        << 46 << "https://a.example.com/1\nhttps://b.example.com/2\n" << 48;
        QTest::newRow("typing") << "abc" << "abcd" << 4 << "abcd" << 4;
        QTest::newRow("words pasted") << "" << "hello world" << 11 << "hello world" << 11;
        QTest::newRow("url and words") << "" << "https://a.example.com/1\nhello" << 29
                                       << "https://a.example.com/1\nhello" << 29;
    }
    void formatsPastes() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, caret);
        const TextEditValue result = BatchUrlPasteFormatter::formatEditUpdate(
            TextEditValue{before, int(before.size()), int(before.size())}, TextEditValue{after, caret, caret});
        QTEST(result.text, "expected");
        QTEST(result.selectionStart, "expectedCaret");
        QCOMPARE(result.selectionEnd, result.selectionStart);
    }

    // The last two values mark the range still being composed, 0 to 5. The edit has to come back
    // unchanged, although it puts a whole address into an empty field.
    void leavesCompositionAlone() {
        const TextEditValue composing{QStringLiteral("https://a.example.com/1"), 23, 23, 0, 5};
        QCOMPARE(BatchUrlPasteFormatter::formatEditUpdate({}, composing), composing);
    }

    // The index runs to 999 but is taken modulo 900, so 0 to 899 give new addresses and 900 to 999
    // repeat the first 100.
    void parsesLargePastesInOnePass() {
        QString text;
        for (int i = 0; i < 1000; ++i) {
            text += QStringLiteral("https://example.com/watch/%1\n").arg(i % 900);
        }
        const auto result = BatchImportService::parseUrls(text);
        QCOMPARE(result.urls.size(), 900);
        QCOMPARE(result.duplicateCount, 100);
    }

    void plansCountAndFreeze() {
        DownloadConfig three;
        three.selectedQualities = {Quality{QStringLiteral("a")}, Quality{QStringLiteral("b")}, Quality{QStringLiteral("c")}};
        QCOMPARE(BatchDownloadPlan::forConfig(three).outputCount(), 3);
        QCOMPARE(BatchDownloadPlan::of(BatchDownloadPlanOutcome::skipped).outputCount(), 0);

        const Quality quality{QStringLiteral("720p")};
        DownloadConfig vault;
        vault.savePathOverride = QStringLiteral("vault://downloads");
        // The base path still reads /media/a although the configuration points into the vault, so
        // the path alone does not tell where the plan goes; targetsVault() does.
        const auto plan = BatchDownloadPlan::forQuality(vault, quality, QStringLiteral("/media/a"));
        QCOMPARE(plan.effectiveBasePath(), QStringLiteral("/media/a"));
        // The configuration's own marker wins over the base path: the plan goes into the vault.
        QVERIFY(plan.targetsVault());
        DownloadConfig own;
        own.savePathOverride = QStringLiteral("/media/own");
        QVERIFY(!BatchDownloadPlan::forQuality(own, quality, QStringLiteral("/media/a")).targetsVault());
        // Here the marker arrives as the base path. It names no folder, so no effective base path
        // is reported and the vault shows through targetsVault() instead.
        const auto baseInVault =
            BatchDownloadPlan::forQuality(DownloadConfig{}, quality, QStringLiteral("vault://downloads"));
        QVERIFY(!baseInVault.effectiveBasePath());
        QVERIFY(baseInVault.targetsVault());
        // A plan into the vault keeps the vault when the batch freezes its folder.
        QCOMPARE(baseInVault.freezeDestination(QStringLiteral("/batch")), baseInVault);

        // With neither a configuration nor a base path, freezing fills in the batch's folder. Both
        // the override and the carried destination must change, or they would disagree about where
        // a start goes.
        const auto bare = BatchDownloadPlan::forQuality(std::nullopt, quality, QString());
        const BatchDownloadPlan frozen = bare.freezeDestination(QStringLiteral("/batch"));
        QCOMPARE(frozen.basePathOverride, QStringLiteral("/batch"));
        QCOMPARE(frozen.destination.folder(), QStringLiteral("/batch"));
        const auto skipped = BatchDownloadPlan::of(BatchDownloadPlanOutcome::skipped);
        QCOMPARE(skipped.freezeDestination(QStringLiteral("/batch")), skipped);
    }

    // Each factory works out the plan's destination once, as the vault's
    // rules read the configuration's own location and the base path, and
    // carries it for every start of the plan.
    void aPlanCarriesTheDestinationItWasMadeWith_data() {
        // A destination lists the own location, the base folder and the vault flag, in that order.
        // The marker becomes the flag and is not kept as a path; an empty optional means no
        // location.
        QTest::addColumn<BatchDownloadPlan>("plan");
        QTest::addColumn<StartDestination>("destination");
        const QString marker = QStringLiteral("vault://downloads");
        const Quality quality{QStringLiteral("720p")};
        DownloadConfig own;
        own.savePathOverride = QStringLiteral("/media/own");
        DownloadConfig ownInVault;
        ownInVault.savePathOverride = marker;
        DownloadConfig blankOwn;
        blankOwn.savePathOverride = QStringLiteral("  ");

        QTest::newRow("no locations")
            << BatchDownloadPlan::forQuality(std::nullopt, quality) << StartDestination{};
        QTest::newRow("a base path") << BatchDownloadPlan::forQuality(std::nullopt, quality,
                                                                      QStringLiteral("/base"))
                                     << StartDestination{std::nullopt, QStringLiteral("/base"), false};
        QTest::newRow("own location and base path")
            << BatchDownloadPlan::forQuality(own, quality, QStringLiteral("/base"))
            << StartDestination{QStringLiteral("/media/own"), QStringLiteral("/base"), false};
        QTest::newRow("own location in the vault")
            << BatchDownloadPlan::forQuality(ownInVault, quality, QStringLiteral("/base"))
            << StartDestination{std::nullopt, QStringLiteral("/base"), true};
        // Two spaces count as no own location, so the base path decides. That is the marker, which
        // leaves both paths empty and sets the flag.
        QTest::newRow("a blank own location leaves the base path in the vault")
            << BatchDownloadPlan::forQuality(blankOwn, quality, marker)
            << StartDestination{std::nullopt, std::nullopt, true};
        QTest::newRow("a configuration's own location is its base path")
            << BatchDownloadPlan::forConfig(own)
            << StartDestination{QStringLiteral("/media/own"), QStringLiteral("/media/own"), false};
        QTest::newRow("a configuration into the vault")
            << BatchDownloadPlan::forConfig(ownInVault) << StartDestination{std::nullopt, std::nullopt, true};
        // The same plan has an empty destination in the first row. Freezing must renew the stored
        // value, because later starts use what the plan carries.
        QTest::newRow("a frozen plan takes the batch's folder")
            << BatchDownloadPlan::forQuality(std::nullopt, quality)
                   .freezeDestination(QStringLiteral("/batch"))
            << StartDestination{std::nullopt, QStringLiteral("/batch"), false};
        QTest::newRow("an outcome without a start")
            << BatchDownloadPlan::of(BatchDownloadPlanOutcome::skipped) << StartDestination{};
    }
    void aPlanCarriesTheDestinationItWasMadeWith() {
        QFETCH(BatchDownloadPlan, plan);
        QFETCH(StartDestination, destination);
        QCOMPARE(plan.destination, destination);
        QCOMPARE(plan.effectiveBasePath(), destination.folder());
    }

    // A started result passes its id on, so the decision links to download 7, while a skipped one
    // links to nothing. A result that neither started nor failed, such as a default one, reads as
    // cancelled.
    void decisionsLinkTheirRows() {
        DownloadStartResult started;
        started.started = true;
        started.downloadId = 7;
        const auto single = BatchDownloadDecision::fromStartResult(started, {}, {}, {});
        QCOMPARE(single.outcome, BatchDownloadOutcome::started);
        QCOMPARE(single.linkedDownloadIds(), QList<qint64>{7});
        QVERIFY(BatchDownloadDecision::skipped().linkedDownloadIds().isEmpty());
        QCOMPARE(BatchDownloadDecision::fromStartResult(DownloadStartResult{}, {}, {}, {}).outcome,
                 BatchDownloadOutcome::cancelled);
        QCOMPARE(BatchDownloadDecision::fromStartResult(DownloadStartResult::failure(QStringLiteral("x")), {}, {}, {})
                     .outcome,
                 BatchDownloadOutcome::failed);
        QCOMPARE(BatchDownloadDecision::noMatch().failureMessage, QStringLiteral("Requested format is not available"));
    }
};

KORVEL_TEST_CLASS(BatchImportTest);
#include "tst_batch_import.moc"
