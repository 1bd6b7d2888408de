/*
 * Exercises the sorting-rule form functions through Qt Test: validating typed fields, turning them
 * into a SortingRule, choosing an id, and building the summary and preview strings. Validation,
 * summary and preview are table-driven, so a `_data` slot supplies named rows and the slot of the
 * same base name runs once per row. Rule creation and id choice use fixed inputs instead, with
 * storedRule() standing for a rule that already exists. The slots share no member state, so none
 * depends on another having run first.
 */
#include "features/option_sheets/domain/sorting_rule_form.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// Each value differs from what a new rule gets in newAndEditedRules (order 4 against 999, disabled
// against enabled), so an edit that reset one of them would be noticed. It returns by value, so
// callers may alter their copy freely.
SortingRule storedRule() {
    SortingRule rule;
    rule.id = QStringLiteral("17");
    rule.name = QStringLiteral("Old");
    rule.order = 4;
    rule.isEnabled = false;
    rule.destFolder = QStringLiteral("/old");
    return rule;
}

} // namespace

// The rule dialog's checks, the rule it makes, and the card's summary.
class SortingRuleFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Column names are looked up as strings at run time: they must match the QFETCH variable names
    // and the QTEST arguments in validation(), and each row must stream its values in column
    // order.
    void validation_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("renameTemplate");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("folderError");
        QTest::addColumn<QString>("templateError");
        const QString noName = QStringLiteral("sortingRules.nameRequired");
        const QString noAction = QStringLiteral("sortingRules.actionRequired");
        const QString relative = QStringLiteral("sortingRules.folderNotAbsolute");
        const QString separator = QStringLiteral("sortingRules.templateSeparator");
        // Whitespace counts as blank in all three inputs. The missing-action key is expected on
        // the template field while the folder error stays empty, although filling in either field
        // would satisfy the check.
        QTest::newRow("blank name, no action: both") << "   " << " " << "\t" << noName << "" << noAction;
        QTest::newRow("template only") << "r" << "" << "{title}" << "" << "" << "";
        QTest::newRow("folder only") << "r" << "/videos" << "" << "" << "" << "";
        QTest::newRow("relative folder") << "r" << "videos/yt" << "" << "" << relative << "";
        // The tilde is not expanded, so this path earns the same key as "videos/yt".
        QTest::newRow("home shorthand is relative") << "r" << "~/Videos" << "" << "" << relative << "";
        QTest::newRow("slash in template") << "r" << "" << "{uploader}/{title}" << "" << "" << separator;
        QTest::newRow("backslash in template") << "r" << "/v" << "..\\{title}" << "" << "" << separator;
        // Two adjacent dots are accepted here; the backslash row above fails for its separator,
        // not for its "..".
        QTest::newRow("dots alone are a name") << "r" << "" << "{title}..{ext}" << "" << "" << "";
    }
    void validation() {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, renameTemplate);
        SortingRuleFormFields fields;
        fields.name = name;
        fields.destFolder = folder;
        fields.renameTemplate = renameTemplate;
        const SortingRuleFormErrors errors = validateSortingRuleForm(fields);
        QTEST(errors.name, "nameError");
        QTEST(errors.destFolder, "folderError");
        QTEST(errors.renameTemplate, "templateError");
    }

    void newAndEditedRules() {
        SortingRuleFormFields fields;
        fields.name = QStringLiteral("  Shorts  ");
        fields.platform = QStringLiteral(" YouTube ");
        fields.fileExtension = QStringLiteral(" .MP4 ");
        fields.urlContains = QStringLiteral(" shorts ");
        fields.destFolder = QStringLiteral(" /v/shorts ");
        fields.renameTemplate = QStringLiteral(" {title} ");

        // With std::nullopt there is no earlier rule, so the passed id is used, the order is 999
        // and the rule starts enabled.
        const SortingRule added = sortingRuleFromForm(fields, std::nullopt, QStringLiteral("1700"));
        QCOMPARE(added.id, QStringLiteral("1700"));
        QCOMPARE(added.order, 999);
        QVERIFY(added.isEnabled);
        QCOMPARE(added.name, QStringLiteral("Shorts"));
        QCOMPARE(added.condition.platform, QStringLiteral("YouTube"));
        // " .MP4 " loses its outer spaces and then its leading dot, but keeps its case.
        QCOMPARE(added.condition.fileExtension, QStringLiteral("MP4"));
        QCOMPARE(added.condition.urlContains, QStringLiteral("shorts"));
        QCOMPARE(added.destFolder, QStringLiteral("/v/shorts"));
        QCOMPARE(added.renameTemplate, QStringLiteral("{title}"));

        // Given an existing rule, the id, order and enabled flag come from it and the id argument
        // is ignored, while the form's fields still replace the old values.
        const SortingRule edited = sortingRuleFromForm(fields, storedRule(), QStringLiteral("unused"));
        QCOMPARE(edited.id, QStringLiteral("17"));
        QCOMPARE(edited.order, 4);
        QVERIFY(!edited.isEnabled);
        QCOMPARE(edited.name, QStringLiteral("Shorts"));
        QCOMPARE(SortingRuleFormFields::of(storedRule()).destFolder, QStringLiteral("/old"));
    }

    void idsOfOneMillisecondDoNotCollide() {
        QList<SortingRule> rules{storedRule(), storedRule()};
        rules[0].id = QStringLiteral("5000");
        rules[1].id = QStringLiteral("5001");
        // 5000 and 5001 are both taken, so the id moves up to 5002; checking just the first clash
        // would return a duplicate.
        QCOMPARE(newSortingRuleId(5000, rules), QStringLiteral("5002"));
        // A free number is returned unchanged, even when higher ids exist.
        QCOMPARE(newSortingRuleId(4999, rules), QStringLiteral("4999"));
    }

    void summary_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("renameTemplate");
        QTest::addColumn<QString>("summary");
        // The stored extension has no dot, so the summary adds one; it also quotes the URL text
        // and puts the template before the folder, unlike the column order.
        QTest::newRow("every part, in order")
            << "youtube" << "mp4" << "shorts" << "/v" << "{title}"
            << QStringLiteral("youtube  •  .mp4  •  \"shorts\"  •  → {title}  •  📁 /v");
        QTest::newRow("folder only") << "" << "" << "" << "/v" << "" << QStringLiteral("📁 /v");
        QTest::newRow("nothing") << "" << "" << "" << "" << "" << "";
    }
    void summary() {
        SortingRule rule;
        QFETCH(QString, platform);
        QFETCH(QString, extension);
        QFETCH(QString, url);
        QFETCH(QString, folder);
        QFETCH(QString, renameTemplate);
        // The initialiser is positional and all three values are strings, so reordering the
        // condition's members would still compile and swap them silently; the row with every part
        // filled would then fail.
        rule.condition = {platform, extension, url};
        rule.destFolder = folder;
        rule.renameTemplate = renameTemplate;
        QTEST(sortingRuleSummary(rule), "summary");
    }

    void preview_data() {
        QTest::addColumn<QString>("renameTemplate");
        QTest::addColumn<QString>("preview");
        QTest::newRow("title") << "{title}" << "preview: Sample Video.mp4";
        // The template already ends in {ext}, so the result must carry ".mp4" once, whereas
        // "{title}" alone has it appended.
        QTest::newRow("the field's hint") << "{title} - {uploader} ({date}).{ext}"
                                          << "preview: Sample Video - Channel Name (20260101).mp4";
        QTest::newRow("the rest") << " {download_date} {platform} {quality} " << "preview: 20260101 youtube 1080p.mp4";
        QTest::newRow("unknown placeholder kept") << "{nope}" << "preview: {nope}.mp4";
        // The final dot is dropped before the extension is added, giving "Sample Video.mp4" and
        // not "Sample Video..mp4".
        QTest::newRow("trailing dot") << "{title}." << "preview: Sample Video.mp4";
        QTest::newRow("blank shows nothing") << "   " << "";
    }
    void preview() {
        QFETCH(QString, renameTemplate);
        QTEST(sortingRulePreview(renameTemplate), "preview");
    }
};

// Because the Q_OBJECT class is declared in a .cpp, its generated moc code has to be included
// below, after the full class definition.
KORVEL_TEST_CLASS(SortingRuleFormTest);
#include "tst_sorting_rule_form.moc"
