/*
 * Tests HeaderTable as a controlled widget: a user action makes it report a whole new list through
 * rowsChanged, and it shows what its owner passes back to setRows. The fixture plays that owner,
 * recording reports and returning them at once, so an action in a test runs the full loop before
 * the next line. The tests cover adding, removing, editing and disabling rows, then row layout,
 * focus and tab order, and finally the texts per language. The language is process-wide state that
 * the fixture resets after each test.
 */
#include "core/i18n/app_localizations.h"
#include "widgets/header_field.h"
#include "widgets/header_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace vantiro {

// gtest finds this printer through the argument's type, so it sits in vantiro and not in the
// unnamed namespace below, where that lookup would miss it. It makes failed list comparisons
// readable; enabled prints as 1 or 0.
void PrintTo(const HeaderRow& row, std::ostream* os) {
    *os << "{" << row.key.toStdString() << ", " << row.value.toStdString() << ", " << row.enabled << "}";
}

namespace {

// A table driven the way its owner drives it: every reported list is recorded and handed straight back.
class HeaderTableTest : public testing::Test {
protected:
    // The language outlives the table, so without this reset a Spanish case would change the
    // labels that later tests expect in English.
    void TearDown() override { AppLocalizations::setCurrentLanguage(QStringLiteral("en")); }

    // Builds and shows a table that holds the given rows. A second call in one test replaces the
    // table but keeps the reports collected so far.
    void make(const HeaderRows& rows, HeaderTable::Texts texts = {QStringLiteral("Nothing here")}) {
        table = std::make_unique<HeaderTable>(texts);
        // Connected before the first setRows, so a report caused by setRows itself would be
        // recorded and would upset the exact counts in the tests.
        QObject::connect(table.get(), &HeaderTable::rowsChanged, [this](const HeaderRows& next) {
            reports.push_back(next);
            // Runs inside the signal, while the button or field that caused it is still handling
            // its event. The table must therefore cope with being given new rows, even fewer rows,
            // at that moment.
            table->setRows(next);
        });
        table->setRows(rows);
        table->resize(600, 400);
        table->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
    }

    std::unique_ptr<HeaderTable> table;
    std::vector<HeaderRows> reports;
};

TEST_F(HeaderTableTest, NoRows_ShowsOnlyTheEmptyStateAndItsButtonReportsOneBlankRow) {
    make({});
    ASSERT_TRUE(table->showsEmptyState());
    auto* label = table->findChild<QLabel*>(QStringLiteral("headerTableEmptyLabel"));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("Nothing here"));
    EXPECT_FALSE(table->findChild<QWidget*>(QStringLiteral("headerTableTitleLine"))->isVisible());
    EXPECT_EQ(table->addButton()->text(), QStringLiteral("Add Header"));

    // The click only asks for a row: the line appears because the fixture hands the reported list
    // back.
    QTest::mouseClick(table->addButton(), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (HeaderRows{HeaderRow{}}));
    EXPECT_FALSE(table->showsEmptyState());
    EXPECT_EQ(table->lineCount(), 1);
}

TEST_F(HeaderTableTest, RemovingTheOnlyRow_ReportsAnEmptyList) {
    make({{QStringLiteral("Accept"), QStringLiteral("*/*"), true}});
    QTest::mouseClick(table->removeButton(0), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].isEmpty());
    // No event loop runs between these statements, so deferred deletions have to be flushed by
    // hand before the lines are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(table->showsEmptyState());
    EXPECT_EQ(table->lineCount(), 0);
}

// The owner sets the rows again after every letter, so this checks that the round trip does not
// disturb the field being typed in.
TEST_F(HeaderTableTest, TypingTwoLetters_ReportsEachAndKeepsTheCursorAfterTheLast) {
    make({HeaderRow{}});
    HeaderField* key = table->keyField(0);
    key->setFocus();
    QTest::keyClicks(key, QStringLiteral("ab"));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0][0].key, QStringLiteral("a"));
    EXPECT_EQ(reports[1][0].key, QStringLiteral("ab"));
    EXPECT_EQ(key->text(), QStringLiteral("ab"));
    EXPECT_EQ(key->cursorPosition(), 2);

    // A selection survives the owner handing back the same text.
    key->setSelection(0, 1);
    // QLineEdit::setText would drop the selection, so the table has to leave a field alone when
    // its text is already right.
    table->setRows(reports.back());
    EXPECT_EQ(key->selectedText(), QStringLiteral("a"));
}

