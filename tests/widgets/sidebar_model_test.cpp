/*
 * Drives SidebarModel without a view and reads the result back through indexes, roles and signals.
 * The first half loads flat lists of requests and checks what a reload keeps, inserts and removes;
 * the second builds nested folders and checks order, counts, filtering and drops. Data goes in by
 * id, the collections first and then their contents, and rows are looked up by id again
 * afterwards. The fixtures pair the model with a QAbstractItemModelTester in Fatal mode, so a
 * wrongly signalled change aborts the run even where no expectation looks at it.
 */
#include "widgets/sidebar_model.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <limits>

namespace vantiro {
namespace {

using Row = SidebarModel::Row;
using LoadState = SidebarModel::LoadState;
using RowKind = SidebarModel::RowKind;

// Turns "r1" into a row with id "r1" and name "name r1". Parent and sort order are left at their
// defaults, so these rows sit directly under the collection and keep the order of the list.
QVector<Row> rows(std::initializer_list<const char*> ids) {
    QVector<Row> result;
    for (const char* id : ids) {
        result.push_back({QString::fromUtf8(id), QStringLiteral("name ") + QString::fromUtf8(id)});
    }
    return result;
}

// Reads the requests of a collection in row order and skips rows of other kinds, so a lone "no
// requests" line gives an empty list. An unknown id also gives an empty list: its invalid index
// stands for the top level, where the rows are collections.
QStringList childIds(const SidebarModel& model, const QString& collectionId) {
    QStringList ids;
    const QModelIndex parent = model.collectionIndex(collectionId);
    for (int i = 0; i < model.rowCount(parent); ++i) {
        const QModelIndex child = model.index(i, 0, parent);
        if (child.data(SidebarModel::KindRole).toInt() == static_cast<int>(RowKind::Request)) {
            ids << child.data(SidebarModel::IdRole).toString();
        }
    }
    return ids;
}

class SidebarModelTest : public testing::Test {
protected:
    // The tester member already exists when SetUp runs, so this first insertion of c1 and c2 is
    // checked as well.
    void SetUp() override { model.setCollections(rows({"c1", "c2"})); }

    // Must stay above the tester, which takes the model's address when it is built and is
    // destroyed before it.
    SidebarModel model;
    // Checks the model's structural invariants after every change it signals.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SidebarModelTest, CollectionsAreTopLevelRowsThatCanExpandBeforeTheirRequestsArrive) {
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(first.data().toString(), QStringLiteral("name c1"));
    EXPECT_EQ(first.data(SidebarModel::KindRole).toInt(), static_cast<int>(RowKind::Collection));
    // hasChildren says yes while rowCount is still 0. A view that had just the row count to go by
    // would draw no expand arrow, and the user could not open a collection whose requests have not
    // arrived.
    EXPECT_TRUE(model.hasChildren(first));
    EXPECT_EQ(model.rowCount(first), 0);
}

// One load state with the requests passed along and the rows that should show. With expectedRows
// at 0 there is no first row, so expectedFirstKind is then a filler.
struct ChildrenCase {
    const char* name;
    LoadState state;
    QVector<Row> requests;
    int expectedRows;
    RowKind expectedFirstKind;
};

class SidebarModelChildrenTest : public SidebarModelTest, public testing::WithParamInterface<ChildrenCase> {};

TEST_P(SidebarModelChildrenTest, ShowsRequestsOnlyOnceLoaded) {
    const ChildrenCase& c = GetParam();
    // The loading and failed cases pass r1 as well and still expect 0 rows, which shows that the
    // state decides and not whether the list has entries.
    model.setRequests(QStringLiteral("c1"), c.state, c.requests);
    const QModelIndex parent = model.collectionIndex(QStringLiteral("c1"));
    ASSERT_EQ(model.rowCount(parent), c.expectedRows);
    if (c.expectedRows > 0) {
        EXPECT_EQ(model.index(0, 0, parent).data(SidebarModel::KindRole).toInt(),
                  static_cast<int>(c.expectedFirstKind));
    }
}

// The lambda makes the case name the last part of the test name, as in
// "States/SidebarModelChildrenTest.ShowsRequestsOnlyOnceLoaded/two". Names must therefore be
// unique within the suite and hold no spaces or punctuation. The "empty" case expects 1 row
// because a loaded collection without requests shows a placeholder line.
INSTANTIATE_TEST_SUITE_P(States, SidebarModelChildrenTest,
                         testing::Values(ChildrenCase{"loading", LoadState::Loading, rows({"r1"}), 0, RowKind::Request},
                                         ChildrenCase{"failed", LoadState::Failed, rows({"r1"}), 0, RowKind::Request},
                                         ChildrenCase{"empty", LoadState::Loaded, {}, 1, RowKind::NoRequests},
                                         ChildrenCase{"two", LoadState::Loaded, rows({"r1", "r2"}), 2,
                                                      RowKind::Request}),
                         [](const testing::TestParamInfo<ChildrenCase>& info) { return std::string(info.param.name); });

TEST_F(SidebarModelTest, BadgeMethodIsGetUntilTheFirstVersionIsKnownAndFollowsItAfterwards) {
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, rows({"r1", "r2"}));
    // A plain index, good just as long as no row is inserted or removed. The test keeps using it
    // below because a method change should touch the row's data and leave the rows in place.
    const QModelIndex r2 = model.requestIndex(QStringLiteral("r2"));
    EXPECT_EQ(r2.data(SidebarModel::MethodRole).toString(), QStringLiteral("GET"));

