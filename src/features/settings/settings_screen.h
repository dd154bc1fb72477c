#pragma once

#include <QLocale>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QCheckBox;
class QRadioButton;

namespace vantiro {

class ProviderScope;

/// The content of the settings tab: the interface language (stored for the next start), where the database
/// file lies, the cookie jar switch, the active workspace's network settings, and the product's name and version.
class SettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    /// `systemLocaleName` is the platform's locale name ("es_ES"), which picks the language marked when none
    /// is stored.
    explicit SettingsScreen(ProviderScope& scope, QWidget* parent = nullptr,
                            QString systemLocaleName = QLocale::system().name());

    /// The code whose choice is marked ("en" at first).
    [[nodiscard]] const QString& selectedLanguage() const { return m_selectedLanguage; }
    /// The database file shown; empty until loaded.
    [[nodiscard]] const QString& databasePath() const { return m_databasePath; }
    [[nodiscard]] bool isLoaded() const { return m_loaded; }

    /// What picking a language choice does: stores the code, marks it and tells that a restart applies it.
    void chooseLanguage(const QString& languageCode);

protected:
    void changeEvent(QEvent* event) override;

private:
    void load();
    void showState();
    void applyTheme();

    ProviderScope& m_scope;
    QString m_systemLocaleName;
    QString m_selectedLanguage = QStringLiteral("en");
    QString m_databasePath;
    bool m_loaded = false;

    QButtonGroup* m_languageGroup = nullptr;
    QRadioButton* m_englishRadio = nullptr;
    QRadioButton* m_spanishRadio = nullptr;
    QCheckBox* m_keepCookies = nullptr;
    QLabel* m_pathLabel = nullptr;
    QLabel* m_infoIcon = nullptr;
};

} // namespace vantiro
