/*
 * Checks the cookie dialog and its editor through their Qt widgets, without showing them on
 * screen. The fixture fills an in-memory repository and opens the dialog on workspace "w"; tests
 * pick a row with choose(), call the dialog's methods, and compare the rows from shown() with the
 * repository and the shared jar. A second, parameterized group types text into a CookieEditDialog
 * and checks which input it refuses and how it normalizes the rest. Widgets are found by object
 * name, so renaming one in the dialog breaks these tests.
 */
#include "features/cookies/cookies_dialog.h"

#include "domain/repositories/cookie_repository.h"
#include "execution/workspace_cookies.h"
#include "services/cookie_jar.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTreeWidget>

#include <map>

namespace vantiro {
namespace {

class MemoryCookies final : public CookieRepository {
public:
    std::vector<Cookie> getByWorkspaceId(const std::string& workspaceId) override { return jars[workspaceId]; }
    void replaceAll(const std::string& workspaceId, const std::vector<Cookie>& cookies) override {
        jars[workspaceId] = cookies;
    }
    std::map<std::string, std::vector<Cookie>> jars;
};

// Takes the path last so that it can default to "/", whereas Cookie expects it third. The expiry
// of 0 makes a session cookie.
Cookie cookie(std::string domain, std::string name, std::string value, std::string path = "/") {
    return Cookie{std::move(domain), false, std::move(path), false, false, 0, std::move(name), std::move(value)};
}

class CookiesDialogTest : public ::testing::Test {
protected:
    // The jars are filled first, so the cookies are there when the dialog is built. Workspace
    // "other" has a cookie with the same domain and name, which would reveal a mix-up of
    // workspaces.
    void SetUp() override {
        repository.jars["w"] = {cookie("api.test", "sid", "s1"), cookie("api.test", "theme", "dark", "/app"),
                                cookie("cdn.test", "edge", "e1")};
        repository.jars["other"] = {cookie("api.test", "sid", "not-this-one")};
        dialog = std::make_unique<CookiesDialog>(cookies, "w");
    }

    // findChild() returns null if no tree has this object name, and the callers do not check for
    // that.
    QTreeWidget* tree() const { return dialog->findChild<QTreeWidget*>(QStringLiteral("cookiesTree")); }
    // "domain: name=value" for every cookie row, in the order shown.
    std::vector<std::string> shown() const {
        // The tree has two levels: domains on top and their cookies below, with the name in column
        // 0 and the value in column 1. A domain without cookies adds no row here.
        std::vector<std::string> rows;
        for (int d = 0; d < tree()->topLevelItemCount(); ++d) {
            const QTreeWidgetItem* domain = tree()->topLevelItem(d);
            for (int c = 0; c < domain->childCount(); ++c) {
                const QString row = domain->text(0) + u": " + domain->child(c)->text(0) + u'=' + domain->child(c)->text(1);
                rows.push_back(row.toStdString());
            }
        }
        return rows;
    }
    // Without a name the domain's own row is selected, which makes removeSelected() act on the
    // whole domain. If no row matches, FAIL() leaves just this helper: the calling test is marked
    // as failed but continues.
    void choose(const QString& domain, const QString& name = {}) {
        for (int d = 0; d < tree()->topLevelItemCount(); ++d) {
            QTreeWidgetItem* item = tree()->topLevelItem(d);
            if (item->text(0) != domain) {
                continue;
            }
            if (name.isEmpty()) {
                tree()->setCurrentItem(item);
                return;
            }
            for (int c = 0; c < item->childCount(); ++c) {
                if (item->child(c)->text(0) == name) {
                    tree()->setCurrentItem(item->child(c));
                    return;
                }
            }
        }
        FAIL() << "no row " << domain.toStdString() << " " << name.toStdString();
    }