    // Attached after the load, so the count below holds nothing but what setRequestMethod signals.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setRequestMethod(QStringLiteral("r2"), QStringLiteral("POST"));
    ASSERT_EQ(changed.count(), 1);
    // Argument 0 of dataChanged is the top left index of the changed range; it must be r2 itself
    // and not r1 or the collection.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), r2);
    EXPECT_EQ(r2.data(SidebarModel::MethodRole).toString(), QStringLiteral("POST"));

    // A request whose versions vanish (or fail to load) falls back to GET again.
    model.setRequestMethod(QStringLiteral("r2"), QString());
    EXPECT_EQ(r2.data(SidebarModel::MethodRole).toString(), QStringLiteral("GET"));
}

// A list before and after a refresh with the number of rows that may go and come. The placeholder
// line counts as a row in both numbers.
struct RefreshCase {
    const char* name;
    QVector<Row> before;
    QVector<Row> after;
    int removed;
    int inserted;
};

class SidebarModelRefreshTest : public SidebarModelTest, public testing::WithParamInterface<RefreshCase> {};

TEST_P(SidebarModelRefreshTest, RefreshTouchesOnlyTheRowsThatChanged) {
    const RefreshCase& c = GetParam();
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, c.before);
    // Follows the last row through the refresh. With an empty "before" this asks for row -1 and
    // gets an invalid index, so lastId is empty, is not found among the expected ids, and the
    // identity check further down is skipped.
    const QPersistentModelIndex last =
        model.index(static_cast<int>(c.before.size()) - 1, 0, model.collectionIndex(QStringLiteral("c1")));
    const QString lastId = last.data(SidebarModel::IdRole).toString();

    // Both spies start after the first load, so the rows it inserted are not counted.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, c.after);

    int removedRows = 0;
    for (const auto& args : removed) {
        // The signal carries the parent, the first row and the last row, both ends included, hence
        // the + 1: first 1 and last 1 is one row. Summing rows and not signals lets the model
        // report neighbouring rows in one go or one by one.
        removedRows += args.at(2).toInt() - args.at(1).toInt() + 1;
    }
    int insertedRows = 0;
    for (const auto& args : inserted) {
        insertedRows += args.at(2).toInt() - args.at(1).toInt() + 1;
    }
    // A model that cleared and refilled the list would pass the check of the final ids but fail
    // here: "same" would show 2 removed and 2 inserted in place of 0 and 0.
    EXPECT_EQ(removedRows, c.removed);
    EXPECT_EQ(insertedRows, c.inserted);

