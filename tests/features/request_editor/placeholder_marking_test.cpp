/*
 * Checks how {{name}} placeholders are marked, coloured, explained, completed, added to an
 * environment and previewed in the URL field, a header value and the JSON body. The fixture stores
 * variables from three sources before the editor opens, and the editor loads them into a catalog
 * asynchronously. Tests therefore wait for that catalog, mostly through setUrl(), before they look
 * at marks or type braces. The URL field is inspected through its PlaceholderMarker and the body
 * through ScriptCodeEditor, and both must give the same answers. Parameterised suites cover
 * themes, hover texts and completion keys.
 */
#include "editor_fixture.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/collection_variable_repository.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/global_variable_repository.h"
#include "features/request_editor/url_preview.h"
#include "widgets/placeholder_context.h"
#include "widgets/placeholder_marker.h"
#include "providers/global_variable_list.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QImage>
#include <QMenu>

#include <tuple>

namespace vantiro {
namespace {

// An editor over a workspace whose active environment "Staging" has a host and a secret token, whose collection
// has a version and whose globals have a region.
class PlaceholderEditorTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        AppContext& context = AppContext::instance();
        EnvironmentRepository& environments = context.environmentRepository();
        staging = Environment::create(workspace.id, "Staging");
        // Set before the insert, so the environment is stored as the active one, whose values
        // placeholders resolve to.
        staging.isActive = true;
        environments.insertEnvironment(staging);
        for (const auto& [key, value, secret] : {std::tuple<std::string, std::string, bool>{"host", "api.test", false},
                                                 std::tuple<std::string, std::string, bool>{"token", "s3cr3t", true}}) {
            // A variable belongs to the workspace and its value to one environment, so two records
            // are stored. The variable comes first because the value refers to its id. The secret
            // flag sits on the value.
            const EnvironmentVariable variable = EnvironmentVariable::create(workspace.id, key);
            environments.insertVariable(variable);
            environments.upsertVariableValue(EnvironmentVariableValue::create(variable.id, staging.id, value, secret));
        }
        context.collectionVariableRepository().setValue(collection.id, "version", "v2");
        context.globalVariableRepository().setValue(workspace.id, "region", "eu");
    }

    void TearDown() override {
        // The current theme is global, and the colour tests change it.
        AppTheme::setCurrent(AppTheme::light());
        EditorFixture::TearDown();
    }

    PlaceholderMarker* urlMarker() const { return PlaceholderMarker::of(urlField()); }

    // Sets the URL and waits until the catalog is loaded and its placeholders are marked.
    void setUrl(const QString& url) const {
        // The order matters: a marking made before the catalog is loaded could find names
        // undefined. Marking again at the end lets tests read marks() directly afterwards.
        urlField()->setText(url);
        waitForCatalog();
        urlMarker()->remark();
    }
    void waitForCatalog() const {
        // "host" serves as the probe for a loaded catalog, so a test that calls this needs a
        // variable of that name in some source; otherwise the wait runs into its 3000 ms limit.
        ASSERT_TRUE(QTest::qWaitFor([this] { return editor->placeholders()->find(QStringLiteral("host")).has_value(); },
                                    3000));
    }

    // The position of the middle of the first placeholder named `name` in the URL field.
    int inside(const QString& name) const {
        return static_cast<int>(urlField()->text().indexOf(QStringLiteral("{{") + name)) + 3;
    }

    Environment staging;
};

TEST_F(PlaceholderEditorTest, UrlMarks_TellPlaceholdersThatResolveFromThoseNothingDefines) {
    open();
    // Covers the three stored sources, an undefined name, a dynamic value, and a token wrapped in
    // three braces, of which the inner two pairs form the placeholder.
    setUrl(QStringLiteral("https://{{host}}/{{version}}/{{region}}/{{missing}}?id={{$guid}}&x={{{token}}}"));
    QStringList marked;
    for (const PlaceholderMarker::Mark& mark : urlMarker()->marks()) {
        // Writes a mark as its name plus "+" when resolved or "-" when not, so one list comparison
        // covers names, order and state.
        marked << mark.name + (mark.resolved ? QStringLiteral("+") : QStringLiteral("-"));
    }
    EXPECT_EQ(marked, (QStringList{QStringLiteral("host+"), QStringLiteral("version+"), QStringLiteral("region+"),
                                   QStringLiteral("missing-"), QStringLiteral("$guid+"), QStringLiteral("token+")}));
    // Typing stays an ordinary edit: the marks never add undo steps or change the text.
    typeUrl(QStringLiteral("1"));
    EXPECT_TRUE(urlField()->text().endsWith(QStringLiteral("}}}1")));
    // A single undo has to take back the typed "1"; an undo step added by the marking would be
    // used up here instead.
    urlField()->undo();
    EXPECT_TRUE(urlField()->text().endsWith(QStringLiteral("{{{token}}}")));
}

