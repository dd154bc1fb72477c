/*
 * Edits the stored settings of one folder or collection. load() fills the widgets from the
 * database; after that each edit sets a flag for its part and restarts one timer. When the timer
 * fires, the screen closes or the application quits, save() reads the stored settings again, puts
 * only the flagged parts over them and writes the result. m_settings, m_headerRows and m_scripts
 * hold the values between widget and database. In the other direction a watched list calls
 * followStoredName() when a name changes elsewhere. A failed load blocks all saving.
 */
#include "features/scope_settings/scope_settings_screen.h"

#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/auth_texts.h"
#include "core/theme/app_theme.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "domain/repositories/collection_variable_repository.h"
#include "domain/repositories/folder_repository.h"
#include "features/request_editor/auth_editor.h"
#include "features/request_editor/scripts_tab.h"
#include "features/request_editor/tests_tab.h"
#include "features/scope_settings/collection_variables_page.h"
#include "providers/placeholder_catalog.h"
#include "providers/provider_scope.h"
#include "providers/workspace_outline.h"
#include "providers/workspace_tabs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vantiro {

namespace {

constexpr int kPageMargin = 12;
constexpr int kNameMaximumWidth = 480;

// Builds a repository over the application's database manager on each call, so no member has to
// keep one between a read and a save.
SqliteAuthSettingsRepository settingsStore() {
    return SqliteAuthSettingsRepository(AppContext::instance().databaseManager());
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The widgets are made first because load() fills them without null checks. load() comes before
// the list subscriptions because it finds the collection id one of them is keyed by.
ScopeSettingsScreen::ScopeSettingsScreen(ProviderScope& scope, QString workspaceId, Kind kind, QString scopeId,
                                         QWidget* parent)
    : QWidget(parent), m_scope(scope), m_workspaceId(std::move(workspaceId)), m_kind(kind),
      m_scopeId(std::move(scopeId)) {
    setObjectName(QStringLiteral("scopeSettingsScreen"));
    const AuthTexts& texts = AuthTexts::current();
    // Watched without a callback: the token area reads the values through the lambda below when it
    // needs them, so nothing is redrawn here when they change.
    m_variables = m_scope.watch(activeEnvironmentVariablesProvider(m_workspaceId));
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &ScopeSettingsScreen::save);
    // Quitting can come within the timer's delay. aboutToQuit stores the edits then, without
    // relying on this widget being destroyed in time.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &ScopeSettingsScreen::savePendingChanges);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
    column->setSpacing(8);
    m_titleLabel = new QLabel(kind == Kind::folder ? texts.folderSettings : texts.collectionSettings, this);
    m_titleLabel->setObjectName(QStringLiteral("scopeSettingsTitleLabel"));
    // The authRole property is what the style sheet in applyTheme() selects labels by. A label
    // given another value there gets none of its colours.
    m_titleLabel->setProperty("authRole", QStringLiteral("title"));
    column->addWidget(m_titleLabel);

    auto* nameForm = new QFormLayout();
    nameForm->setHorizontalSpacing(16);
    nameForm->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_nameField = new QLineEdit(this);
    m_nameField->setObjectName(QStringLiteral("scopeNameLineEdit"));
    m_nameField->setMaximumWidth(kNameMaximumWidth);
    // textEdited fires for typing only, not for setText(). That lets load() and followStoredName()
    // fill the field without marking the name as edited or starting a save.
    connect(m_nameField, &QLineEdit::textEdited, this, [this] {
        m_nameEdited = true;
        // A name of spaces counts as missing: it shows the error here, and save() leaves the
        // stored name alone while still storing the other parts.
        m_nameError->setVisible(m_nameField->text().trimmed().isEmpty());
        scheduleSave();
    });
    nameForm->addRow(texts.name, m_nameField);
    column->addLayout(nameForm);
    m_nameError = new QLabel(texts.nameRequired, this);
    m_nameError->setObjectName(QStringLiteral("scopeNameErrorLabel"));
    m_nameError->setProperty("authRole", QStringLiteral("error"));
    m_nameError->hide();
    column->addWidget(m_nameError);

    m_sections = new QTabWidget(this);
    m_sections->setObjectName(QStringLiteral("scopeSectionsTabWidget"));
    m_sections->tabBar()->setDrawBase(false);
    m_authEditor = new AuthEditor(kind == Kind::folder ? AuthEditor::Place::folder : AuthEditor::Place::collection,
                                  m_sections);
    // m_settings.auth always holds the editor's latest setting, and save() copies it from there
    // instead of asking the editor.
    connect(m_authEditor, &AuthEditor::edited, this, [this](const AuthSetting& setting) {
        m_settings.auth = setting;
        m_authEdited = true;
        scheduleSave();
    });
    OAuth2TokenArea::Sources sources;
    // Both lambdas look the values up when called, so a token request made after a change of
    // environment works with the variables shown at that moment.
    sources.variables = [this] { return AuthEditor::variablesFrom(m_variables->state().shownValue()); };
    sources.owner = [this] { return m_scopeId.toStdString(); };
    m_authEditor->setTokenSources(std::move(sources));
    m_sections->addTab(m_authEditor, texts.authTab);

    auto* headersPage = new QScrollArea(m_sections);
    headersPage->setObjectName(QStringLiteral("scopeHeadersPage"));
    headersPage->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport and there is no horizontal bar, so the
    // explanation wraps instead of running out of sight.
    headersPage->setWidgetResizable(true);
    headersPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* headersContent = new QWidget(headersPage);
    auto* headersColumn = new QVBoxLayout(headersContent);
    headersColumn->setContentsMargins(0, 12, 4, 8);
    headersColumn->setSpacing(8);
    auto* explained = new QLabel(texts.headersExplained, headersContent);
    explained->setObjectName(QStringLiteral("scopeHeadersExplainedLabel"));
    explained->setProperty("authRole", QStringLiteral("muted"));
    explained->setWordWrap(true);
    headersColumn->addWidget(explained);
    const AppLocalizations& appTexts = AppLocalizations::current();
    m_headersTable =
        new HeaderTable({appTexts.headers(), std::nullopt, std::nullopt, std::nullopt, std::nullopt}, headersContent);
    m_headersTable->setObjectName(QStringLiteral("scopeHeadersHeaderTable"));
    // The reported rows are kept in m_headerRows, which both save() and showContext() read, and
    // then handed back to the table so that the two agree.
    connect(m_headersTable, &HeaderTable::rowsChanged, this, [this](HeaderRows rows) {
        // Removing the last row leaves one blank row to type in. It is never stored, because
        // save() skips rows that do not make a header.
        if (rows.isEmpty()) {
            rows.push_back(HeaderRow{});
        }
        m_headerRows = std::move(rows);
        m_headersTable->setRows(m_headerRows);
        m_headersEdited = true;
        scheduleSave();
    });
    headersColumn->addWidget(m_headersTable);
    headersColumn->addStretch(1);
    headersPage->setWidget(headersContent);
    m_sections->addTab(headersPage, texts.headersTab);
    buildScriptTabs();
    // For a folder m_variablesPage stays null, so code that uses it has to check first.
    if (kind == Kind::collection) {
        m_variablesPage = new CollectionVariablesPage(m_sections);
        connect(m_variablesPage, &CollectionVariablesPage::edited, this, [this] {
            m_variablesEdited = true;
            scheduleSave();
        });
        m_sections->addTab(m_variablesPage, AppLocalizations::current().collectionVariables());
    }
    // Connected after the tabs are added: adding the first tab already changes the current index,
    // and the handler would then run before load() has read anything.
    connect(m_sections, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_sections->widget(index) == m_authEditor) {
            // The check of m_variablesEdited keeps rows that still wait for the save timer from
            // being replaced by the older stored ones.
            showContext();
        } else if (m_variablesPage != nullptr && m_sections->widget(index) == m_variablesPage && !m_variablesEdited &&
                   !m_loadFailed && m_variablesPage->showsOnlyStoredRows()) {
            // Scripts may have set values since the tab was opened; rows not stored yet (a name still missing or
            // breaking the rule) are kept as typed instead.
            loadVariables();
        }
    });
    column->addWidget(m_sections, 1);

    // A folder's m_collectionId is known only after this call. If it stays empty, there is no
    // folder list to watch and the subscription below is left out.
    load();
    // At most one of the two subscriptions is set, and followStoredName() tells from that which
    // list to search.
    if (kind == Kind::collection) {
        m_collections = m_scope.watch(collectionListProvider(m_workspaceId), [this] { followStoredName(); });
    } else if (!m_collectionId.isEmpty()) {
        m_folders = m_scope.watch(folderListProvider(m_collectionId), [this] { followStoredName(); });
    }
    applyTheme();
}