    // The order matters: cookies is built on repository and the dialog on cookies. Destruction
    // runs in reverse, so the dialog goes before the objects it was given.
    MemoryCookies repository;
    WorkspaceCookies cookies{repository};
    std::unique_ptr<CookiesDialog> dialog;
};

TEST_F(CookiesDialogTest, ListsTheWorkspacesCookiesByDomainAndDeletesOneADomainOrAll) {
    EXPECT_EQ(shown(), (std::vector<std::string>{"api.test: sid=s1", "api.test: theme=dark", "cdn.test: edge=e1"}));
    // On a domain row, column 1 holds the number of cookies instead of a value.
    EXPECT_EQ(tree()->topLevelItem(0)->text(1), QStringLiteral("2 cookies"));

    choose(QStringLiteral("api.test"), QStringLiteral("theme"));
    dialog->removeSelected();
    EXPECT_EQ(shown(), (std::vector<std::string>{"api.test: sid=s1", "cdn.test: edge=e1"}));
    EXPECT_EQ(repository.jars["w"].size(), 2U) << "stored at once";
    // Both places need a check: the repository shows what is stored, and the jar from
    // WorkspaceCookies is the one shared with other users of the workspace.
    EXPECT_EQ(cookies.jar("w")->cookies().size(), 2U) << "the jar the sends use changed too";

    choose(QStringLiteral("cdn.test"));
    dialog->removeSelected();
    EXPECT_EQ(shown(), (std::vector<std::string>{"api.test: sid=s1"}));

    dialog->removeAll();
    EXPECT_TRUE(repository.jars["w"].empty());
    // findChild() is called without a name here and takes a QStackedWidget it finds, so a second
    // one in the dialog could change what this line looks at.
    EXPECT_EQ(dialog->findChild<QStackedWidget*>()->currentWidget()->objectName(), QStringLiteral("cookiesEmptyLabel"));
    EXPECT_EQ(repository.jars["other"].size(), 1U) << "another workspace's jar is untouched";
}

TEST_F(CookiesDialogTest, EditingACookiesNameReplacesItInsteadOfAddingASecond) {
    choose(QStringLiteral("api.test"), QStringLiteral("sid"));
    const std::optional<Cookie> chosen = dialog->selectedCookie();
    ASSERT_TRUE(chosen);
    // Edited as a copy, so that chosen still has the name "sid" when put() gets both.
    Cookie renamed = *chosen;
    renamed.name = "session";
    renamed.value = "s2";
    // The second argument tells put() which cookie is being edited. The new name alone does not
    // lead back to "sid", and the old cookie would remain next to "session".
    dialog->put(renamed, chosen);
    EXPECT_EQ(shown(), (std::vector<std::string>{"api.test: session=s2", "api.test: theme=dark", "cdn.test: edge=e1"}));
}

// The stored fields are compared only for accepted input, so the refused cases leave them empty.
struct EditCase {
    const char* name;
    const char* domain;
    const char* path;
    const char* cookieName;
    const char* value;
    bool accepted;
    const char* storedDomain;
    const char* storedPath;
};

class CookieEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(CookieEditTest, RefusesWhatACookieFileCannotHoldAndTidiesTheRest) {
    // Starts without a cookie to edit, so the values under test come from the fields set below.
    CookieEditDialog editor(std::nullopt);
    editor.findChild<QLineEdit*>(QStringLiteral("cookieDomainField"))->setText(QString::fromUtf8(GetParam().domain));
    editor.findChild<QLineEdit*>(QStringLiteral("cookiePathField"))->setText(QString::fromUtf8(GetParam().path));
    editor.findChild<QLineEdit*>(QStringLiteral("cookieNameField"))->setText(QString::fromUtf8(GetParam().cookieName));
    editor.findChild<QLineEdit*>(QStringLiteral("cookieValueField"))->setText(QString::fromUtf8(GetParam().value));
    QString error;
    const std::optional<Cookie> read = editor.cookie(&error);
    // Prints the editor's reason if a case that should pass is refused, and stops the test before
    // the result is used wrongly.
    ASSERT_EQ(read.has_value(), GetParam().accepted) << error.toStdString();
    if (read) {
        EXPECT_EQ(read->domain, GetParam().storedDomain);
        EXPECT_EQ(read->path, GetParam().storedPath);
        EXPECT_EQ(read->expires, 0) << "a session cookie unless an expiry is chosen";
    } else {
        // A refusal must come with a message.
        EXPECT_FALSE(error.isEmpty());
    }
}

// ".API.Test" loses its leading dot and its capitals and becomes "api.test"; the path "v1" becomes
// "/v1" and an empty one "/". A domain of two spaces counts as none. Names are stricter than
// values: a space is refused in "a b" as a name but accepted as a value, and an empty value passes
// too. A tab or a semicolon in the value is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CookieEditTest,
    ::testing::Values(EditCase{"Plain", "api.test", "/", "sid", "abc", true, "api.test", "/"},
                      EditCase{"LeadingDotAndCase", ".API.Test", "/v1", "sid", "a b", true, "api.test", "/v1"},
                      EditCase{"PathWithoutSlash", "api.test", "v1", "sid", "x", true, "api.test", "/v1"},
                      EditCase{"EmptyPath", "api.test", "", "sid", "", true, "api.test", "/"},
                      EditCase{"NoDomain", "  ", "/", "sid", "x", false, "", ""},
                      EditCase{"NameWithEquals", "api.test", "/", "a=b", "x", false, "", ""},
                      EditCase{"NameWithSpace", "api.test", "/", "a b", "x", false, "", ""},
                      EditCase{"ValueWithTab", "api.test", "/", "sid", "a\tb", false, "", ""},
                      EditCase{"ValueWithSemicolon", "api.test", "/", "sid", "a;b", false, "", ""}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