struct ThemeCase {
    std::string name;
    bool dark = false;
};

class PlaceholderColourTest : public PlaceholderEditorTest, public testing::WithParamInterface<ThemeCase> {
protected:
    const AppTheme& theme() const { return GetParam().dark ? AppTheme::dark() : AppTheme::light(); }

    // Whether the field, as drawn, tints some pixel of the text's characters [from, to) with `color`'s token
    // background (compared with the field's own background beside the text).
    bool tinted(int from, int to, const QColor& color) const {
        QLineEdit* field = urlField();
        // Taken before the cursor is moved below, so the picture shows the field as the test left
        // it.
        const QImage image = field->grab().toImage();
        // Finds the x position of a character boundary by moving the cursor there and asking for
        // its rectangle. As a side effect the cursor ends up behind the text.
        const auto cursorRect = [field](int position) {
            field->setCursorPosition(position);
            return field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        };
        const QRect start = cursorRect(from);
        const QRect end = cursorRect(to);
        const QRect textEnd = cursorRect(static_cast<int>(field->text().size()));
        const int y = start.center().y();
        // Samples the plain field 30 pixels to the right of the text, or just inside the image's
        // right edge if that would lie outside it.
        const QColor background = image.pixelColor(std::min(image.width() - 2, textEnd.right() + 30), y);
        // Marks are see-through, so the colour to look for is the tint at opacity 0.14 laid over
        // the sampled background. The opacity has to agree with the one used for drawing.
        const QColor expected = AppColors::composite(AppTheme::withOpacity(color, 0.14), background);
        // Walks one row of pixels strictly between the two boundaries. Pixels covered by letters
        // do not match, but a single match is enough.
        for (int x = start.center().x() + 1; x < end.center().x(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Allows a difference of 4 per channel for rounding in the blending.
            if (std::abs(pixel.red() - expected.red()) <= 4 && std::abs(pixel.green() - expected.green()) <= 4 &&
                std::abs(pixel.blue() - expected.blue()) <= 4) {
                return true;
            }
        }
        return false;
    }
};

TEST_P(PlaceholderColourTest, FieldsAndBodyDrawResolvedAndUnresolvedInTheThemesColours) {
    // Set before the editor is opened, so that it is built in this theme.
    AppTheme::setCurrent(theme());
    open();
    setUrl(QStringLiteral("{{host}} {{missing}}"));
    const QColor resolved = PlaceholderContext::resolvedColor(theme());
    const QColor unresolved = PlaceholderContext::unresolvedColor(theme());
    // With equal colours the tint checks below could not tell the two states apart.
    ASSERT_NE(resolved, unresolved);
    // "{{host}}" covers characters 0 to 8 and, after the space, "{{missing}}" covers 9 to 20.
    EXPECT_TRUE(tinted(0, 8, resolved));
    EXPECT_FALSE(tinted(0, 8, unresolved));
    EXPECT_TRUE(tinted(9, 20, unresolved));

    // The body draws the same two colours.
    ScriptCodeEditor* json = jsonEditor();
    json->setText(QStringLiteral("{\"a\": \"{{host}}\", \"b\": \"{{missing}}\"}"));
    // The pairs are start and length: "{{host}}" starts at 7 and has 8 characters, "{{missing}}"
    // starts at 24 and has 11.
    EXPECT_EQ(json->markedPlaceholders(), (QVector<QPair<int, int>>{{7, 8}, {24, 11}}));
    EXPECT_EQ(json->unresolvedPlaceholders(), (QVector<QPair<int, int>>{{24, 11}}));
    // Compares through rgb(), which leaves the alpha of either colour out.
    EXPECT_EQ(json->resolvedIndicatorColor().rgb(), resolved.rgb());
    EXPECT_EQ(json->unresolvedIndicatorColor().rgb(), unresolved.rgb());
}

INSTANTIATE_TEST_SUITE_P(Themes, PlaceholderColourTest,
                         testing::Values(ThemeCase{"Light", false}, ThemeCase{"Dark", true}),
                         [](const auto& info) { return info.param.name; });

struct HoverCase {
    std::string name;
    // The name without braces; the tests add them.
    QString placeholder;
    QString text;
};

class PlaceholderHoverTest : public PlaceholderEditorTest, public testing::WithParamInterface<HoverCase> {};

TEST_P(PlaceholderHoverTest, HoverShowsTheValueMaskedWhenSecretAndWhereItComesFrom) {
    const HoverCase& c = GetParam();
    open();
    setUrl(QStringLiteral("https://x.test/{{") + c.placeholder + QStringLiteral("}}/"));
    EXPECT_EQ(urlMarker()->hoverTextAt(inside(c.placeholder)), c.text);
    // Position 2 lies in "https", outside the placeholder.
    EXPECT_EQ(urlMarker()->hoverTextAt(2), QString()) << "away from placeholders the field's own tooltip shows";
    // The body explains the same placeholder the same way.
    jsonEditor()->setText(QStringLiteral("{{") + c.placeholder + QStringLiteral("}}"));
    // Position 3 is the second character of the name, behind the two braces.
    EXPECT_EQ(jsonEditor()->hoverTextAt(3), c.text);
}

// A hover text has the placeholder, its value and its source on separate lines. The secret shows
// bullets for its value, the dynamic value says that it changes with each send, and the undefined
// name gets an explanation and the offer to add it.
INSTANTIATE_TEST_SUITE_P(
    Sources, PlaceholderHoverTest,
    testing::Values(
        HoverCase{"Environment", QStringLiteral("host"), QStringLiteral("{{host}}\napi.test\nEnvironment: Staging")},
        HoverCase{"SecretMasked", QStringLiteral("token"), QStringLiteral("{{token}}\n••••••\nEnvironment: Staging")},
        HoverCase{"Collection", QStringLiteral("version"), QStringLiteral("{{version}}\nv2\nCollection")},
        HoverCase{"Global", QStringLiteral("region"), QStringLiteral("{{region}}\neu\nGlobals")},
        HoverCase{"Dynamic", QStringLiteral("$guid"),
                  QStringLiteral("{{$guid}}\nA new value at each send\nDynamic value")},
        HoverCase{"Undefined", QStringLiteral("missing"),
                  QStringLiteral("{{missing}}\nNot defined in the active environment, the collection or the "
                                 "globals\nAdd to environment “Staging”")}),
    [](const auto& info) { return info.param.name; });

struct CompletionCase {
    std::string name;
    QString typed;
    Qt::Key key;
    QString expected;
};

class PlaceholderCompletionTest : public PlaceholderEditorTest, public testing::WithParamInterface<CompletionCase> {};

TEST_P(PlaceholderCompletionTest, TypingTwoBracesOffersTheNamesThatResolve) {
    const CompletionCase& c = GetParam();
    open();
    // Also waits for the catalog, so there are names to offer once the braces are typed.
    setUrl(QStringLiteral("https://x.test/"));
    typeUrl(c.typed);
    QAbstractItemView* popup = urlMarker()->completer()->popup();
    // The other keys insert an entry, so they need the list to be open. For Escape it is enough
    // that the typed text stays and no list remains, so that case does not insist on seeing it.
    if (c.key != Qt::Key_Escape) {
        ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000));
    }
    if (popup->isVisible()) {
        // Sent to the list and not to the field, because an open completer popup is what receives
        // the keys.
        QTest::keyClick(popup, c.key);
    }
    EXPECT_EQ(urlField()->text(), c.expected);
    EXPECT_FALSE(popup->isVisible());
}