    QStringList expected;
    for (const Row& row : c.after) {
        expected << row.id;
    }
    // childIds leaves the placeholder out, so a refresh to an empty list compares equal to the
    // empty list of expected ids.
    EXPECT_EQ(childIds(model, QStringLiteral("c1")), expected);
    // Rows kept across the refresh keep their identity, so the view keeps its scroll position.
    if (expected.contains(lastId)) {
        ASSERT_TRUE(last.isValid());
        EXPECT_EQ(last.data(SidebarModel::IdRole).toString(), lastId);
    }
    // The lookup by id has to follow rows that shifted: in added_in_middle, "d" moves from row 2
    // to row 3 when "c" goes in before it.
    for (int i = 0; i < c.after.size(); ++i) {
        EXPECT_EQ(model.requestIndex(c.after[i].id).row(), i);
    }
}

// In replaced_middle "a" and "c" stay, "b" goes and "x" comes, so 1 and 1. The two placeholder
// cases also give 1 and 1: deleting the single request "a" removes its row and inserts the "no
// requests" line, and adding a first request does the reverse.
INSTANTIATE_TEST_SUITE_P(
    Changes, SidebarModelRefreshTest,
    testing::Values(RefreshCase{"added_in_middle", rows({"a", "b", "d"}), rows({"a", "b", "c", "d"}), 0, 1},
                    RefreshCase{"deleted_first", rows({"a", "b", "c"}), rows({"b", "c"}), 1, 0},
                    RefreshCase{"deleted_last", rows({"a", "b", "c"}), rows({"a", "b"}), 1, 0},
                    RefreshCase{"replaced_middle", rows({"a", "b", "c"}), rows({"a", "x", "c"}), 1, 1},
                    RefreshCase{"same", rows({"a", "b"}), rows({"a", "b"}), 0, 0},
                    RefreshCase{"last_deleted_leaves_placeholder", rows({"a"}), {}, 1, 1},
                    RefreshCase{"first_added_replaces_placeholder", {}, rows({"a"}), 1, 1}),
    [](const testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

TEST_F(SidebarModelTest, RenamedRequestIsUpdatedInPlace) {
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, rows({"a", "b"}));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The ids are the same in both lists, and the row is matched by id, so a new name is a change
    // of data and must not remove the row.
    QVector<Row> renamed = rows({"a", "b"});
    renamed[1].name = QStringLiteral("Users");
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, renamed);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(model.requestIndex(QStringLiteral("b")).data().toString(), QStringLiteral("Users"));
}

TEST_F(SidebarModelTest, NewCollectionListKeepsTheRequestsOfCollectionsThatRemain) {
    model.setRequests(QStringLiteral("c2"), LoadState::Loaded, rows({"r1"}));
    // c1 goes, c0 is new and c2 stays. c2 is at row 1 before and after, yet the row above it is
    // replaced, and its request r1 must survive without another setRequests.
    model.setCollections(rows({"c0", "c2"}));
    EXPECT_FALSE(model.collectionIndex(QStringLiteral("c1")).isValid());
    EXPECT_EQ(model.collectionIndex(QStringLiteral("c2")).row(), 1);
    EXPECT_EQ(childIds(model, QStringLiteral("c2")), QStringList{QStringLiteral("r1")});
    // The child's parent link must lead to the collection's current index after its neighbours
    // were replaced.
    EXPECT_EQ(model.requestIndex(QStringLiteral("r1")).parent(), model.collectionIndex(QStringLiteral("c2")));
}

TEST_F(SidebarModelTest, DeletedCollectionTakesItsRequestRowsWithIt) {
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, rows({"r1"}));
    model.setCollections(rows({"c2"}));
    // Removing a collection must also drop its requests from the lookup by id, or requestIndex
    // would go on answering for a row that is gone.
    EXPECT_FALSE(model.requestIndex(QStringLiteral("r1")).isValid());
}

