#pragma once

#include "domain/entities/network_settings.h"
#include "providers/active_network_settings.h"
#include "providers/subscription.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vantiro {

class ProviderScope;

/// The settings screen's "Network" section: the active workspace's proxy, certificate checks, extra certificate
/// authorities, client certificates, time-outs, redirect limit and HTTP version. Every change is stored at once;
/// settings that cannot be used are not stored, and the line under the section says why.
class NetworkSettingsSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkSettingsSection)

public:
    explicit NetworkSettingsSection(ProviderScope& scope, QWidget* parent = nullptr);

    /// The settings as the fields show them.
    [[nodiscard]] NetworkSettings edited() const;

    /// Stores what the fields show (what each change does); false, with the reason shown, when it cannot be stored.
    bool store();

    /// Adds a client certificate row for this file (what the Add button does after its file dialog).
    void addClientCertificate(const QString& file);
    /// Adds a certificate authority file or folder (what the Add buttons do after their dialogs).
    void addCertificateAuthority(const QString& path);

private:
    void showSettings(const NetworkSettings& settings);
    void showProxyFields();
    void showError(const QString& text);

    Subscription<ActiveNetworkSettings> m_settings;
    bool m_showing = false;

    QLabel* m_noWorkspace = nullptr;
    QWidget* m_fields = nullptr;
    QComboBox* m_proxyMode = nullptr;
    QLineEdit* m_proxyUrl = nullptr;
    QLineEdit* m_proxyUser = nullptr;
    QLineEdit* m_proxyPassword = nullptr;
    QLineEdit* m_noProxy = nullptr;
    QCheckBox* m_verifyTls = nullptr;
    QLabel* m_verifyOffWarning = nullptr;
    QListWidget* m_authorities = nullptr;
    QTableWidget* m_clientCertificates = nullptr;
    QSpinBox* m_connectTimeout = nullptr;
    QSpinBox* m_requestTimeout = nullptr;
    QSpinBox* m_maxRedirects = nullptr;
    QComboBox* m_httpVersion = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vantiro