// The chosen name replaces what was typed instead of extending it, and the closing braces are
// added: "{{VER" becomes "{{version}}", in the name's own spelling.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlaceholderCompletionTest,
    testing::Values(
        CompletionCase{"TabInsertsTheName", QStringLiteral("{{ho"), Qt::Key_Tab, QStringLiteral("https://x.test/{{host}}")},
        CompletionCase{"EnterInsertsTheName", QStringLiteral("{{re"), Qt::Key_Return,
                       QStringLiteral("https://x.test/{{region}}")},
        CompletionCase{"FilterIsCaseInsensitive", QStringLiteral("{{VER"), Qt::Key_Tab,
                       QStringLiteral("https://x.test/{{version}}")},
        CompletionCase{"DynamicValuesAreOffered", QStringLiteral("{{$gu"), Qt::Key_Tab,
                       QStringLiteral("https://x.test/{{$guid}}")},
        CompletionCase{"EscapeKeepsWhatWasTyped", QStringLiteral("{{ho"), Qt::Key_Escape,
                       QStringLiteral("https://x.test/{{ho")}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlaceholderEditorTest, CompletionInTheJsonBody_InsertsTheNameAndEscapeCloses) {
    open();
    setUrl(QStringLiteral("https://x.test/"));
    showSection(2);
    // The JSON editor has to be the body in use before it can be given focus and keys.
    QTest::mouseClick(child<QPushButton>("bodyJsonChipButton"), Qt::LeftButton);
    QsciScintilla* body = bodyField();
    body->setFocus();
    QTest::keyClicks(body, QStringLiteral("{\"a\": \"{{"));
    ASSERT_TRUE(body->isListActive());
    QTest::keyClicks(body, QStringLiteral("reg"));
    EXPECT_TRUE(body->isListActive()) << "the list narrows as the name is typed";
    QTest::keyClick(body, Qt::Key_Tab);
    // Just the placeholder is completed; the quote and brace opened before it stay open.
    EXPECT_EQ(body->text(), QStringLiteral("{\"a\": \"{{region}}"));
    EXPECT_FALSE(body->isListActive());

    // Typed without moving the caret, so this also relies on the caret standing behind the
    // inserted "}}".
    QTest::keyClicks(body, QStringLiteral(" {{"));
    ASSERT_TRUE(body->isListActive());
    QTest::keyClick(body, Qt::Key_Escape);
    EXPECT_FALSE(body->isListActive());
    // Escape closes the list and leaves the two typed braces in place.
    EXPECT_EQ(body->text(), QStringLiteral("{\"a\": \"{{region}} {{"));
}

