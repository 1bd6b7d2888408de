/*
 * Checks the rules for collection names, folder paths and the collection tree, which work on plain
 * values without a database or files. The name policy turns typed text into a display name and a
 * comparison key or throws a CollectionNameException with the problem. The path policy looks at
 * the finished folder path and refuses some names the name policy lets through. The tree policy
 * takes a flat list of collections linked by parentId, so the tests build chains, cycles and
 * orphans with two small helpers.
 */
#include "features/library/domain/collection_name_policy.h"
#include "features/library/domain/collection_tree_policy.h"
#include "features/library/domain/library_path_policy.h"
#include "core/errors/app_exception.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;
// Lets the optional problem be used as a test data column. The macro specialises a template and
// has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<CollectionNameProblem>)

namespace {

// The name equals the id, so tests can refer to a node by one text. It also means that an order by
// name and an order by id look the same here.
LibraryCollection policyCollection(const QString& id, std::optional<QString> parent, qint64 position = 0)
{
    LibraryCollection c;
    c.id = id;
    c.parentId = std::move(parent);
    c.name = id;
    c.siblingPosition = position;
    return c;
}

// Each collection is the child of the one before: policyChain(3) gives c1 at the top, c2 below it
// and c3 below that, so cN sits at depth N.
QList<LibraryCollection> policyChain(int length)
{
    QList<LibraryCollection> chain;
    for (int i = 1; i <= length; ++i)
        chain.append(policyCollection(QStringLiteral("c%1").arg(i),
                                      i == 1 ? std::nullopt : std::optional(QStringLiteral("c%1").arg(i - 1))));
    return chain;
}

} // namespace

class LibraryPoliciesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesAreNormalizedOrRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<CollectionNameProblem>>("problem");
        using P = CollectionNameProblem;
        // An empty optional means the name is accepted. Refused rows leave name and key blank, as
        // these are not compared then.
        const std::optional<P> ok;
        // No-break spaces count as blanks and the mark at the end is dropped; the run between the
        // words shrinks to one space. The key is the case-folded name.
        QTest::newRow("blanks") << u"  Summer\u00A0\u00A0 Trip \uFEFF"_s << "Summer Trip" << "summer trip" << ok;
        // Folding may lengthen the text: ß becomes ss, and the ligature in the next row becomes
        // fi. Only the key changes, the name keeps what was typed.
        QTest::newRow("sharp s") << u"Straße"_s << u"Straße"_s << "strasse" << ok;
        QTest::newRow("ligature") << u"ﬁles"_s << u"ﬁles"_s << "files" << ok;
        // A letter followed by a combining accent is joined into one character, so both ways of
        // typing Café give the same name and key.
        QTest::newRow("composed") << u"Cafe\u0301"_s << u"Café"_s << u"café"_s << ok;
        // The limit counts code points, not QString units: 120 of these characters take 240 units
        // and still pass.
        QTest::newRow("120 astral") << u"😀"_s.repeated(120) << u"😀"_s.repeated(120)
                                    << u"😀"_s.repeated(120) << ok;
        QTest::newRow("121 astral") << u"😀"_s.repeated(121) << "" << "" << std::optional(P::tooLong);
        QTest::newRow("empty") << "   " << "" << "" << std::optional(P::empty);
        QTest::newRow("dot dot") << ".." << "" << "" << std::optional(P::reserved);
        QTest::newRow("slash") << "a/b" << "" << "" << std::optional(P::invalidCharacters);
        QTest::newRow("backslash") << "a\\b" << "" << "" << std::optional(P::invalidCharacters);
        QTest::newRow("control") << "a\x01b" << "" << "" << std::optional(P::invalidCharacters);
        QTest::newRow("period") << "notes." << "" << "" << std::optional(P::trailingSpaceOrPeriod);
        QTest::newRow("CON") << "con" << "" << "" << std::optional(P::reserved);
        // An extension does not free a device name: Con.txt is refused just as con is. COM0 and
        // LPT10 below are no device names and pass.
        QTest::newRow("Con.txt") << "Con.txt" << "" << "" << std::optional(P::reserved);
        QTest::newRow("LPT9.mkv") << "LPT9.mkv" << "" << "" << std::optional(P::reserved);
        QTest::newRow("COM0") << "COM0" << "COM0" << "com0" << ok;
        QTest::newRow("LPT10") << "LPT10" << "LPT10" << "lpt10" << ok;
        // Accepted as a name, but the path policy refuses a colon, as the next test shows.
        QTest::newRow("colon") << "a:b" << "a:b" << "a:b" << ok;
    }
    void namesAreNormalizedOrRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(std::optional<CollectionNameProblem>, problem);
        // Each branch checks the expectation first: a returned name fails the rows that expect a
        // problem, and an exception fails those that do not. That check also has to come before
        // problem is dereferenced.
        try {
            const NormalizedCollectionName normalized = CollectionNamePolicy::normalize(typed);
            QVERIFY(!problem);
            QCOMPARE(normalized.name, name);
            QCOMPARE(normalized.key, key);
        } catch (const CollectionNameException& e) {
            QVERIFY2(problem, qPrintable(e.message()));
            QCOMPARE(e.problem(), *problem);
        }
    }

    void folderPathsAreCheckedForWindowsNamesAndLength()
    {
        const QString base = QStringLiteral("/media/library/");
        // The base has 15 characters, so 148 letters make a path of 163, the longest accepted; one
        // more is refused. The limit is on the whole path, as the last name alone is far from 255
        // bytes.
        LibraryPathPolicy::ensureCollectionDirectory(base + QString(163 - base.size(), QLatin1Char('a')));
        QVERIFY_THROWS_EXCEPTION(AppException, LibraryPathPolicy::ensureCollectionDirectory(
                                                   base + QString(164 - base.size(), QLatin1Char('a'))));
        try {
            LibraryPathPolicy::ensureCollectionDirectory(base + QStringLiteral("a:b"));
            QFAIL("a colon passed");
        } catch (const AppException& e) {
            QCOMPARE(e.message(), QStringLiteral("Collection name contains invalid characters"));
            QCOMPARE(e.errors()->front().second, QStringLiteral("invalid"));
        }
        // The root has no name to check and must pass.
        LibraryPathPolicy::ensureCollectionDirectory(QStringLiteral("/"));
        // 85 three-byte characters fill a Linux name; 86 do not fit.
        const QString cjk = QStringLiteral("\u6f22");
        // These paths have under 100 characters, so the limit on the whole path plays no part and
        // only the byte length of the name decides.
        LibraryPathPolicy::ensureCollectionDirectory(QStringLiteral("/m/") + cjk.repeated(85));
        QVERIFY_THROWS_EXCEPTION(AppException,
                                 LibraryPathPolicy::ensureCollectionDirectory(QStringLiteral("/m/") + cjk.repeated(86)));
    }

    void depthsFollowParentsWithinEightLevels()
    {
        QCOMPARE(CollectionTreePolicy::depthOf(std::nullopt, {}), 0);
        QCOMPARE(CollectionTreePolicy::depthOf(QStringLiteral("c1"), policyChain(8)), 1);
        QCOMPARE(CollectionTreePolicy::depthOf(QStringLiteral("c8"), policyChain(8)), 8);
        // The ninth level is an error, not a depth of 9.
        QVERIFY_THROWS_EXCEPTION(FormatError, CollectionTreePolicy::depthOf(QStringLiteral("c9"), policyChain(9)));
        // a and b are each other's parent, so following parents never reaches the top. The walk
        // has to end with an exception and not run forever.
        QList<LibraryCollection> cycle{policyCollection(QStringLiteral("a"), QStringLiteral("b")),
                                       policyCollection(QStringLiteral("b"), QStringLiteral("a"))};
        QVERIFY_THROWS_EXCEPTION(FormatError, CollectionTreePolicy::depthOf(QStringLiteral("a"), cycle));
    }

    void descendantsLieBelowTheirAncestor()
    {
        const QList<LibraryCollection> chain = policyChain(3);
        // The ancestor comes first and the candidate second. A collection is not its own
        // descendant, and the relation does not hold upwards.
        QVERIFY(CollectionTreePolicy::isDescendant(QStringLiteral("c1"), QStringLiteral("c3"), chain));
        QVERIFY(!CollectionTreePolicy::isDescendant(QStringLiteral("c1"), QStringLiteral("c1"), chain));
        QVERIFY(!CollectionTreePolicy::isDescendant(QStringLiteral("c2"), QStringLiteral("c1"), chain));
        const QList<LibraryCollection> cycle{policyCollection(QStringLiteral("a"), QStringLiteral("b")),
                                             policyCollection(QStringLiteral("b"), QStringLiteral("a"))};
        // Going up from a only leads round the cycle and never meets x. Unlike depthOf, the answer
        // here is a plain false and no exception.
        QVERIFY(!CollectionTreePolicy::isDescendant(QStringLiteral("x"), QStringLiteral("a"), cycle));
    }

    void treesOrderSiblingsAndDropOrphans()
    {
        // b is listed before a but has the higher position, so it comes second in the tree. z and
        // y share position 0, and the tie puts y first. The orphan names a parent that is not in
        // the list and is dropped, not lifted to the top, which leaves 2 roots.
        const QList<LibraryCollection> all{policyCollection(QStringLiteral("b"), std::nullopt, 1),
                                           policyCollection(QStringLiteral("a"), std::nullopt, 0),
                                           policyCollection(QStringLiteral("z"), QStringLiteral("a"), 0),
                                           policyCollection(QStringLiteral("y"), QStringLiteral("a"), 0),
                                           policyCollection(QStringLiteral("orphan"), QStringLiteral("gone"))};
        const QList<LibraryCollectionNode> tree = CollectionTreePolicy::buildTree(all);
        QCOMPARE(tree.size(), 2);
        QCOMPARE(tree[0].collection.id, QStringLiteral("a"));
        QCOMPARE(tree[0].children[0].collection.id, QStringLiteral("y"));
        QCOMPARE(tree[1].collection.id, QStringLiteral("b"));
        QVERIFY_THROWS_EXCEPTION(FormatError, CollectionTreePolicy::buildTree(policyChain(9)));
    }
};

KORVEL_TEST_CLASS(LibraryPoliciesTest);
#include "tst_library_policies.moc"
