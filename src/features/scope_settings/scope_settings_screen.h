#pragma once

#include "domain/repositories/auth_settings_repository.h"
#include "domain/repositories/script_repository.h"
#include "features/request_editor/owner_script_texts.h"
#include "providers/active_environment_variables.h"
#include "providers/collection_list.h"
#include "providers/folder_list.h"
#include "providers/subscription.h"
#include "widgets/header_table.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <set>
#include <string>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace vantiro {

class AuthEditor;
class CollectionVariablesPage;
class ProviderScope;
class ScriptsTab;
class TestsTab;

// The settings of a folder or a collection in a workspace tab: its name (a rename, as the sidebar's), the
// authentication the requests inside inherit, the headers sent with each of them, the scripts and tests run around
// each of their sends, and for a collection its variables. Every edit is stored a
// moment after the last one, and at once when the tab closes; a name changed in the sidebar meanwhile shows here.
class ScopeSettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScopeSettingsScreen)

public:
    enum class Kind { folder, collection };
    static constexpr int kSaveDelayMs = 300;

    ScopeSettingsScreen(ProviderScope& scope, QString workspaceId, Kind kind, QString scopeId,
                        QWidget* parent = nullptr);
    // Stores edits still waiting for their quiet period.
    ~ScopeSettingsScreen() override;

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& scopeId() const { return m_scopeId; }
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] bool hasPendingChanges() const { return m_saveTimer.isActive() || hasEdits(); }
    [[nodiscard]] AuthEditor* authEditor() const { return m_authEditor; }
    [[nodiscard]] CollectionVariablesPage* variablesPage() const { return m_variablesPage; }

    void savePendingChanges();

protected:
    void changeEvent(QEvent* event) override;

private:
    void load();
    void save();
    void scheduleSave();
    [[nodiscard]] bool hasEdits() const {
        return m_nameEdited || m_authEdited || m_headersEdited || !m_editedScripts.empty() || m_variablesEdited;
    }
    void loadVariables();
    [[nodiscard]] ScriptOwner scriptOwner() const;
    void buildScriptTabs();
    void editScript(ScriptType type, const QString& code);
    [[nodiscard]] std::optional<ScopeSettings> readStored();
    void showContext();
    void followStoredName();
    void applyTheme();

    ProviderScope& m_scope;
    QString m_workspaceId;
    Kind m_kind;
    QString m_scopeId;
    // The collection a folder belongs to (for a collection, its own id).
    QString m_collectionId;

    ScopeSettings m_settings;
    HeaderRows m_headerRows;
    OwnerScriptTexts m_scripts;
    // The kinds of script typed here and not stored yet; only those are written.
    std::set<ScriptType> m_editedScripts;
    bool m_variablesEdited = false;
    bool m_nameEdited = false;
    bool m_authEdited = false;
    bool m_headersEdited = false;
    bool m_loadFailed = false;
    // Set once a save finds the folder or collection deleted: nothing is stored again.
    bool m_gone = false;
    QTimer m_saveTimer;

    Subscription<ActiveEnvironmentVariables> m_variables;
    Subscription<CollectionList> m_collections;
    Subscription<FolderList> m_folders;

    QLabel* m_titleLabel = nullptr;
    QLineEdit* m_nameField = nullptr;
    QLabel* m_nameError = nullptr;
    QTabWidget* m_sections = nullptr;
    AuthEditor* m_authEditor = nullptr;
    HeaderTable* m_headersTable = nullptr;
    ScriptsTab* m_scriptsTab = nullptr;
    TestsTab* m_testsTab = nullptr;
    // A collection's only.
    CollectionVariablesPage* m_variablesPage = nullptr;
};

} // namespace vantiro
