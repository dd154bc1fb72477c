/*
 * Edits one authentication setting through a mode box, notes below it and one page per mode, of
 * which only the current one is shown. m_setting holds the truth and the controls merely mirror
 * it. A change by the user runs through edit(), which alters m_setting, refreshes the controls
 * with showSetting() and emits edited(); a setting from outside arrives through setSetting() and
 * emits nothing. showNotes() works out the notes from the setting, the inherited setting, the
 * known headers and the placeholder values, and is called again when one of these is replaced.
 */
#include "features/request_editor/auth_editor.h"
#include "widgets/placeholder_context.h"
#include "widgets/placeholder_marker.h"

#include "auth/send/auth_applier.h"
#include "auth/send/request_authorizer.h"
#include "core/di/app_context.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "core/i18n/auth_texts.h"
#include "core/theme/app_theme.h"
#include "widgets/secret_line_edit.h"
#include "widgets/themed_icon.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

namespace vantiro {

namespace {

// Forms stay readable on a wide window instead of stretching their fields across it.
constexpr int kFormMaximumWidth = 680;
constexpr int kFieldMinimumWidth = 280;
constexpr int kArrowSize = 14;

// The authRole property is what the style sheet in applyTheme() selects on; a role without a rule
// there, such as "label", keeps the plain look. It is set at creation because Qt does not restyle
// a widget by itself when a property changes later. Plain text format makes names that come from
// data, such as a folder's, appear literally and not as markup.
QLabel* textLabel(const QString& text, const QString& objectName, const QString& role, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setProperty("authRole", role);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A style sheet takes an arrow only as an image file: the chevron in the theme's colour is drawn once per colour
// into a directory that lasts as long as the application (with an @2x twin for high-density screens).
QString arrowImage(const QColor& color) {
    static QTemporaryDir directory;
    if (!directory.isValid()) {
        return QString();
    }
    // The colour is part of the file name, without its leading #, so each theme colour finds its
    // own image: #49454f gives chevron_down_49454f.png.
    const QString base = directory.filePath(QStringLiteral("chevron_down_") + color.name(QColor::HexRgb).mid(1));
    const QString path = base + QStringLiteral(".png");
    if (!QFileInfo::exists(path)) {
        ThemedIcon::pixmap(QStringLiteral("chevron_down"), color, kArrowSize, 1.0).save(path);
        // Qt looks for the @2x file by itself when it loads the plain path on a high-density
        // screen, which is why only the plain path is returned.
        ThemedIcon::pixmap(QStringLiteral("chevron_down"), color, kArrowSize, 2.0).save(base + QStringLiteral("@2x.png"));
    }
    return path;
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// Builds all pages up front. The combo box, m_modes and m_pages are filled in the same order, so
// one index means the same mode in all three; showSetting() and the mode handler depend on that.
AuthEditor::AuthEditor(Place place, QWidget* parent) : QWidget(parent), m_place(place) {
    setObjectName(QStringLiteral("authEditor"));
    const AuthTexts& texts = AuthTexts::current();
    m_modes = {AuthMode::inherit, AuthMode::none,   AuthMode::bearer,   AuthMode::basic,
               AuthMode::apiKey,  AuthMode::digest, AuthMode::awsSigV4, AuthMode::oauth2};
    // A collection has nothing above it to inherit from. Erasing the first entry relies on inherit
    // being listed first; bearer, for one, then moves from index 2 to 1. No inherit page and no
    // m_inheritedLabel are built in this case, so the starting setting has to be a mode that still
    // has a page.
    if (place == Place::collection) {
        m_modes.erase(m_modes.begin());
        m_setting = AuthSetting::none();
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("authScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("authContent"));
    content->setMaximumWidth(kFormMaximumWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 8, 12);
    column->setSpacing(12);

    auto* modeRow = new QHBoxLayout();
    modeRow->setSpacing(12);
    modeRow->addWidget(textLabel(texts.type, QStringLiteral("authTypeLabel"), QStringLiteral("label"), content));
    m_modeBox = new QComboBox(content);
    m_modeBox->setObjectName(QStringLiteral("authModeComboBox"));
    for (const AuthMode mode : m_modes) {
        // The second argument becomes the item's user data; its length is passed along, so no
        // terminating null is relied on.
        m_modeBox->addItem(modeName(mode), QString::fromUtf8(toValue(mode).data(), qsizetype(toValue(mode).size())));
    }
    m_modeBox->setMinimumWidth(200);
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so
    // showSetting() can move the box without causing an edit. Choosing the current mode again does
    // count as an edit.
    connect(m_modeBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(m_modes.size())) {
            // Only the mode changes. The values typed for the previous mode stay in m_setting and
            // are back on screen when the user returns to it.
            edit([mode = m_modes[size_t(index)]](AuthSetting& s) { s.mode = mode; });
        }
    });
    modeRow->addWidget(m_modeBox);
    modeRow->addSpacing(8);
    m_variablesHint = textLabel(texts.variablesHint, QStringLiteral("authVariablesHintLabel"), QStringLiteral("muted"),
                                content);
    m_variablesHint->setWordWrap(false);
    modeRow->addWidget(m_variablesHint);
    modeRow->addStretch(1);
    column->addLayout(modeRow);

    m_overrideNote = textLabel(QString(), QStringLiteral("authOverrideNoteLabel"), QStringLiteral("note"), content);
    m_overrideNote->hide();
    column->addWidget(m_overrideNote);
    m_warningNote = textLabel(QString(), QStringLiteral("authWarningLabel"), QStringLiteral("note"), content);
    m_warningNote->hide();
    column->addWidget(m_warningNote);

    auto* pages = new QWidget(content);
    pages->setObjectName(QStringLiteral("authPages"));
    auto* pagesColumn = new QVBoxLayout(pages);
    pagesColumn->setContentsMargins(0, 0, 0, 0);
    m_pagesHost = pages;
    for (const AuthMode mode : m_modes) {
        // Stays null for the pages without fields; buildFormPage() fills it in through its
        // reference parameter.
        QFormLayout* form = nullptr;
        QWidget* page = nullptr;
        switch (mode) {
        case AuthMode::inherit:
            page = new QWidget(m_pagesHost);
            page->setObjectName(QStringLiteral("authInheritPage"));
            (new QVBoxLayout(page))->setContentsMargins(0, 0, 0, 0);
            // Created for this mode alone, hence the null checks in inheritedText() and
            // showNotes().
            m_inheritedLabel =
                textLabel(QString(), QStringLiteral("authInheritedLabel"), QStringLiteral("muted"), page);
            page->layout()->addWidget(m_inheritedLabel);
            break;
        case AuthMode::none:
            page = new QWidget(m_pagesHost);
            page->setObjectName(QStringLiteral("authNonePage"));
            (new QVBoxLayout(page))->setContentsMargins(0, 0, 0, 0);
            page->layout()->addWidget(
                textLabel(texts.noneExplained, QStringLiteral("authNoneLabel"), QStringLiteral("muted"), page));
            break;
        case AuthMode::bearer:
            page = buildFormPage(QStringLiteral("authBearerPage"), form);
            // The lambda returns a reference to the member, so the same one serves for writing
            // what is typed and for reading it back in showSetting().
            addField(form, texts.token, QStringLiteral("bearerTokenLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.token; }, true);
            // The hint is placeholder text only: a field left empty stores an empty string, not
            // "Bearer".
            addField(form, texts.prefix, QStringLiteral("bearerPrefixLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.prefix; }, false, QStringLiteral("Bearer"));
            break;
        case AuthMode::basic:
        // Both modes edit the same username and password members, so a name typed under one also
        // appears under the other. Only the object names differ, as in basicUsernameLineEdit and
        // digestUsernameLineEdit.
        case AuthMode::digest: {
            const QString prefix = mode == AuthMode::basic ? QStringLiteral("basic") : QStringLiteral("digest");
            page = buildFormPage(mode == AuthMode::basic ? QStringLiteral("authBasicPage")
                                                         : QStringLiteral("authDigestPage"),
                                 form);
            addField(form, texts.username, prefix + QStringLiteral("UsernameLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.username; }, false);
            addField(form, texts.password, prefix + QStringLiteral("PasswordLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.password; }, true);
            break;
        }
        case AuthMode::apiKey:
            page = buildFormPage(QStringLiteral("authApiKeyPage"), form);
            addField(form, texts.keyName, QStringLiteral("apiKeyNameLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.keyName; }, false, QStringLiteral("X-API-Key"));
            addField(form, texts.keyValue, QStringLiteral("apiKeyValueLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.keyValue; }, true);
            m_placementBox =
                addChoice(form, texts.addTo, QStringLiteral("apiKeyPlacementComboBox"), {texts.inHeader, texts.inQuery});
            connect(m_placementBox, &QComboBox::activated, this, [this](int index) {
                edit([index](AuthSetting& s) {
                    // Index 1 is the query because texts.inQuery is the second item above;
                    // showSetting() maps the value back by the same numbers.
                    s.placement = index == 1 ? ApiKeyPlacement::query : ApiKeyPlacement::header;
                });
            });
            break;
        case AuthMode::awsSigV4:
            page = buildFormPage(QStringLiteral("authAwsPage"), form);
            addField(form, texts.accessKey, QStringLiteral("awsAccessKeyLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.accessKey; }, false);
            addField(form, texts.secretKey, QStringLiteral("awsSecretKeyLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.secretKey; }, true);
            addField(form, texts.sessionToken, QStringLiteral("awsSessionTokenLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.sessionToken; }, true, texts.optional);
            addField(form, texts.region, QStringLiteral("awsRegionLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.region; }, false, QStringLiteral("us-east-1"));
            addField(form, texts.service, QStringLiteral("awsServiceLineEdit"),
                     [](AuthSetting& s) -> std::string& { return s.service; }, false, QStringLiteral("execute-api"));
            break;
        case AuthMode::oauth2:
            page = buildOAuth2Page();
            break;
        }
        // Every page starts hidden, and showSetting() reveals the one for the current mode.
        page->hide();
        pagesColumn->addWidget(page);
        m_pages.push_back(page);
    }
    column->addWidget(pages);
    column->addStretch(1);
    scroll->setWidget(content);

    // Has to wait until all pages are built, because it fills the controls of every page and not
    // just those of the visible one.
    showSetting();
    applyTheme();
}

// Returns the page and hands its layout back through form. The layout is installed on the page at
// once, since addField() and addChoice() find the parent for their controls through
// form->parentWidget().
QWidget* AuthEditor::buildFormPage(const QString& objectName, QFormLayout*& form) {
    auto* page = new QWidget(m_pagesHost);
    page->setObjectName(objectName);
    form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return page;
}

// Adds a labelled row and ties it to one string of the setting in both directions: typing writes
// through member by way of edit(), and the entry in m_bindings lets showSetting() write the string
// back into the field. A field made without this method would have to be handled in both places by
// hand.
QLineEdit* AuthEditor::addField(QFormLayout* form, const QString& label, const QString& objectName,
                                std::function<std::string&(AuthSetting&)> member, bool secret, const QString& hint) {
    QWidget* page = form->parentWidget();
    QLineEdit* field = secret ? new SecretLineEdit(page) : new QLineEdit(page);
    field->setObjectName(objectName);
    field->setMinimumWidth(kFieldMinimumWidth);
    field->setPlaceholderText(hint);
    // textEdited is emitted for typing but not for setText(), so filling the field from the
    // setting is not mistaken for input.
    connect(field, &QLineEdit::textEdited, this, [this, member](const QString& text) {
        // Capturing member by reference is enough here, because edit() runs the change before it
        // returns and does not keep it.
        edit([&member, value = text.toStdString()](AuthSetting& s) { member(s) = value; });
    });
    form->addRow(label, field);
    // The handler above already has its own copy of the accessor, so the original can be moved;
    // moving it before the connect would leave the handler with an empty function.
    m_bindings.push_back({field, std::move(member)});
    return field;
}

// Gives every bound field the context and follows its changes. Null is accepted: nothing is
// connected then, and showNotes() leaves out the field warnings. Fields added after this call
// would not be attached, so it belongs after construction.
void AuthEditor::setPlaceholderContext(PlaceholderContext* context) {
    for (const auto& binding : m_bindings) {
        PlaceholderMarker::attach(binding.field, context);
    }
    // Without this a replaced context would go on triggering showNotes(), and setting the same
    // context twice would connect it twice.
    if (m_placeholders != nullptr) {
        disconnect(m_placeholders.data(), nullptr, this, nullptr);
    }
    m_placeholders = context;
    if (context != nullptr) {
        connect(context, &PlaceholderContext::changed, this, &AuthEditor::showNotes);
    }
    showNotes();
}

// The position of each item is its meaning: the callers' handlers and showSetting() translate
// between index and enum value by number, so reordering the items means changing both. Connecting
// is left to the caller because each box maps to a different enum.
QComboBox* AuthEditor::addChoice(QFormLayout* form, const QString& label, const QString& objectName,
                                 const QStringList& items) {
    auto* box = new QComboBox(form->parentWidget());
    box->setObjectName(objectName);
    box->addItems(items);
    form->addRow(label, box);
    return box;
}

QWidget* AuthEditor::buildOAuth2Page() {
    const AuthTexts& texts = AuthTexts::current();
    auto* page = new QWidget(m_pagesHost);
    page->setObjectName(QStringLiteral("authOAuth2Page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The form gets a host of its own because the page's column goes on below it with the
    // parameter table and the token area.
    auto* formHost = new QWidget(page);
    QFormLayout* form = nullptr;
    {
        form = new QFormLayout(formHost);
        form->setContentsMargins(0, 0, 0, 0);
        form->setHorizontalSpacing(16);
        form->setVerticalSpacing(10);
        form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    }
    // Kept for showSetting(), which hides the rows the chosen grant has no use for.
    m_oauth2Form = form;
    m_grantBox = addChoice(form, texts.grantType, QStringLiteral("oauth2GrantComboBox"),
                           {texts.grantClientCredentials, texts.grantPassword, texts.grantAuthorizationCode});
    connect(m_grantBox, &QComboBox::activated, this, [this](int index) {
        // Same order as the items just added and as the numbers in showSetting(): 0 client
        // credentials, 1 password, 2 authorization code. A further grant needs an entry in all
        // three and a higher bound in the check below.
        static constexpr OAuth2Grant kGrants[] = {OAuth2Grant::clientCredentials, OAuth2Grant::password,
                                                   OAuth2Grant::authorizationCode};
        if (index >= 0 && index < 3) {
            edit([index](AuthSetting& s) { s.oauth2.grant = kGrants[index]; });
        }
    });
    // This field and the username and password fields are remembered because their rows come and
    // go with the grant.
    m_authorizationUrlField =
        addField(form, texts.authorizationUrl, QStringLiteral("oauth2AuthorizationUrlLineEdit"),
                 [](AuthSetting& s) -> std::string& { return s.oauth2.authorizationUrl; }, false,
                 QStringLiteral("https://"));
    addField(form, texts.tokenUrl, QStringLiteral("oauth2TokenUrlLineEdit"),
             [](AuthSetting& s) -> std::string& { return s.oauth2.tokenUrl; }, false, QStringLiteral("https://"));
    addField(form, texts.clientId, QStringLiteral("oauth2ClientIdLineEdit"),
             [](AuthSetting& s) -> std::string& { return s.oauth2.clientId; }, false);
    addField(form, texts.clientSecret, QStringLiteral("oauth2ClientSecretLineEdit"),
             [](AuthSetting& s) -> std::string& { return s.oauth2.clientSecret; }, true, texts.optional);
    m_oauth2UsernameField = addField(form, texts.username, QStringLiteral("oauth2UsernameLineEdit"),
                                     [](AuthSetting& s) -> std::string& { return s.oauth2.username; }, false);
    m_oauth2PasswordField = addField(form, texts.password, QStringLiteral("oauth2PasswordLineEdit"),
                                     [](AuthSetting& s) -> std::string& { return s.oauth2.password; }, true);
    addField(form, texts.scope, QStringLiteral("oauth2ScopeLineEdit"),
             [](AuthSetting& s) -> std::string& { return s.oauth2.scope; }, false, texts.optional);
    addField(form, texts.audience, QStringLiteral("oauth2AudienceLineEdit"),
             [](AuthSetting& s) -> std::string& { return s.oauth2.audience; }, false, texts.optional);
    m_clientAuthBox = addChoice(form, texts.clientAuthentication, QStringLiteral("oauth2ClientAuthComboBox"),
                                {texts.clientAuthBasic, texts.clientAuthBody});
    connect(m_clientAuthBox, &QComboBox::activated, this, [this](int index) {
        edit([index](AuthSetting& s) {
            s.oauth2.clientAuth = index == 1 ? OAuth2ClientAuth::body : OAuth2ClientAuth::basicHeader;
        });
    });
    addField(form, texts.headerPrefix, QStringLiteral("oauth2HeaderPrefixLineEdit"),
             [](AuthSetting& s) -> std::string& { return s.oauth2.headerPrefix; }, false, QStringLiteral("Bearer"));
    column->addWidget(formHost);

    column->addWidget(
        textLabel(texts.extraParameters, QStringLiteral("oauth2ExtraParametersLabel"), QStringLiteral("section"), page));
    m_extraTable = new HeaderTable(
        {texts.noExtraParameters, texts.addParameter, texts.removeParameter, texts.parameter, texts.value}, page);
    m_extraTable->setObjectName(QStringLiteral("oauth2ExtraParametersHeaderTable"));
    connect(m_extraTable, &HeaderTable::rowsChanged, this, [this](HeaderRows rows) {
        // Stored before edit() is called, because showSetting() compares the table with
        // m_extraRows and would put the old rows back over what was just typed.
        m_extraRows = std::move(rows);
        m_extraTable->setRows(m_extraRows);
        std::vector<AuthParameter> parameters;
        for (const HeaderRow& row : std::as_const(m_extraRows)) {
            // A line without a name is still being typed; it is kept on screen, not in the setting.
            if (!row.key.trimmed().isEmpty()) {
                // The name is trimmed, while the value is kept as typed. Rows " foo " = "1" and ""
                // = "x" give the single parameter foo = 1, with both lines still on screen.
                // Switched-off rows are stored too, with their flag.
                parameters.push_back({row.key.trimmed().toStdString(), row.value.toStdString(), row.enabled});
            }
        }
        edit([&parameters](AuthSetting& s) { s.oauth2.extraParameters = parameters; });
    });
    column->addWidget(m_extraTable);

    m_tokenArea = new OAuth2TokenArea(page);
    // The lambda reads m_setting when it is called, so the token area sees the latest edits and
    // not the state at construction. The other sources stay empty until setTokenSources() supplies
    // them.
    m_tokenArea->setSources({[this] { return m_setting.oauth2; }, {}, {}, {}});
    column->addWidget(m_tokenArea);
    return page;
}

void AuthEditor::setTokenSources(OAuth2TokenArea::Sources sources) {
    // Whatever the caller put here is replaced, so the token area keeps working on the setting
    // shown in this editor.
    sources.settings = [this] { return m_setting.oauth2; };
    m_tokenArea->setSources(std::move(sources));
}

// Replaces the whole setting without emitting edited(), so an owner can load a value without
// getting it back as a change by the user.
void AuthEditor::setSetting(const AuthSetting& setting) {
    m_setting = setting;
    // There is no inherit page in a collection's editor. Left as it was, the mode would show as
    // None at index 0 while m_setting still said inherit.
    if (m_place == Place::collection && m_setting.mode == AuthMode::inherit) {
        m_setting.mode = AuthMode::none;
    }
    // The rows are rebuilt from the stored parameters, so unnamed lines left over from the
    // previous setting disappear.
    m_extraRows.clear();
    for (const AuthParameter& parameter : m_setting.oauth2.extraParameters) {
        m_extraRows.push_back({fromStd(parameter.key), fromStd(parameter.value), parameter.enabled});
    }
    showSetting();
}

// Supplies what surrounds the setting. Only the notes depend on it, so the fields are not touched.
void AuthEditor::setContext(const EffectiveAuth& inherited, const HeaderList& headers) {
    m_inherited = inherited;
    m_headers = headers;
    showNotes();
}

// Gathers what showNotes() needs to know about the surroundings: the place's own headers first,
// then those of the scopes above it, and the setting that inherit would lead to.
void AuthEditor::loadContext(const std::string& collectionId, const std::optional<std::string>& folderId,
                             const HeaderRows& ownHeaders) {
    HeaderList headers;
    for (const HeaderRow& row : ownHeaders) {
        // Rows that are switched off or have no name do not take part, just as disabled inherited
        // headers are skipped below.
        if (row.enabled && !row.key.trimmed().isEmpty()) {
            headers.emplace_back(row.key.trimmed().toStdString(), row.value.toStdString());
        }
    }
    EffectiveAuth inherited;
    // Without a collection there is nothing to look up, and inherited keeps its default value.
    if (!collectionId.empty()) {
        try {
            SqliteAuthSettingsRepository store(AppContext::instance().databaseManager());
            // Loads with a setting of inherit instead of the one being edited, as only the scopes
            // and their headers are taken from the result.
            const RequestAuthContext context =
                RequestAuthorizer::load(store, collectionId, folderId, AuthSetting::inherit(), {});
            inherited = inheritedFrom(context.scopes);
            for (const std::vector<Header>& scope : context.inheritedHeaders) {
                for (const Header& header : scope) {
                    if (header.enabled) {
                        headers.emplace_back(header.key, header.value);
                    }
                }
            }
        } catch (const std::exception& e) {
            // The place's own setting is still edited; only what it inherits is unknown.
            qWarning().noquote() << QStringLiteral("AuthEditor: reading the inherited authentication failed:")
                                 << QString::fromUtf8(e.what());
        }
    }
    // Also reached after a failed read; the own headers still count then, so the override note
    // keeps working for them.
    setContext(inherited, headers);
}

// Copies the map into the resolver's own type; a null pointer yields an empty set.
VariableResolver::Variables AuthEditor::variablesFrom(const VariableMap* shown) {
    VariableResolver::Variables variables;
    if (shown != nullptr) {
        for (const auto& [name, value] : *shown) {
            variables[name] = value;
        }
    }
    return variables;
}

// Resolves as if for a place that is itself set to inherit, so the answer rests on the scopes
// alone and not on the setting in the editor.
EffectiveAuth AuthEditor::inheritedFrom(const std::vector<AuthScope>& scopes) {
    return resolveEffectiveAuth(AuthSetting::inherit(), std::string(), scopes);
}

QString AuthEditor::modeName(AuthMode mode) {
    const AuthTexts& texts = AuthTexts::current();
    // With no default branch, compilers can warn when a new mode is missing here. The return after
    // the switch catches values outside the enum.
    switch (mode) {
    case AuthMode::inherit:
        return texts.modeInherit;
    case AuthMode::none:
        return texts.modeNone;
    case AuthMode::bearer:
        return texts.modeBearer;
    case AuthMode::basic:
        return texts.modeBasic;
    case AuthMode::apiKey:
        return texts.modeApiKey;
    case AuthMode::digest:
        return texts.modeDigest;
    case AuthMode::awsSigV4:
        return texts.modeAwsSigV4;
    case AuthMode::oauth2:
        return texts.modeOAuth2;
    }
    return texts.modeNone;
}

// Words the result by where the setting was found. A folder "Admin" with a bearer token gives the
// folder text with "Admin" and the display name of that mode; a source of request or nowhere ends
// in the text for nothing inherited.
QString AuthEditor::inheritedDescription(const EffectiveAuth& inherited) {
    const AuthTexts& texts = AuthTexts::current();
    // A collection's None is where every chain ends unless something is set; a folder's None is a choice to name.
    if (inherited.source == AuthSourceKind::collection && inherited.setting.mode == AuthMode::none) {
        return texts.nothingInherited;
    }
    switch (inherited.source) {
    case AuthSourceKind::folder:
        // Both values go into one arg() call, which replaces them in a single pass; with two
        // chained calls a folder name containing %2 would be taken for a marker.
        return texts.inheritedFromFolder.arg(fromStd(inherited.ownerName), modeName(inherited.setting.mode));
    case AuthSourceKind::collection:
        return texts.inheritedFromCollection.arg(fromStd(inherited.ownerName), modeName(inherited.setting.mode));
    case AuthSourceKind::request:
    case AuthSourceKind::nowhere:
        break;
    }
    return texts.nothingInherited;
}

QString AuthEditor::inheritedText() const {
    return m_inheritedLabel != nullptr ? m_inheritedLabel->text() : QString();
}

QString AuthEditor::overrideNote() const {
    // isHidden() speaks of the label's own state, so the answer is right even while the editor or
    // its window is not on screen, where isVisible() would be false. fieldWarnings() works the
    // same way.
    return m_overrideNote->isHidden() ? QString() : m_overrideNote->text();
}

QString AuthEditor::fieldWarnings() const {
    return m_warningNote->isHidden() ? QString() : m_warningNote->text();
}

// The one path for changes by the user. The signal comes last, so a listener that reads the editor
// or calls setSetting() in response meets controls that already match m_setting.
void AuthEditor::edit(const std::function<void(AuthSetting&)>& change) {
    // While showSetting() is filling the controls, a signal from one of them must not write a
    // half-updated state back into the setting.
    if (m_showing) {
        return;
    }
    change(m_setting);
    showSetting();
    // Reported even when equal in what is stored: a field of another mode, kept in memory, may have changed.
    emit edited(m_setting);
}

// Brings every control in line with m_setting, hidden pages included, so that switching the mode
// later finds its fields already filled. It needs all pages to exist.
void AuthEditor::showSetting() {
    m_showing = true;
    const auto found = std::find(m_modes.begin(), m_modes.end(), m_setting.mode);
    // A mode that is not offered falls back to the first entry, and the page loop below uses the
    // same index, so box and page agree.
    const int index = found == m_modes.end() ? 0 : int(found - m_modes.begin());
    m_modeBox->setCurrentIndex(index);
    for (const Binding& binding : m_bindings) {
        const QString text = fromStd(binding.member(m_setting));
        // The field being typed in already holds this text. Setting it again after each key would
        // lose the undo history and, with the line below, throw the cursor to the start.
        if (binding.field->text() != text) {
            binding.field->setText(text);
            // Puts the beginning of a long value in view rather than its end.
            binding.field->setCursorPosition(0);
        }
    }
    m_placementBox->setCurrentIndex(m_setting.placement == ApiKeyPlacement::query ? 1 : 0);
    m_grantBox->setCurrentIndex(m_setting.oauth2.grant == OAuth2Grant::password            ? 1
                                : m_setting.oauth2.grant == OAuth2Grant::authorizationCode ? 2
                                                                                           : 0);
    m_clientAuthBox->setCurrentIndex(m_setting.oauth2.clientAuth == OAuth2ClientAuth::body ? 1 : 0);
    // setRowVisible() hides label and field together. With the password grant the username and
    // password rows show and the authorization URL does not; with client credentials all three are
    // hidden. What they hold stays in m_setting.
    m_oauth2Form->setRowVisible(m_authorizationUrlField, m_setting.oauth2.grant == OAuth2Grant::authorizationCode);
    m_oauth2Form->setRowVisible(m_oauth2UsernameField, m_setting.oauth2.grant == OAuth2Grant::password);
    m_oauth2Form->setRowVisible(m_oauth2PasswordField, m_setting.oauth2.grant == OAuth2Grant::password);
    // Equal rows are left alone, so that an edit in another field does not reset the table.
    if (m_extraTable->rows() != m_extraRows) {
        m_extraTable->setRows(m_extraRows);
    }
    const bool hasFields = m_setting.mode != AuthMode::inherit && m_setting.mode != AuthMode::none;
    m_variablesHint->setVisible(hasFields);
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->setVisible(int(i) == index);
    }
    // Has to be cleared on the way out, or every later edit() would return without effect.
    m_showing = false;
    showNotes();
}

void AuthEditor::showNotes() {
    if (m_inheritedLabel != nullptr) {
        m_inheritedLabel->setText(inheritedDescription(m_inherited));
    }
    // Under inherit the notes are about the setting that takes effect, so a folder's bearer token
    // is checked as if it were entered here.
    const AuthSetting& effective = m_setting.mode == AuthMode::inherit ? m_inherited.setting : m_setting;
    const std::optional<std::string> header = AuthApplier::overriddenHeader(m_headers, effective);
    m_overrideNote->setText(header ? AuthTexts::current().overriddenHeader.arg(fromStd(*header)) : QString());
    // The label is hidden and not just emptied, because its style has a background and padding
    // that would remain as a blank bar.
    m_overrideNote->setVisible(header.has_value());
    // The same words a send puts in its console; a header written by hand leaves the fields unused.
    QStringList warnings;
    if (m_placeholders != nullptr && !header) {
        // The values are read from the catalog on every call, which is why the context's changed
        // signal is connected to this method.
        for (const std::string& warning : AuthApplier::fieldWarnings(effective, m_placeholders->catalog().values())) {
            warnings.append(fromStd(warning));
        }
    }
    m_warningNote->setText(warnings.join(u'\n'));
    m_warningNote->setVisible(!warnings.isEmpty());
}

// Style changes reach the widget as events, so the colours are worked out again here without the
// owner having to call anything.
void AuthEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

void AuthEditor::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    // The label rules match the authRole values given to textLabel(). The markers count by number
    // and not by occurrence: %2 colours both the section labels and the text of the boxes, so
    // eight arguments fill nine places.
    const QString sheet =
        QStringLiteral("QLabel[authRole=\"muted\"] { color: %1; }"
                       "QLabel[authRole=\"section\"] { color: %2; font-weight: 600; }"
                       "QLabel[authRole=\"note\"] { color: %3; background-color: %4; border-radius: 6px;"
                       " padding: 6px 10px; }"
                       // The choices look like the text fields beside them.
                       "QComboBox { background-color: %5; color: %2; border: 1px solid %6; border-radius: 4px;"
                       " padding: 4px 6px; }"
                       "QComboBox:focus, QComboBox:on { border-color: %7; }"
                       "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
                       " width: 18px; border: none; background: transparent; }"
                       "QComboBox::down-arrow { image: url(%8); width: 14px; height: 14px; }")
            .arg(AppTheme::css(colors.onSurfaceVariant), AppTheme::css(colors.onSurface),
                 AppTheme::css(colors.onTertiaryContainer), AppTheme::css(colors.tertiaryContainer),
                 AppTheme::css(colors.surface), AppTheme::css(colors.outline), AppTheme::css(colors.primary),
                 arrowImage(colors.onSurfaceVariant));
    // setStyleSheet() sends a StyleChange of its own, which leads back here through changeEvent().
    // On that second pass the text is equal, and this check ends the recursion.
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
    }
}

} // namespace vantiro