// This has to happen in the destructor's body: save() reads the name field and the variables page,
// which QWidget's own destructor deletes later.
ScopeSettingsScreen::~ScopeSettingsScreen() {
    savePendingChanges();
}

// The same Scripts and Tests tabs as a request's: what is typed here runs around every send of a request inside.
void ScopeSettingsScreen::buildScriptTabs() {
    const AppLocalizations& texts = AppLocalizations::current();
    m_scriptsTab = new ScriptsTab(m_sections);
    m_testsTab = new TestsTab(m_sections);
    m_sections->addTab(m_scriptsTab, texts.scriptsTab());
    m_sections->addTab(m_testsTab, texts.testsTab());
    // Each signal is tied to one ScriptType, so an edit in one editor marks only its own script
    // for storing.
    connect(m_scriptsTab, &ScriptsTab::preRequestEdited, this,
            [this](const QString& code) { editScript(ScriptType::preRequest, code); });
    connect(m_scriptsTab, &ScriptsTab::postResponseEdited, this,
            [this](const QString& code) { editScript(ScriptType::postResponse, code); });
    connect(m_testsTab, &TestsTab::testsEdited, this, [this](const QString& code) { editScript(ScriptType::test, code); });
}

// Text equal to what is held is ignored, so a signal without a change neither marks the script nor
// starts a save. As the marks are a set, typing many times in one editor still stores that script
// once.
void ScopeSettingsScreen::editScript(ScriptType type, const QString& code) {
    if (m_scripts.text(type) == code) {
        return;
    }
    m_scripts.text(type) = code;
    m_editedScripts.insert(type);
    scheduleSave();
}