// After the first row goes, k2 and k3 must appear at indexes 0 and 1 with their values and check
// marks, and later edits must use the new indexes.
TEST_F(HeaderTableTest, RemovingTheFirstOfThree_ShowsTheOtherRowsMovedUp) {
    make({{QStringLiteral("k1"), QStringLiteral("v1"), true},
          {QStringLiteral("k2"), QStringLiteral("v2"), false},
          {QStringLiteral("k3"), QStringLiteral("v3"), true}});
    QTest::mouseClick(table->removeButton(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(reports.size(), 1u);
    // The extra parentheses keep the commas inside the braces from being read as macro arguments.
    EXPECT_EQ(reports[0], (HeaderRows{{QStringLiteral("k2"), QStringLiteral("v2"), false},
                                      {QStringLiteral("k3"), QStringLiteral("v3"), true}}));
    ASSERT_EQ(table->lineCount(), 2);
    EXPECT_EQ(table->keyField(0)->text(), QStringLiteral("k2"));
    EXPECT_EQ(table->valueField(0)->text(), QStringLiteral("v2"));
    EXPECT_FALSE(table->enabledBox(0)->isChecked());
    EXPECT_EQ(table->keyField(1)->text(), QStringLiteral("k3"));
    EXPECT_TRUE(table->enabledBox(1)->isChecked());

    // The moved-up lines report against their new rows.
    table->valueField(1)->end(false);
    // The line now at index 1 held row 2 before the removal. An index remembered from then would
    // point past the end of the two-row list.
    QTest::keyClicks(table->valueField(1), QStringLiteral("x"));
    EXPECT_EQ(reports.back()[1].value, QStringLiteral("v3x"));
    EXPECT_EQ(reports.back()[0].value, QStringLiteral("v2"));
}

// The edits build on each other: row b is unchecked, then gets the value "2" while staying
// unchecked, and then a blank row follows it. An edit based on an outdated list would lose one of
// the earlier changes.
TEST_F(HeaderTableTest, CheckboxValueAndAdd_EachReportAWholeNewList) {
    const HeaderRows start{{QStringLiteral("a"), QStringLiteral("1"), true}, {QStringLiteral("b"), QString(), true}};
    make(start);
    QTest::mouseClick(table->enabledBox(1), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (HeaderRows{start[0], {QStringLiteral("b"), QString(), false}}));

    QTest::keyClicks(table->valueField(1), QStringLiteral("2"));
    EXPECT_EQ(reports.back(), (HeaderRows{start[0], {QStringLiteral("b"), QStringLiteral("2"), false}}));

    QTest::mouseClick(table->addButton(), Qt::LeftButton);
    EXPECT_EQ(reports.back(), (HeaderRows{start[0], {QStringLiteral("b"), QStringLiteral("2"), false}, HeaderRow{}}));
    EXPECT_EQ(table->lineCount(), 3);
}

// A dense grid: about ten rows in 300 px, rows separated only by their own thin line.
TEST_F(HeaderTableTest, Rows_AreDenseAndAdjoining) {
    make({{QStringLiteral("a"), QStringLiteral("1"), true}, {QStringLiteral("b"), QStringLiteral("2"), true}});
    const QWidget* first = table->keyField(0)->parentWidget();
    const QWidget* second = table->keyField(1)->parentWidget();
    // At 26 px or less, ten rows take at most 260 px, which leaves room for the title line within
    // 300.
    EXPECT_LE(first->height(), 26);
    EXPECT_EQ(second->y(), first->y() + first->height()) << "no gap between rows";
    EXPECT_EQ(table->keyField(0)->height(), HeaderField::kHeight);
}

// Reads the colour from the fields' palettes, with the enabled row as the reference, so no fixed
// colour is assumed.
TEST_F(HeaderTableTest, UncheckedRow_IsDimmedAndCheckingItAgainRestoresIt) {
    make({{QStringLiteral("a"), QStringLiteral("1"), true}, {QStringLiteral("b"), QStringLiteral("2"), false}});
    const auto textColour = [](const HeaderField* field) { return field->palette().color(QPalette::Text); };
    EXPECT_NE(textColour(table->keyField(1)), textColour(table->keyField(0)));
    EXPECT_EQ(textColour(table->valueField(1)), textColour(table->keyField(1)));
    QTest::mouseClick(table->enabledBox(1), Qt::LeftButton);
    EXPECT_EQ(textColour(table->keyField(1)), textColour(table->keyField(0)));
}

TEST_F(HeaderTableTest, RemoveCross_ShowsOnlyOnTheRowBeingEdited) {
    make({{QStringLiteral("a"), QStringLiteral("1"), true}, {QStringLiteral("b"), QStringLiteral("2"), true}});
    // A field gets keyboard focus only in an active window, and activation is asynchronous, hence
    // the wait below.
    table->activateWindow();
    table->valueField(1)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return table->valueField(1)->hasFocus(); }, 3000));
    // The cross is hidden by clearing the button's icon, not by hiding the button, so the layout
    // does not shift as focus moves between rows.
    EXPECT_FALSE(table->removeButton(1)->icon().isNull());
    EXPECT_TRUE(table->removeButton(0)->icon().isNull());
    // Hidden or not, the cross keeps its place and still removes its row.
    QTest::mouseClick(table->removeButton(0), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (HeaderRows{{QStringLiteral("b"), QStringLiteral("2"), true}}));
}

