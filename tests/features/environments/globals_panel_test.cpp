#include "environment_editor_fixture.h"

#include "domain/repositories/global_variable_repository.h"
#include "widgets/placeholder_context.h"

#include <QPushButton>

namespace vantiro {
namespace {

using test_support::EnvironmentEditorFixture;

class GlobalsPanelTest : public EnvironmentEditorFixture {
protected:
    static GlobalVariableRepository& globals() { return AppContext::instance().globalVariableRepository(); }
    std::string storedGlobal(const std::string& key) const {
        for (const GlobalVariable& global : globals().getByWorkspaceId(workspace.id)) {
            if (global.key == key) {
                return global.value;
            }
        }
        return "<none>";
    }
};

// The Globals entry shows the workspace's globals in the variables table, even with no environment at all; typed
// values are stored in the globals, and choosing an environment goes back to its values.
TEST_F(GlobalsPanelTest, GlobalsEntry_EditsTheGlobalsWithTheSameTable) {
    globals().setValue(workspace.id, "region", "eu");
    start();
    QPushButton* entry = leftPanel()->globalsButton();
    ASSERT_TRUE(QTest::qWaitFor([entry] { return entry->isVisible(); }, 3000));
    QTest::mouseClick(entry, Qt::LeftButton);
    EXPECT_TRUE(rightPanel()->showsGlobals());
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(rightPanel()->headerText(), QStringLiteral("Global variables"));
    const std::string id = globals().getByWorkspaceId(workspace.id).at(0).id;
    EXPECT_EQ(rowText(id), QStringLiteral("eu"));

    ASSERT_NE(typeInto(id, QStringLiteral("-west")), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedGlobal("region") == "eu-west"; }, 3000));
    EXPECT_TRUE(repository().getVariablesByWorkspaceId(workspace.id).empty()) << "no environment variable was made";

    // An environment card brings its own values back.
    const Environment dev = addEnvironment("Dev", true);
    const EnvironmentVariable host = addVariable("host");
    setValue(host, dev, "h");
    scope->invalidate(environmentListProvider(workspaceId));
    scope->invalidate(variableListProvider(workspaceId));
    ASSERT_TRUE(waitForCards(1));
    QTest::mouseClick(leftPanel()->cards().at(0), Qt::LeftButton);
    EXPECT_FALSE(rightPanel()->showsGlobals());
    EXPECT_FALSE(entry->isChecked());
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(rowText(host.id), QStringLiteral("h"));
}

// A placeholder's "Add to environment" asks the editor to show the new variable: its value field opens, focused.
TEST_F(GlobalsPanelTest, FocusRequest_OpensTheVariablesField) {
    addEnvironment("Dev", true);
    addVariable("host");
    const EnvironmentVariable added = addVariable("tenant");
    start();
    QTest::mouseClick(leftPanel()->globalsButton(), Qt::LeftButton);
    auto focus = scope->watch(variableFocusProvider(workspaceId));
    focus->request(QString::fromStdString(added.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->openFieldFor(QString::fromStdString(added.id)) != nullptr; }, 3000));
    EXPECT_FALSE(rightPanel()->showsGlobals());
    EXPECT_TRUE(focus->state().isEmpty());
}

} // namespace
} // namespace vantiro