TEST_F(PlaceholderEditorTest, CompletionInAHeaderValue_InsertsTheNameBeforeExistingBraces) {
    open();
    waitForCatalog();
    showSection(1);
    HeaderTable* table = headers();
    // The value already ends in "}}", as when someone replaces the name inside an existing
    // placeholder.
    typeRow(table, 0, QStringLiteral("Authorization"), QStringLiteral("Bearer }}"));
    QLineEdit* value = table->valueField(0);
    value->setFocus();
    // 7 is the length of "Bearer " with its space, so the caret stands right before the closing
    // braces.
    value->setCursorPosition(7);
    QTest::keyClicks(value, QStringLiteral("{{to"));
    QAbstractItemView* popup = PlaceholderMarker::of(value)->completer()->popup();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000));
    QTest::keyClick(popup, Qt::Key_Tab);
    // The braces already there are used, so the result does not end in "}}}}".
    EXPECT_EQ(value->text(), QStringLiteral("Bearer {{token}}"));
    // The 7 characters of "Bearer " plus the 9 of "{{token}}": the caret lands behind the closing
    // braces, ready for more typing.
    EXPECT_EQ(value->cursorPosition(), 16);
    waitForSave();
    // What is stored is the placeholder itself, not the value it resolves to.
    EXPECT_EQ(storedHeaders().at(0).value, "Bearer {{token}}");
}