TEST_F(SidebarModelTest, OnlyTheSelectedRequestIsMarkedSelected) {
    model.setRequests(QStringLiteral("c1"), LoadState::Loaded, rows({"r1", "r2"}));
    model.setSelectedRequestId(QStringLiteral("r2"));
    EXPECT_FALSE(model.requestIndex(QStringLiteral("r1")).data(SidebarModel::SelectedRole).toBool());
    EXPECT_TRUE(model.requestIndex(QStringLiteral("r2")).data(SidebarModel::SelectedRole).toBool());
    // An empty optional clears the selection, so r2 loses its mark without another request taking
    // it over.
    model.setSelectedRequestId(std::nullopt);
    EXPECT_FALSE(model.requestIndex(QStringLiteral("r2")).data(SidebarModel::SelectedRole).toBool());
}

} // namespace
} // namespace vantiro

namespace vantiro {
namespace {

using Row = SidebarModel::Row;
using RowKind = SidebarModel::RowKind;

// Every row below `parent`, depth first, as "Name/Name/Name" paths.
QStringList flatten(const SidebarModel& model, const QModelIndex& parent = QModelIndex(), const QString& prefix = {}) {
    QStringList paths;
    for (int i = 0; i < model.rowCount(parent); ++i) {
        const QModelIndex child = model.index(i, 0, parent);
        // The placeholder is written as "(none)", so the expected trees do not depend on the text
        // the model shows for it.
        const bool placeholder = child.data(SidebarModel::KindRole).toInt() == static_cast<int>(RowKind::NoRequests);
        const QString path = prefix + (placeholder ? QStringLiteral("(none)") : child.data().toString());
        paths << path;
        // The path of this row plus a slash is the prefix one level down: "Shop" passes "Shop/"
        // on, which gives "Shop/Orders". The recursion ends at rows without children. It walks the
        // model and not a view, so closed rows are listed too.
        paths << flatten(model, child, path + u'/');
    }
    return paths;
}

// Collection "Shop": folders Users { Admin { Delete user }, List users } and Orders { Create order },
// and Health at the root; collection "Other" is empty.
class SidebarTreeTest : public testing::Test {
protected:
    void SetUp() override {
        model.setCollections(
            {{QStringLiteral("shop"), QStringLiteral("Shop")}, {QStringLiteral("other"), QStringLiteral("Other")}});
        model.setContents(QStringLiteral("shop"), SidebarModel::LoadState::Loaded, folders, requests);
        // Loaded with nothing in it, so this collection shows the placeholder line, listed as
        // "Other/(none)".
        model.setContents(QStringLiteral("other"), SidebarModel::LoadState::Loaded, {}, {});
        // URLs and methods are given by request id, apart from the rows. health and list get no
        // method here and so show as GET.
        model.setRequestUrl(QStringLiteral("health"), QStringLiteral("https://api/health"));
        model.setRequestUrl(QStringLiteral("list"), QStringLiteral("https://api/users"));
        model.setRequestUrl(QStringLiteral("delete"), QStringLiteral("https://api/users/1"));
        model.setRequestUrl(QStringLiteral("create"), QStringLiteral("https://api/orders"));
        model.setRequestMethod(QStringLiteral("delete"), QStringLiteral("DELETE"));
        model.setRequestMethod(QStringLiteral("create"), QStringLiteral("POST"));
    }

    // An empty parent puts the row at the root of its collection; otherwise parent is the id of a
    // folder.
    static Row row(const char* id, const char* name, const char* parent, int order) {
        return {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(parent), order};
    }