// The check box and the remove button are not tab stops: from the value of row 0, one Tab must
// land on the key of row 1.
TEST_F(HeaderTableTest, Tab_MovesFromKeyToValueToTheNextRowsKey) {
    make({HeaderRow{}, HeaderRow{}});
    table->activateWindow();
    table->keyField(0)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return table->keyField(0)->hasFocus(); }, 2000));
    // Sent to whichever widget has the focus, so that each step starts where the previous one
    // really ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(table->valueField(0)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(table->keyField(1)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(table->valueField(1)->hasFocus());
}

struct LanguageCase {
    const char* code;
    const char* addLabel;
    const char* removeTooltip;
    const char* keyTitle;
    const char* valueTitle;
};

// Adds the parameter through WithParamInterface because HeaderTableTest already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class HeaderTableLanguageTest : public HeaderTableTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(HeaderTableLanguageTest, DefaultTexts_FollowTheLanguageAndHintsIgnoreCustomTitles) {
    // Set before the table is built, so that its default texts are requested in this language.
    AppLocalizations::setCurrentLanguage(QString::fromLatin1(GetParam().code));
    make({HeaderRow{}});
    EXPECT_EQ(table->addButton()->text(), QString::fromUtf8(GetParam().addLabel));
    EXPECT_EQ(table->removeButton(0)->toolTip(), QString::fromUtf8(GetParam().removeTooltip));
    EXPECT_EQ(table->findChild<QLabel*>(QStringLiteral("headerTableKeyTitleLabel"))->text(),
              QString::fromUtf8(GetParam().keyTitle));
    EXPECT_EQ(table->findChild<QLabel*>(QStringLiteral("headerTableValueTitleLabel"))->text(),
              QString::fromUtf8(GetParam().valueTitle));
    EXPECT_EQ(table->keyField(0)->placeholderText(), QString::fromUtf8(GetParam().keyTitle));
    EXPECT_EQ(table->valueField(0)->placeholderText(), QString::fromUtf8(GetParam().valueTitle));

    // The same language with custom texts: the title becomes "Name" and the tooltip "Drop", while
    // the hint inside the field stays "Key" or "Clave".
    make({HeaderRow{}}, {QStringLiteral("none"), QStringLiteral("Add"), QStringLiteral("Drop"), QStringLiteral("Name"),
                         QStringLiteral("Val")});
    EXPECT_EQ(table->findChild<QLabel*>(QStringLiteral("headerTableKeyTitleLabel"))->text(), QStringLiteral("Name"));
    EXPECT_EQ(table->removeButton(0)->toolTip(), QStringLiteral("Drop"));
    EXPECT_EQ(table->keyField(0)->placeholderText(), QString::fromUtf8(GetParam().keyTitle));
    EXPECT_EQ(table->valueField(0)->placeholderText(), QString::fromUtf8(GetParam().valueTitle));
}

INSTANTIATE_TEST_SUITE_P(Languages, HeaderTableLanguageTest,
                         testing::Values(LanguageCase{"en", "Add Header", "Remove header", "Key", "Value"},
                                         LanguageCase{"es", "Añadir cabecera", "Eliminar cabecera", "Clave", "Valor"}),
                         [](const auto& info) { return std::string(info.param.code); });

} // namespace
} // namespace vantiro