ScriptOwner ScopeSettingsScreen::scriptOwner() const {
    return ScriptOwner{m_kind == Kind::folder ? ScriptOwner::Kind::folder : ScriptOwner::Kind::collection,
                       m_scopeId.toStdString()};
}

// An empty result means nothing is stored under the id. load() treats that as a failure, save() as
// a deletion. Both call this inside a try block, since reading can throw.
std::optional<ScopeSettings> ScopeSettingsScreen::readStored() {
    SqliteAuthSettingsRepository store = settingsStore();
    const std::string id = m_scopeId.toStdString();
    return m_kind == Kind::folder ? store.folderSettings(id) : store.collectionSettings(id);
}

// Runs once, from the constructor. The widgets are filled after the try block in either case, so
// after a failure they show whatever m_settings and m_scripts hold, in a disabled screen.
void ScopeSettingsScreen::load() {
    try {
        const std::optional<ScopeSettings> stored = readStored();
        if (!stored) {
            // Thrown so that a missing row takes the same path as a failed read: logged, disabled
            // and not stored.
            throw std::runtime_error("no such folder or collection");
        }
        m_settings = *stored;
        m_scripts = OwnerScriptTexts::load(AppContext::instance().scriptRepository(), scriptOwner());
        if (m_kind == Kind::collection) {
            m_collectionId = m_scopeId;
        } else {
            // The collection id of a folder is taken from the workspace's folder list by matching
            // the id. Without a match it stays empty.
            for (const Folder& folder :
                 AppContext::instance().folderRepository().getByWorkspaceId(m_workspaceId.toStdString())) {
                if (folder.id == m_settings.id) {
                    m_collectionId = fromStd(folder.collectionId);
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        // Shown empty and never stored: writing the defaults over what could not be read would destroy it.
        qWarning().noquote() << QStringLiteral("ScopeSettingsScreen: loading failed:") << QString::fromUtf8(e.what());
        m_loadFailed = true;
        setEnabled(false);
    }
    m_nameField->setText(fromStd(m_settings.name));
    m_authEditor->setSetting(m_settings.auth);
    // After a failed load the token area gets an empty id instead of one that could not be
    // confirmed.
    m_authEditor->tokenArea()->showKeptToken(m_loadFailed ? std::string() : m_settings.id);
    m_headerRows.clear();
    for (const Header& header : m_settings.headers) {
        m_headerRows.push_back({fromStd(header.key), fromStd(header.value), header.enabled});
    }
    if (m_headerRows.isEmpty()) {
        m_headerRows.push_back(HeaderRow{});
    }
    m_headersTable->setRows(m_headerRows);
    m_scriptsTab->setScripts(m_scripts.preRequest, m_scripts.postResponse);
    m_testsTab->setTests(m_scripts.tests);
    if (!m_loadFailed) {
        loadVariables();
    }
    showContext();
}

// Runs on load and again when the tab is opened. Its own try block confines a failure to this
// page: the page is disabled while the other tabs stay editable. save() checks that enabled state
// before it replaces the stored list, and a later read that succeeds enables the page again.
void ScopeSettingsScreen::loadVariables() {
    if (m_variablesPage == nullptr) {
        return;
    }
    try {
        m_variablesPage->setVariables(
            AppContext::instance().collectionVariableRepository().getByCollectionId(m_scopeId.toStdString()));
        m_variablesPage->setEnabled(true);
    } catch (const std::exception& e) {
        // Never stored over: what could not be read would be replaced by an empty list.
        qWarning().noquote() << QStringLiteral("ScopeSettingsScreen: loading variables failed:")
                             << QString::fromUtf8(e.what());
        m_variablesPage->setEnabled(false);
    }
}

// What a folder inherits comes from the folders around it and the collection; a collection inherits nothing.
void ScopeSettingsScreen::showContext() {
    const bool inherits = m_kind == Kind::folder && !m_loadFailed;
    // The rows are passed as they stand in the table, unsaved edits included. That is why
    // switching back to the authentication tab calls this again.
    m_authEditor->loadContext(inherits ? m_collectionId.toStdString() : std::string(), m_settings.parentFolderId,
                              m_headerRows);
}

void ScopeSettingsScreen::scheduleSave() {
    // Starting a running timer begins its interval anew. With 300 ms, edits at 0, 200 and 400 ms
    // lead to one save at 700 ms.
    m_saveTimer.start();
}

// The timer is stopped first so that it does not fire again for edits stored here. Without edits
// save() returns at once, so this can be called at any time.
void ScopeSettingsScreen::savePendingChanges() {
    m_saveTimer.stop();
    save();
}

// Only what was edited here is written over the stored settings, read afresh: a rename in the sidebar, or the
// settings edited in another window meanwhile, are not undone by an edit of the headers.
void ScopeSettingsScreen::save() {
    // After a failed load the members may hold defaults, and once the row is gone there is nothing
    // to write to. Both end here whatever was edited.
    if (!hasEdits() || m_loadFailed || m_gone) {
        return;
    }
    try {
        std::optional<ScopeSettings> stored = readStored();
        if (!stored) {
            m_gone = true;
            return;
        }
        bool renamed = false;
        if (m_nameEdited) {
            const QString name = m_nameField->text().trimmed();
            // Compared with the name just read, not the one loaded earlier. If "API" is stored and
            // "API " typed, the trimmed text is equal, and neither the lists nor the tab titles
            // are refreshed.
            if (!name.isEmpty() && name.toStdString() != stored->name) {
                stored->name = name.toStdString();
                renamed = true;
            }
        }
        if (m_authEdited) {
            stored->auth = m_settings.auth;
        }
        if (m_headersEdited) {
            // Headers are replaced as a whole, in row order, because rows carry no id to match
            // them to stored ones.
            stored->headers.clear();
            for (const HeaderRow& row : std::as_const(m_headerRows)) {
                // The try block is inside the loop because the outer one would abandon the whole
                // save for a single nameless row.
                try {
                    stored->headers.push_back(
                        Header::create(row.key.toStdString(), row.value.toStdString(), row.enabled));
                } catch (const std::invalid_argument&) {
                    // A line without a name is not a header; the lines after it are still stored.
                }
            }
        }
        // The flags for name, authentication and headers are cleared only after the last write
        // below. If storing a script throws, they are still set and the next save writes these
        // parts again.
        SqliteAuthSettingsRepository store = settingsStore();
        if (m_kind == Kind::folder) {
            store.saveFolderSettings(*stored);
        } else {
            store.saveCollectionSettings(*stored);
        }
        ScriptRepository& scripts = AppContext::instance().scriptRepository();
        for (const ScriptType type : m_editedScripts) {
            m_scripts.store(scripts, scriptOwner(), type);
        }
        // Cleared before the variables are written, so a failure there does not cause the scripts
        // to be stored a second time.
        m_editedScripts.clear();
        // replaceAll() swaps the entire stored list for the rows shown. A disabled page means the
        // list could not be read, and its rows must not take the list's place.
        if (m_variablesEdited && m_variablesPage != nullptr && m_variablesPage->isEnabled()) {
            AppContext::instance().collectionVariableRepository().replaceAll(m_scopeId.toStdString(),
                                                                             m_variablesPage->variables(m_scopeId.toStdString()));
            // Open request editors mark and preview with the new values.
            if (CollectionVariablesRevision* revision = m_scope.find(collectionVariablesRevisionProvider)) {
                revision->bump();
            }
        }
        m_variablesEdited = false;
        // Updated before the lists are invalidated: followStoredName() compares against this name,
        // so the screen's own rename comes back as equal and is ignored.
        m_settings.name = stored->name;
        m_settings.headers = stored->headers;
        // A blank name stays pending until it is given one; the rest is stored.
        m_nameEdited = m_nameEdited && m_nameField->text().trimmed().isEmpty();
        m_authEdited = false;
        m_headersEdited = false;
        // Only a rename reaches the lists and the outline, so other edits cause no reload there. A
        // collection has its own id in m_collectionId, which means its folder list is refreshed
        // too.
        if (renamed) {
            m_scope.invalidate(collectionListProvider(m_workspaceId));
            if (!m_collectionId.isEmpty()) {
                m_scope.invalidate(folderListProvider(m_collectionId));
            }
            m_scope.invalidate(workspaceOutlineProvider(m_workspaceId));
            if (WorkspaceTabs* tabs = m_scope.find(workspaceTabsProvider)) {
                tabs->retitleScopeTabs(m_scopeId, fromStd(stored->name));
            }
        }
    } catch (const std::exception& e) {
        // The edits stay pending; the next save, or the one when the tab closes, tries again.
        qWarning().noquote() << QStringLiteral("ScopeSettingsScreen: saving failed:") << QString::fromUtf8(e.what());
    }
}

// Looks the id up in the watched list. No list yet, or no entry with this id, leaves the name
// unset and changes nothing; a deletion is noticed by save() instead.
void ScopeSettingsScreen::followStoredName() {
    std::optional<std::string> name;
    const std::string id = m_scopeId.toStdString();
    if (m_collections) {
        if (const auto* list = m_collections->state().shownValue()) {
            const auto it = std::find_if(list->begin(), list->end(), [&id](const Collection& c) { return c.id == id; });
            if (it != list->end()) {
                name = it->name;
            }
        }
    } else if (m_folders) {
        if (const auto* list = m_folders->state().shownValue()) {
            const auto it = std::find_if(list->begin(), list->end(), [&id](const Folder& f) { return f.id == id; });
            if (it != list->end()) {
                name = it->name;
            }
        }
    }
    // A name being typed here wins over one from the list. If the list changes "API" to "Users"
    // during typing, the field keeps the typed text and the next save stores that.
    if (!name || m_nameEdited || *name == m_settings.name) {
        return;
    }
    m_settings.name = *name;
    m_nameField->setText(fromStd(*name));
    if (WorkspaceTabs* tabs = m_scope.find(workspaceTabsProvider)) {
        tabs->retitleScopeTabs(m_scopeId, fromStd(*name));
    }
}

void ScopeSettingsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Setting a style sheet raises StyleChange itself, so applyTheme() is entered again from its
    // own call. The comparison with the current sheet there ends the loop.
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

void ScopeSettingsScreen::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    const QString sheet = (QStringLiteral("QLabel[authRole=\"title\"] { color: %1; font-weight: 600; font-size: 15px; }"
                                 "QLabel[authRole=\"muted\"] { color: %2; }"
                                 "QLabel[authRole=\"error\"] { color: %3; }")
                      .arg(AppTheme::css(colors.onSurface), AppTheme::css(colors.onSurfaceVariant),
                           AppTheme::css(colors.error)));
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
    }
}

} // namespace vantiro
