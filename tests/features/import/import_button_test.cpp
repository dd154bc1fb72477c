/*
 * Follows an import from the button on the home screen to what the user sees afterwards:
 * collections in the sidebar and environments in the selector's menu. openDialog() clicks the
 * button, importPath() enters a path and waits for the preview, and the test then confirms or
 * cancels. The outcome is read from the widgets and from the collection repository.
 */
#include "features/home/home_fixture.h"

#include "domain/repositories/collection_repository.h"
#include "features/home/selector_button.h"
#include "features/home/selector_menu.h"
#include "features/import/import_dialog.h"
#include "import_test_support.h"
#include "widgets/sidebar.h"
#include "widgets/sidebar_model.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

namespace vantiro {
namespace {

class ImportButtonTest : public HomeFixture {
protected:
    void TearDown() override {
        // An import may still be running on the global thread pool, so it is allowed to finish
        // before the base class takes down what it works with.
        QThreadPool::globalInstance()->waitForDone();
        HomeFixture::TearDown();
    }

    QToolButton* importButton() const { return find<QToolButton>("importButton"); }

    ImportDialog* openDialog() {
        QTest::mouseClick(importButton(), Qt::LeftButton);
        return waitFor<ImportDialog>("importDialog");
    }

    static void importPath(ImportDialog* dialog, const QString& path) {
        dialog->findChild<QLineEdit*>(QStringLiteral("pathLineEdit"))->setText(path);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("goButton")), Qt::LeftButton);
        // Both conditions are needed: not loading alone would also hold for an import that failed
        // and has no result. Such a failure ends here after ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isLoading() && dialog->result() != nullptr; }, 10000));
    }

    // Opens the menu, copies its texts and closes it again, so the call can be repeated. Without a
    // menu the list is empty.
    QStringList environmentMenuTexts() {
        QTest::mouseClick(find<SelectorButton>("environmentSelectorButton"), Qt::LeftButton);
        auto* menu = waitFor<SelectorMenu>("environmentSelectorMenu");
        QStringList texts;
        if (menu != nullptr) {
            for (int i = 0; i < menu->list()->count(); ++i) {
                texts.push_back(menu->list()->item(i)->text());
            }
            menu->close();
        }
        return texts;
    }
};

TEST_F(ImportButtonTest, WithoutAnActiveWorkspace_TheButtonIsHidden) {
    seed({"W"});
    start(std::nullopt);
    EXPECT_FALSE(importButton()->isVisible());
}

TEST_F(ImportButtonTest, WithAnActiveWorkspace_TheButtonIsShownWithItsTooltip) {
    const auto stored = seed({"W"});
    start(stored[0].id);
    EXPECT_TRUE(importButton()->isVisible());
    EXPECT_EQ(importButton()->toolTip(), QStringLiteral("Import"));
}

TEST_F(ImportButtonTest, CompletedImport_ShowsTheCollectionInTheSidebarAndTheEnvironmentInTheChipMenu) {
    const auto stored = seed({"W"});
    start(stored[0].id);
    ImportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->workspaceId(), QString::fromStdString(stored[0].id));
    EXPECT_TRUE(dialog->isModal());
    importPath(dialog, testDataPath("postman/shop.postman_collection.json"));

    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    SidebarModel* model = find<Sidebar>("sidebar")->model();
    // The row appears once the write has finished and the sidebar has been told, so the wait
    // covers both.
    ASSERT_TRUE(QTest::qWaitFor([model] { return model->rowCount() == 1; }, 10000));
    const QString collectionName = model->index(0, 0).data().toString();

    // An environment file brings environments only: no collection named after it.
    ImportDialog* second = openDialog();
    ASSERT_NE(second, nullptr);
    importPath(second, testDataPath("postman/staging.postman_environment.json"));
    QTest::mouseClick(second->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    // The menu is opened afresh on each try, because the environment arrives some time after the
    // click.
    EXPECT_TRUE(QTest::qWaitFor([this] { return environmentMenuTexts().contains(QStringLiteral("Staging")); }, 10000));
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), collectionName);
    EXPECT_EQ(AppContext::instance().collectionRepository().getByWorkspaceId(stored[0].id).size(), 1U);
}

TEST_F(ImportButtonTest, CancelledImport_WritesNothing) {
    const auto stored = seed({"W"});
    start(stored[0].id);
    ImportDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    importPath(dialog, testDataPath("postman/staging.postman_environment.json"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    EXPECT_EQ(findVisible<ImportDialog>("importDialog"), nullptr);
    EXPECT_EQ(find<Sidebar>("sidebar")->model()->rowCount(), 0);
    EXPECT_TRUE(AppContext::instance().collectionRepository().getByWorkspaceId(stored[0].id).empty());
    // The file holds environments and no collection, so the empty sidebar alone would not prove
    // that nothing was written. The menu does.
    EXPECT_FALSE(environmentMenuTexts().contains(QStringLiteral("Staging")));
}

} // namespace
} // namespace vantiro