    // Orders comes before Users by sort order; Users' name would put it first.
    QVector<Row> folders{row("users", "Users", "", 1), row("admin", "Admin", "users", 0),
                         row("orders", "Orders", "", 0)};
    // The tests below change this list by position: [1] is "List users" and [3] is "Create order".
    // Append new requests at the end or adapt those tests.
    QVector<Row> requests{row("health", "Health", "", 0), row("list", "List users", "users", 0),
                          row("delete", "Delete user", "admin", 0), row("create", "Create order", "orders", 0)};
    SidebarModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SidebarTreeTest, LevelsShowFoldersFirstThenRequestsEachBySortOrderThenName) {
    EXPECT_EQ(
        flatten(model),
        (QStringList{QStringLiteral("Shop"), QStringLiteral("Shop/Orders"), QStringLiteral("Shop/Orders/Create order"),
                     QStringLiteral("Shop/Users"), QStringLiteral("Shop/Users/Admin"),
                     QStringLiteral("Shop/Users/Admin/Delete user"), QStringLiteral("Shop/Users/List users"),
                     QStringLiteral("Shop/Health"), QStringLiteral("Other"), QStringLiteral("Other/(none)")}));
    // Ties in sort order keep the order of the list, which storage gives by name.
    QVector<Row> tied = requests;
    // Beta's order of -1 puts it ahead of the rest although it comes late in the list. Health,
    // Alpha and Gamma tie at 0 and keep their list order, so Health stays before Alpha; a model
    // that compared names on a tie would swap them.
    tied.push_back(row("a", "Alpha", "", 0));
    tied.push_back(row("b", "Beta", "", -1));
    tied.push_back(row("c", "Gamma", "", 0));
    model.setContents(QStringLiteral("shop"), SidebarModel::LoadState::Loaded, folders, tied);
    const QModelIndex shop = model.collectionIndex(QStringLiteral("shop"));
    QStringList rootRequests;
    // Starts at 2 because the folders Orders and Users take rows 0 and 1 of Shop.
    for (int i = 2; i < model.rowCount(shop); ++i) {
        rootRequests << model.index(i, 0, shop).data().toString();
    }
    EXPECT_EQ(rootRequests, (QStringList{QStringLiteral("Beta"), QStringLiteral("Health"), QStringLiteral("Alpha"),
                                         QStringLiteral("Gamma")}));
}

TEST_F(SidebarTreeTest, FoldersCountTheRequestsBelowThemAtAnyDepth) {
    // Users holds "List users" itself and "Delete user" through Admin, so 2. The collection counts
    // its 4 requests at whatever depth they lie, and folders are not counted.
    EXPECT_EQ(model.folderIndex(QStringLiteral("users")).data(SidebarModel::CountRole).toInt(), 2);
    EXPECT_EQ(model.folderIndex(QStringLiteral("admin")).data(SidebarModel::CountRole).toInt(), 1);
    EXPECT_EQ(model.collectionIndex(QStringLiteral("shop")).data(SidebarModel::CountRole).toInt(), 4);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVector<Row> moved = requests;
    moved[1].parentId = QStringLiteral("orders"); // List users into Orders
    model.setContents(QStringLiteral("shop"), SidebarModel::LoadState::Loaded, folders, moved);
    // Just "Delete user" in Admin is left below Users, while Orders now holds "Create order" and
    // "List users".
    EXPECT_EQ(model.folderIndex(QStringLiteral("users")).data(SidebarModel::CountRole).toInt(), 1);
    EXPECT_EQ(model.folderIndex(QStringLiteral("orders")).data(SidebarModel::CountRole).toInt(), 2);
    // Two folders have a new count and their rows must be announced, or a view would go on drawing
    // the old numbers. Further signals are accepted.
    EXPECT_GE(changed.count(), 2);
}

TEST_F(SidebarTreeTest, AMoveKeepsEveryOtherRowAndWhatIsExpanded) {
    model.setExpanded(QStringLiteral("admin"), true);
    // Persistent indexes stay valid only if the model moves or keeps the rows; a reset or a
    // removal with reinsertion would leave them invalid.
    const QPersistentModelIndex admin = model.folderIndex(QStringLiteral("admin"));
    const QPersistentModelIndex health = model.requestIndex(QStringLiteral("health"));
    QVector<Row> moved = requests;
    moved[3].parentId = QString(); // Create order out to the root
    model.setContents(QStringLiteral("shop"), SidebarModel::LoadState::Loaded, folders, moved);
    ASSERT_TRUE(admin.isValid());
    ASSERT_TRUE(health.isValid());
    EXPECT_EQ(admin.data(SidebarModel::IdRole).toString(), QStringLiteral("admin"));
    EXPECT_TRUE(admin.data(SidebarModel::ExpandedRole).toBool());
    EXPECT_EQ(model.requestIndex(QStringLiteral("create")).parent(), model.collectionIndex(QStringLiteral("shop")));
    // A folder that was emptied has no children, so no expand arrow. That differs from an empty
    // collection, which gets a placeholder row.
    EXPECT_FALSE(model.hasChildren(model.folderIndex(QStringLiteral("orders"))));
}

// Folders whose parent links do not lead up to the root, with the tree that should come out of
// them.
struct BrokenParentCase {
    const char* name;
    QVector<Row> folders;
    QStringList expected; // the whole tree of the collection, flattened
};

// Does not build on SidebarTreeTest, because that fixture's SetUp would add the rows of Shop and
// Other to the flattened tree.
class SidebarBrokenParentTest : public testing::TestWithParam<BrokenParentCase> {
protected:
    SidebarModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_P(SidebarBrokenParentTest, FolderShowsAtTheCollectionRootAndNothingIsLost) {
    model.setCollections({{QStringLiteral("c"), QStringLiteral("C")}});
    // The same request in all cases, always inside folder "x". It must show below x wherever x
    // ends up, and at the collection root when there is no x.
    const QVector<Row> requests{{QStringLiteral("r"), QStringLiteral("R"), QStringLiteral("x"), 0}};
    model.setContents(QStringLiteral("c"), SidebarModel::LoadState::Loaded, GetParam().folders, requests);
    EXPECT_EQ(flatten(model), GetParam().expected);
}

// The name is the id in capitals, so folder "x" shows as "X" in a path. The equal sort orders keep
// the folders in list order, X before Y.
Row folderRow(const char* id, const char* parent) {
    return {QString::fromUtf8(id), QString::fromUtf8(id).toUpper(), QString::fromUtf8(parent), 0};
}

// In OwnParent, x names itself and lands at the root like a folder whose parent is gone. In the
// two-cycle, x and y point at each other and both go to the root, while z keeps its parent y,
// which gives "C/Y/Z".
INSTANTIATE_TEST_SUITE_P(
    Cases, SidebarBrokenParentTest,
    testing::Values(BrokenParentCase{"MissingParent",
                                     {folderRow("x", "gone")},
                                     {QStringLiteral("C"), QStringLiteral("C/X"), QStringLiteral("C/X/R")}},
                    BrokenParentCase{"OwnParent",
                                     {folderRow("x", "x")},
                                     {QStringLiteral("C"), QStringLiteral("C/X"), QStringLiteral("C/X/R")}},
                    // Both folders of a two-cycle at the root; a folder hanging below the cycle stays where it is.
                    BrokenParentCase{"TwoCycleWithABranch",
                                     {folderRow("x", "y"), folderRow("y", "x"), folderRow("z", "y")},
                                     {QStringLiteral("C"), QStringLiteral("C/X"), QStringLiteral("C/X/R"),
                                      QStringLiteral("C/Y"), QStringLiteral("C/Y/Z")}},
                    BrokenParentCase{"RequestInMissingFolder", {}, {QStringLiteral("C"), QStringLiteral("C/R")}}),
    [](const testing::TestParamInfo<BrokenParentCase>& info) { return std::string(info.param.name); });

struct FilterCase {
    const char* name;
    const char* query;
    QStringList visible;
};

class SidebarFilterTest : public SidebarTreeTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(SidebarFilterTest, ShowsTheMatchesWithTheFoldersLeadingToThem) {
    model.setFilter(QString::fromUtf8(GetParam().query));
    EXPECT_EQ(flatten(model), GetParam().visible);
    model.setFilter(QString());
    // The 10 rows are the full tree: Shop with its 7 rows, Other and its placeholder. Clearing the
    // filter must bring them back without new contents being set.
    EXPECT_EQ(flatten(model).size(), 10);
}

// Words are split at spaces and must all match the same request, though in different places: in
// "delete /1" the name gives "delete" and the URL ending "users/1" gives "/1". "health post" shows
// nothing because no request has both, and a query of blanks has no words and so filters nothing.
// "ADMIN" brings Users just as the way to Admin, so "List users" stays hidden.
INSTANTIATE_TEST_SUITE_P(
    Queries, SidebarFilterTest,
    testing::Values(
        FilterCase{"NameOfARequest", "health", {QStringLiteral("Shop"), QStringLiteral("Shop/Health")}},
        FilterCase{"MethodCaseInsensitive",
                   "post",
                   {QStringLiteral("Shop"), QStringLiteral("Shop/Orders"), QStringLiteral("Shop/Orders/Create order")}},
        FilterCase{"EveryWordSomewhere",
                   "delete /1",
                   {QStringLiteral("Shop"), QStringLiteral("Shop/Users"), QStringLiteral("Shop/Users/Admin"),
                    QStringLiteral("Shop/Users/Admin/Delete user")}},
        FilterCase{"UrlOnly",
                   "api/users",
                   {QStringLiteral("Shop"), QStringLiteral("Shop/Users"), QStringLiteral("Shop/Users/Admin"),
                    QStringLiteral("Shop/Users/Admin/Delete user"), QStringLiteral("Shop/Users/List users")}},
        // A folder whose own name matches brings all it holds.
        FilterCase{"FolderName",
                   "ADMIN",
                   {QStringLiteral("Shop"), QStringLiteral("Shop/Users"), QStringLiteral("Shop/Users/Admin"),
                    QStringLiteral("Shop/Users/Admin/Delete user")}},
        FilterCase{"WordsMustAllMatch", "health post", {}}, FilterCase{"NothingMatches", "zzz", {}},
        FilterCase{"BlankShowsAll",
                   "   ",
                   {QStringLiteral("Shop"), QStringLiteral("Shop/Orders"), QStringLiteral("Shop/Orders/Create order"),
                    QStringLiteral("Shop/Users"), QStringLiteral("Shop/Users/Admin"),
                    QStringLiteral("Shop/Users/Admin/Delete user"), QStringLiteral("Shop/Users/List users"),
                    QStringLiteral("Shop/Health"), QStringLiteral("Other"), QStringLiteral("Other/(none)")}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(SidebarTreeTest, FilterMarksNameMatchesAndForgetsWhatItCollapsed) {
    // Opened before the filter is set, so that there is a kept state to compare with afterwards.
    model.setExpanded(QStringLiteral("users"), true);
    model.setFilter(QStringLiteral("user"));
    EXPECT_EQ(model.requestIndex(QStringLiteral("list")).data(SidebarModel::MatchWordsRole).toStringList(),
              QStringList{QStringLiteral("user")});
    // "Create order" has no match for "user" in its name, method or URL, so the filter may have
    // taken its row away. Data of an invalid index is null as well, so both outcomes pass.
    EXPECT_TRUE(model.requestIndex(QStringLiteral("create")).data(SidebarModel::MatchWordsRole).isNull() ||
                !model.requestIndex(QStringLiteral("create")).isValid());
    // Everything shown starts open; closing a row then does not touch the kept state.
    EXPECT_TRUE(model.isExpanded(QStringLiteral("orders")));
    model.setExpanded(QStringLiteral("users"), false);
    model.setFilter(QString());
    EXPECT_TRUE(model.isExpanded(QStringLiteral("users")));
    // Orders counted as open while the filter was on, but nobody had opened it before, so it must
    // be closed again.
    EXPECT_FALSE(model.isExpanded(QStringLiteral("orders")));
}

// One drop: what is dragged, where it is let go, and the move that should be asked for. For a
// refused drop, folderId and position are not looked at.
struct DropCase {
    const char* name;
    const char* movedTag; // "folder" or "request"
    const char* movedId;
    const char* targetId; // a collection or folder id; empty: the top level
    int row;              // -1: onto the target
    bool accepted;
    const char* folderId; // of the place asked for
    int position;
};

class SidebarDropTest : public SidebarTreeTest, public testing::WithParamInterface<DropCase> {};

TEST_P(SidebarDropTest, AsksForTheMoveOfTheDroppedRow) {
    const DropCase& c = GetParam();
    QMimeData data;
    // The payload is the tag, a line break and the id in UTF-8, for example "request" and "health"
    // on two lines.
    data.setData(SidebarModel::kMimeType,
                 (QString::fromUtf8(c.movedTag) + u'\n' + QString::fromUtf8(c.movedId)).toUtf8());
    // Folders are tried first, then collections. An id that is neither leaves the index invalid,
    // which Qt reads as the top level.
    QModelIndex target = model.folderIndex(QString::fromUtf8(c.targetId));
    if (!target.isValid()) {
        target = model.collectionIndex(QString::fromUtf8(c.targetId));
    }
    QSignalSpy asked(&model, &SidebarModel::moveRequested);
    // Both calls must give the same answer: the first decides what the view shows while hovering,
    // the second acts on the drop.
    EXPECT_EQ(model.canDropMimeData(&data, Qt::MoveAction, c.row, 0, target), c.accepted);
    EXPECT_EQ(model.dropMimeData(&data, Qt::MoveAction, c.row, 0, target), c.accepted);
    // An accepted drop asks through the signal exactly once, although canDropMimeData ran too; a
    // refused one must stay silent.
    ASSERT_EQ(asked.count(), c.accepted ? 1 : 0);
    if (c.accepted) {
        EXPECT_EQ(asked.at(0).at(1).toString(), QString::fromUtf8(c.movedId));
        EXPECT_EQ(asked.at(0).at(2).toString(), QStringLiteral("shop"));
        EXPECT_EQ(asked.at(0).at(3).toString(), QString::fromUtf8(c.folderId));
        EXPECT_EQ(asked.at(0).at(4).toInt(), c.position);
    }
}

// The position for a drop that names no place among the rows, such as one onto a folder or below
// the last row: put it at the end.
constexpr int kAtEnd = std::numeric_limits<int>::max();

// Rows count folders and requests together, positions count within one kind. Row 2 of Shop lies
// after its 2 folders, so the request position is 2 - 2 = 0. Users shows Admin and then "List
// users", so a folder dropped at row 1 gets position 1, behind Admin. FolderBelowItself is refused
// because Admin lies inside Users, and the move would cut both off from the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidebarDropTest,
    testing::Values(DropCase{"RequestOntoFolder", "request", "health", "admin", -1, true, "admin", kAtEnd},
                    DropCase{"RequestOntoCollection", "request", "list", "shop", -1, true, "", kAtEnd},
                    // Shop's rows: Orders, Users, Health; above Health is the first request place.
                    DropCase{"RequestBetweenRows", "request", "create", "shop", 2, true, "", 0},
                    DropCase{"RequestBelowTheLastRow", "request", "create", "shop", 3, true, "", kAtEnd},
                    DropCase{"FolderAboveItsSibling", "folder", "users", "shop", 0, true, "", 0},
                    // Among requests, a folder lands after the last folder.
                    DropCase{"FolderAmongRequests", "folder", "orders", "users", 1, true, "users", 1},
                    DropCase{"FolderIntoItself", "folder", "users", "users", -1, false, "", 0},
                    DropCase{"FolderBelowItself", "folder", "users", "admin", -1, false, "", 0},
                    DropCase{"OntoTheTopLevel", "request", "health", "", 0, false, "", 0},
                    DropCase{"UnknownRow", "request", "ghost", "shop", -1, false, "", 0}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
