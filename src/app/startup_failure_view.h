#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace vantiro {

class ThemeController;

/// What the main window shows when start-up fails: what failed, the error, the database file's path, whether the
/// file was left unchanged, and two ways out: quit, or open the folder that holds the file.
class StartupFailureView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupFailureView)

public:
    struct Failure {
        QString errorText;    // the error's own text (English, like every error message)
        QString databasePath; // full path of the database file
        bool fileUnchanged{}; // the file existed before start-up and is still as it was
    };
    /// Opens a folder in the platform's file manager.
    using FolderOpener = std::function<void(const QString& folderPath)>;

    /// Themes itself (following the system's appearance) and uses the current interface texts.
    explicit StartupFailureView(Failure failure, QWidget* parent = nullptr);
    ~StartupFailureView() override;

    [[nodiscard]] const Failure& failure() const { return m_failure; }
    /// Replaces the file manager hand-off (tests).
    void setFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }
    /// The folder that holds the database file.
    [[nodiscard]] QString folderPath() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    Failure m_failure;
    FolderOpener m_openFolder;
    ThemeController* m_theme = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_heading = nullptr;
    QWidget* m_card = nullptr;
    QList<QLabel*> m_mutedLabels;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_pathLabel = nullptr;
};

} // namespace vantiro
