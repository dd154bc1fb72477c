#pragma once

#include "imports/core/import_result.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantiro {

class DatabaseManager;
class ImportIssueList;
class ImportService;
class OptionButton;
class ProviderScope;

/// The modal dialog that imports a Postman or Bruno collection into one workspace: the user picks a file
/// or a folder (or types a path), the import runs off the UI thread, its outcome is shown as a preview with
/// counts and every issue, and only on confirmation is it written (again off the UI thread).
class ImportDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportDialog)

public:
    static constexpr int kContentWidth = 480;

    /// Ask the user for a path; nothing when they cancel; a thrown error is shown as a picker failure.
    using Picker = std::function<std::optional<QString>(QWidget* parent)>;
    struct Pickers {
        Picker file;
        Picker directory;
    };
    /// The platform's file picker (one file: json, bru, yml, yaml) and directory picker.
    [[nodiscard]] static Pickers nativePickers();

    /// `databaseManager` is the one `service` writes through: its connection is lent to the writing thread.
    ImportDialog(ImportService& service, DatabaseManager& databaseManager, QString workspaceId,
                 QWidget* parent = nullptr);
    ~ImportDialog() override;

    /// Opens the dialog over `parent` for the workspace, on the application context's services. The
    /// dialog is application-modal and deletes itself once closed; connect to importFinished for the answer.
    static ImportDialog* showForWorkspace(const QString& workspaceId, QWidget* parent);

    /// Marks what an import into the workspace changes as stale (its collection, environment and variable
    /// lists), so every screen that shows them reloads.
    static void markWorkspaceListsStale(ProviderScope& scope, const QString& workspaceId);

    void setPickers(Pickers pickers);

    /// Called on this thread each time a write of the result has finished, also when the dialog was cancelled
    /// (or has gone) while it ran: the data is in the file either way, so whatever shows it must reload.
    void setWrittenHandler(std::function<void()> handler);

    [[nodiscard]] const QString& workspaceId() const { return m_workspaceId; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const ImportResult* result() const { return m_result.get(); }
    [[nodiscard]] const std::optional<QString>& errorText() const { return m_errorText; }

    void done(int result) override;

signals:
    /// Sent once, when the dialog closes: true only after the result has been written, false when it was
    /// cancelled or dismissed in any other way (even while a write was still under way).
    void importFinished(bool imported);

private:
    struct ParseOutcome;
    struct PersistOutcome;

    void buildOptionsView();
    void buildPreviewView();
    void buildActions();
    void render();
    void renderPreview();
    void fitToContent();

    void pick(const Picker& picker);
    void goToTypedPath();
    void startImport(const QString& path);
    void onImportFinished(const ParseOutcome& outcome);
    void confirm();
    void onPersistFinished(const PersistOutcome& outcome);

    ImportService& m_service;
    DatabaseManager& m_databaseManager;
    const QString m_workspaceId;
    Pickers m_pickers;

    bool m_isLoading = false;
    std::shared_ptr<const ImportResult> m_result;
    std::optional<QString> m_errorText;
    bool m_persisting = false;
    bool m_persisted = false;
    bool m_closed = false;
    std::function<void()> m_writtenHandler;

    QVBoxLayout* m_frame = nullptr;
    QWidget* m_progressView = nullptr;
    QWidget* m_optionsView = nullptr;
    QWidget* m_previewView = nullptr;

    OptionButton* m_fileButton = nullptr;
    OptionButton* m_folderButton = nullptr;
    QLineEdit* m_pathField = nullptr;
    QPushButton* m_goButton = nullptr;
    QLabel* m_optionsErrorLabel = nullptr;

    QLabel* m_headerIcon = nullptr;
    QLabel* m_headerLabel = nullptr;
    QLabel* m_previewErrorLabel = nullptr;
    QWidget* m_statRows = nullptr;
    QWidget* m_issueSection = nullptr;
    QLabel* m_errorsHeading = nullptr;
    QLabel* m_warningsHeading = nullptr;
    ImportIssueList* m_issueList = nullptr;

    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_importButton = nullptr;
};

} // namespace vantiro
