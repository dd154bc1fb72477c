#pragma once

#include "domain/entities/cookie.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace vantiro {

class CookieJar;
class WorkspaceCookies;

/// A workspace's cookie jar: the cookies by domain with name, value, path, expiry and flags; add or edit one, delete
/// one, a domain's or all. Every change goes to the jar the sends use and is stored at once.
class CookiesDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CookiesDialog)

public:
    CookiesDialog(WorkspaceCookies& cookies, std::string workspaceId, QWidget* parent = nullptr);

    /// Reads the jar again (after sends that may have changed it).
    void reload();

    /// Adds `cookie`, or replaces `replacing` with it; stores the jar. Public for the editing dialog and tests.
    void put(const Cookie& cookie, const std::optional<Cookie>& replacing = std::nullopt);
    void removeSelected();
    void removeAll();
    /// The cookie or domain row chosen in the list.
    [[nodiscard]] std::optional<Cookie> selectedCookie() const;

private:
    void openEditor(const std::optional<Cookie>& existing);
    void store();
    void updateButtons();

    WorkspaceCookies& m_cookies;
    std::string m_workspaceId;
    std::shared_ptr<CookieJar> m_jar;
    QStackedWidget* m_stack = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_removeAllButton = nullptr;
};

/// The form that adds or edits one cookie. Refuses what the Netscape cookie file cannot hold, naming the field.
class CookieEditDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CookieEditDialog)

public:
    explicit CookieEditDialog(const std::optional<Cookie>& existing, QWidget* parent = nullptr);

    /// The cookie as filled in, or why it cannot be kept.
    [[nodiscard]] std::optional<Cookie> cookie(QString* error = nullptr) const;

private:
    void confirm();

    QLineEdit* m_domain = nullptr;
    QLineEdit* m_path = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_value = nullptr;
    QCheckBox* m_session = nullptr;
    QDateTimeEdit* m_expires = nullptr;
    QCheckBox* m_secure = nullptr;
    QCheckBox* m_httpOnly = nullptr;
    QCheckBox* m_subdomains = nullptr;
    QLabel* m_errorLabel = nullptr;
};

} // namespace vantiro