TEST_F(PlaceholderEditorTest, AddToEnvironment_CreatesTheVariableEmptyAndMarksItResolved) {
    open();
    setUrl(QStringLiteral("https://{{host}}/{{tenant-id}}"));
    QMenu* menu = urlMarker()->openMenu(QStringLiteral("tenant-id"), QPoint(0, 0));
    auto* add = menu->findChild<QAction*>(QStringLiteral("addToEnvironmentAction"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Add to environment “Staging”"));
    // Triggers the action directly instead of clicking the menu, which openMenu() has returned
    // while still open.
    add->trigger();
    menu->close();

    // Read without waiting, so the variable must be stored when trigger() returns. A missing key
    // makes at() throw, which fails the test.
    EXPECT_EQ(AppContext::instance().environmentRepository().getActiveEnvironmentVariables(workspace.id).at("tenant-id"),
              "");
    // Mark 1 is tenant-id, behind host at 0. Its state follows the stored change with a delay,
    // hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return urlMarker()->marks().value(1).resolved; }, 3000));
    // The environment editor opens to show it.
    ASSERT_TRUE(tabs->state().count(workspaceId()) == 1);
    const auto& workspaceTabs = tabs->state().at(workspaceId());
    EXPECT_EQ(workspaceTabs.tabs.at(static_cast<std::size_t>(workspaceTabs.activeTabIndex)).type,
              TabType::Environments);
}

TEST_F(PlaceholderEditorTest, WithoutAnActiveEnvironment_TheMenuSaysSoAndAddsNothing) {
    // Done before the editor opens, so that its catalog never sees an active environment.
    AppContext::instance().environmentRepository().remove(staging.id);
    // Replaces the host that went with the environment; setUrl() waits for a variable of that
    // name.
    AppContext::instance().globalVariableRepository().setValue(workspace.id, "host", "g.test");
    open();
    setUrl(QStringLiteral("{{host}}/{{missing}}"));
    QMenu* menu = urlMarker()->openMenu(QStringLiteral("missing"), QPoint(0, 0));
    auto* none = menu->findChild<QAction*>(QStringLiteral("noActiveEnvironmentAction"));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isEnabled());
    menu->close();
    // The returned text is the message for the user when nothing could be added.
    EXPECT_EQ(editor->placeholders()->addToActiveEnvironment(QStringLiteral("missing")),
              QStringLiteral("No environment is active: activate one to add “missing”"));
    // The two are host and token from SetUp. They belong to the workspace and so outlive the
    // removed environment, and "missing" has not joined them.
    EXPECT_TRUE(AppContext::instance().environmentRepository().getVariablesByWorkspaceId(workspace.id).size() == 2);
}

TEST_F(PlaceholderEditorTest, Preview_ShowsTheUrlAsSentWithSecretsMaskedAndHidesWithoutPlaceholders) {
    open();
    auto* preview = child<UrlPreview>("urlPreviewLabel");
    setUrl(QStringLiteral("https://{{host}}/{{version}}?t={{token}}&id={{$guid}}&r={{region}}&m={{missing}}"));
    ASSERT_TRUE(QTest::qWaitFor([preview] { return !preview->previewText().isEmpty(); }, 2000));
    // Stored values are filled in and the secret is masked. {{$guid}} stays as typed because its
    // value is made anew at each send, and {{missing}} stays because nothing defines it.
    EXPECT_EQ(preview->previewText(), QStringLiteral("https://api.test/v2?t=••••••&id={{$guid}}&r=eu&m={{missing}}"));
    EXPECT_TRUE(preview->isVisible());
    // The tooltip must not give away the secret that the text masks.
    EXPECT_FALSE(preview->toolTip().contains(QStringLiteral("s3cr3t")));

    urlField()->setText(QStringLiteral("https://plain.test/"));
    // Checked straight after setText(), so the preview has to hide without waiting for an event.
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(PlaceholderEditorTest, Preview_FollowsAValueChangedElsewhere) {
    open();
    auto* preview = child<UrlPreview>("urlPreviewLabel");
    setUrl(QStringLiteral("https://{{region}}.test/"));
    ASSERT_TRUE(QTest::qWaitFor([preview] { return preview->previewText() == QStringLiteral("https://eu.test/"); },
                                2000));
    // Changes the value through the provider, as another part of the application would, while the
    // URL field is left alone.
    auto globals = scope->watch(globalVariableListProvider(workspaceId()));
    ASSERT_TRUE(QTest::qWaitFor([&globals] { return globals->state().hasData(); }, 2000));
    // The region is the one global that SetUp stores, so it is found at 0. The copy keeps its id,
    // which makes saving it an update and not a second variable.
    GlobalVariable region = globals->state().value()->at(0);
    region.value = "us";
    globals->saveVariable(region);
    EXPECT_TRUE(QTest::qWaitFor([preview] { return preview->previewText() == QStringLiteral("https://us.test/"); },
                                2000));
}

} // namespace
} // namespace vantiro
