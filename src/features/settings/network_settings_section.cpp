/*
 * Shows the network settings of the open workspace as a form and stores each finished edit. The
 * widgets are the only copy of what is being edited: showSettings() spreads a NetworkSettings over
 * them, and edited() gathers a new one from them. An edit leads to store(), which checks the
 * gathered settings and saves them through the m_settings subscription, whose changes come back
 * into showSettings(). While the form is being filled, m_showing keeps the widgets' signals from
 * storing it half done.
 */
#include "features/settings/network_settings_section.h"

#include "core/i18n/network_texts.h"
#include "core/theme/app_theme.h"
#include "providers/provider_scope.h"
#include "widgets/secret_line_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace vantiro {
namespace {

// Columns of the client certificate table; the type and the passphrase are cell widgets.
enum Column { kHost, kType, kCertificate, kKey, kPassphrase, kColumnCount };

// Upper bound of both timeouts, one hour in seconds.
constexpr int kSecondsMax = 3600;

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// Changes the weight on a copy of the label's own font, so family and size stay those of the
// surrounding text.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* push = new QPushButton(text, parent);
    push->setObjectName(name);
    push->setCursor(Qt::PointingHandCursor);
    return push;
}

} // namespace

// Widgets come first, then their connections, then the subscription, as the first showSettings()
// call needs both the widgets and m_settings.
NetworkSettingsSection::NetworkSettingsSection(ProviderScope& scope, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("networkSettingsSection"));
    const NetworkTexts& texts = NetworkTexts::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* explanation = new QLabel(texts.explanation, this);
    explanation->setWordWrap(true);
    outer->addWidget(explanation);
    m_noWorkspace = new QLabel(texts.noWorkspace, this);
    m_noWorkspace->setObjectName(QStringLiteral("networkNoWorkspaceLabel"));
    outer->addWidget(m_noWorkspace);

    // Holds everything but the explanation and the notice about a missing workspace, so
    // showSettings() can disable the form with one call while those two stay readable.
    m_fields = new QWidget(this);
    auto* fields = new QVBoxLayout(m_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_fields);

    // Proxy.
    fields->addWidget(caption(texts.proxy, m_fields));
    auto* proxyForm = new QFormLayout();
    m_proxyMode = new QComboBox(m_fields);
    m_proxyMode->setObjectName(QStringLiteral("proxyModeComboBox"));
    // Each entry carries its enumerator as data. edited() and showSettings() go by that data, not
    // by position, so entries can be reordered or translated without changing what is stored.
    m_proxyMode->addItem(texts.proxyNone, int(NetworkSettings::ProxyMode::none));
    m_proxyMode->addItem(texts.proxySystem, int(NetworkSettings::ProxyMode::system));
    m_proxyMode->addItem(texts.proxyManual, int(NetworkSettings::ProxyMode::manual));
    proxyForm->addRow(m_proxyMode);
    m_proxyUrl = new QLineEdit(m_fields);
    m_proxyUrl->setObjectName(QStringLiteral("proxyUrlLineEdit"));
    m_proxyUrl->setPlaceholderText(texts.proxyUrlPlaceholder);
    proxyForm->addRow(m_proxyUrl);
    m_proxyUser = new QLineEdit(m_fields);
    m_proxyUser->setObjectName(QStringLiteral("proxyUserLineEdit"));
    proxyForm->addRow(texts.proxyUser, m_proxyUser);
    m_proxyPassword = new SecretLineEdit(m_fields);
    m_proxyPassword->setObjectName(QStringLiteral("proxyPasswordLineEdit"));
    proxyForm->addRow(texts.proxyPassword, m_proxyPassword);
    m_noProxy = new QLineEdit(m_fields);
    m_noProxy->setObjectName(QStringLiteral("noProxyLineEdit"));
    m_noProxy->setPlaceholderText(texts.noProxyPlaceholder);
    proxyForm->addRow(texts.noProxy, m_noProxy);
    fields->addLayout(proxyForm);

    // Certificates.
    m_verifyTls = new QCheckBox(texts.verifyTls, m_fields);
    m_verifyTls->setObjectName(QStringLiteral("verifyTlsCheckBox"));
    m_verifyTls->setCursor(Qt::PointingHandCursor);
    fields->addWidget(m_verifyTls);
    m_verifyOffWarning = new QLabel(u"\u26A0 " + texts.verifyOffWarning, m_fields);
    m_verifyOffWarning->setObjectName(QStringLiteral("verifyOffWarningLabel"));
    m_verifyOffWarning->setWordWrap(true);
    fields->addWidget(m_verifyOffWarning);

    fields->addWidget(caption(texts.caCertificates, m_fields));
    m_authorities = new QListWidget(m_fields);
    m_authorities->setObjectName(QStringLiteral("caCertificatesListWidget"));
    m_authorities->setMaximumHeight(90);
    fields->addWidget(m_authorities);
    auto* authorityButtons = new QHBoxLayout();
    auto* addFile = button(texts.addFile, QStringLiteral("addCaFileButton"), m_fields);
    auto* addFolder = button(texts.addFolder, QStringLiteral("addCaFolderButton"), m_fields);
    auto* removeAuthority = button(texts.remove, QStringLiteral("removeCaButton"), m_fields);
    authorityButtons->addWidget(addFile);
    authorityButtons->addWidget(addFolder);
    authorityButtons->addWidget(removeAuthority);
    authorityButtons->addStretch();
    fields->addLayout(authorityButtons);

    fields->addWidget(caption(texts.clientCertificates, m_fields));
    // Starts without rows. showSettings() is the one place that builds them, because each row also
    // needs its two cell widgets and their connections.
    m_clientCertificates = new QTableWidget(0, kColumnCount, m_fields);
    m_clientCertificates->setObjectName(QStringLiteral("clientCertificatesTableWidget"));
    m_clientCertificates->setHorizontalHeaderLabels(
        {texts.host, texts.type, texts.certificate, texts.key, texts.passphrase});
    m_clientCertificates->horizontalHeader()->setStretchLastSection(true);
    m_clientCertificates->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_clientCertificates->verticalHeader()->hide();
    m_clientCertificates->setMaximumHeight(120);
    fields->addWidget(m_clientCertificates);
    auto* certificateButtons = new QHBoxLayout();
    auto* addCertificate = button(texts.add, QStringLiteral("addClientCertificateButton"), m_fields);
    auto* removeCertificate = button(texts.remove, QStringLiteral("removeClientCertificateButton"), m_fields);
    certificateButtons->addWidget(addCertificate);
    certificateButtons->addWidget(removeCertificate);
    certificateButtons->addStretch();
    fields->addLayout(certificateButtons);

    // Limits.
    auto* limits = new QFormLayout();
    m_connectTimeout = new QSpinBox(m_fields);
    m_connectTimeout->setObjectName(QStringLiteral("connectTimeoutSpinBox"));
    // A connection has to be given at least one second, whereas the request timeout below may be
    // 0.
    m_connectTimeout->setRange(1, kSecondsMax);
    m_connectTimeout->setSuffix(texts.secondsSuffix);
    limits->addRow(texts.connectTimeout, m_connectTimeout);
    m_requestTimeout = new QSpinBox(m_fields);
    m_requestTimeout->setObjectName(QStringLiteral("requestTimeoutSpinBox"));
    m_requestTimeout->setRange(0, kSecondsMax);
    m_requestTimeout->setSuffix(texts.secondsSuffix);
    // A spin box shows its special text at its minimum. Here that is 0, so 0 reads as no limit and
    // is stored as zero seconds.
    m_requestTimeout->setSpecialValueText(texts.noLimit);
    limits->addRow(texts.requestTimeout, m_requestTimeout);
    m_maxRedirects = new QSpinBox(m_fields);
    m_maxRedirects->setObjectName(QStringLiteral("maxRedirectsSpinBox"));
    m_maxRedirects->setRange(0, 100);
    limits->addRow(texts.maxRedirects, m_maxRedirects);
    m_httpVersion = new QComboBox(m_fields);
    m_httpVersion->setObjectName(QStringLiteral("httpVersionComboBox"));
    m_httpVersion->addItem(texts.httpAutomatic, int(NetworkSettings::HttpVersion::automatic));
    m_httpVersion->addItem(texts.http11, int(NetworkSettings::HttpVersion::http1_1));
    m_httpVersion->addItem(texts.http2, int(NetworkSettings::HttpVersion::http2));
    limits->addRow(texts.httpVersion, m_httpVersion);
    fields->addLayout(limits);

    m_error = new QLabel(m_fields);
    m_error->setObjectName(QStringLiteral("networkErrorLabel"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(u"color: " + AppTheme::current().colors().error.name() + u";");
    m_error->hide();
    fields->addWidget(m_error);

    // Filling a widget raises the same signals as a user's edit. Without the check, showSettings()
    // would store a mix of new values and those not yet replaced. It captures only this, so the
    // copies held by the connections outlive the constructor.
    const auto changed = [this] {
        if (!m_showing) {
            store();
        }
    };
    // The proxy fields are enabled or disabled even while the form is being filled; only storing
    // is held back then.
    connect(m_proxyMode, &QComboBox::currentIndexChanged, this, [this, changed] {
        showProxyFields();
        changed();
    });
    // editingFinished comes with Enter or when the field loses focus, so a half-typed proxy
    // address is not checked and reported at every key.
    for (QLineEdit* edit : {m_proxyUrl, m_proxyUser, m_proxyPassword, m_noProxy}) {
        connect(edit, &QLineEdit::editingFinished, this, changed);
    }
    connect(m_verifyTls, &QCheckBox::toggled, this, [this, changed](bool on) {
        m_verifyOffWarning->setVisible(!on);
        changed();
    });
    // The same signal for the numbers: typing 120 stores 120 once, not 1, 12 and 120.
    for (QSpinBox* spin : {m_connectTimeout, m_requestTimeout, m_maxRedirects}) {
        connect(spin, &QSpinBox::editingFinished, this, changed);
    }
    connect(m_httpVersion, &QComboBox::currentIndexChanged, this, changed);
    // Covers the text cells only. The type and the passphrase are cell widgets, which the table
    // does not report, so showSettings() connects each of them itself.
    connect(m_clientCertificates, &QTableWidget::itemChanged, this, changed);
    connect(addFile, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, NetworkTexts::current().caCertificates, QString(),
                                                          QStringLiteral("PEM (*.pem *.crt *.cer);;* (*)"));
        // The path is empty when the dialog was cancelled, and then nothing is added or stored.
        if (!file.isEmpty()) {
            addCertificateAuthority(file);
        }
    });
    connect(addFolder, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, NetworkTexts::current().caCertificates);
        if (!folder.isEmpty()) {
            // A folder goes into the same list as single files; both are kept as plain paths.
            addCertificateAuthority(folder);
        }
    });
    connect(removeAuthority, &QPushButton::clicked, this, [this, changed] {
        // The current row is -1 when no entry is chosen, and the button then does nothing.
        if (const int row = m_authorities->currentRow(); row >= 0) {
            // takeItem() hands the item over to the caller, so the pointer deletes it at the end
            // of the block. The list is already shorter when changed() reads it.
            const std::unique_ptr<QListWidgetItem> taken(m_authorities->takeItem(row));
            changed();
        }
    });
    connect(addCertificate, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, NetworkTexts::current().clientCertificates, QString(),
                                                          QStringLiteral("PEM / PKCS#12 (*.pem *.crt *.p12 *.pfx);;* (*)"));
        if (!file.isEmpty()) {
            addClientCertificate(file);
        }
    });
    connect(removeCertificate, &QPushButton::clicked, this, [this, changed] {
        if (const int row = m_clientCertificates->currentRow(); row >= 0) {
            m_clientCertificates->removeRow(row);
            // Called by hand because itemChanged reports edits to items, not the removal of a row.
            changed();
        }
    });

    // The callback handles later changes only. The first fill is the separate call below, made
    // once m_settings is assigned, since showSettings() reads the workspace id from it.
    m_settings = scope.watch(activeNetworkSettingsProvider, [this] { showSettings(m_settings->state()); });
    showSettings(m_settings->state());
}

// No signal of the list is connected, so the new entry has to be stored explicitly. If the
// settings are refused, the entry stays in the list beside the error.
void NetworkSettingsSection::addCertificateAuthority(const QString& path) {
    m_authorities->addItem(path);
    store();
}

// Starts from edited() and not from the saved state, so text in the form that is not stored yet
// survives the rebuild of the table. The form must be shown before store(), which reads the new
// certificate back from its row.
void NetworkSettingsSection::addClientCertificate(const QString& file) {
    NetworkSettings settings = edited();
    NetworkSettings::ClientCertificate certificate;
    certificate.hostPattern = "*";
    certificate.certificateFile = file.toStdString();
    // The kind follows the file's ending, in upper or lower case: "client.P12" becomes pkcs12,
    // while "client.pem" keeps the kind a new certificate starts with. The user can change it in
    // the row.
    if (file.endsWith(QStringLiteral(".p12"), Qt::CaseInsensitive) ||
        file.endsWith(QStringLiteral(".pfx"), Qt::CaseInsensitive)) {
        certificate.kind = NetworkSettings::ClientCertificate::Kind::pkcs12;
    }
    settings.clientCertificates.push_back(std::move(certificate));
    showSettings(settings);
    store();
}

// Reads the widgets alone and checks nothing; that is left to store(). Addresses, host patterns
// and paths in the table are trimmed, but the user name, the password and the passphrase are taken
// as typed, because a space can belong to them.
NetworkSettings NetworkSettingsSection::edited() const {
    NetworkSettings settings;
    settings.proxyMode = static_cast<NetworkSettings::ProxyMode>(m_proxyMode->currentData().toInt());
    settings.proxyUrl = m_proxyUrl->text().trimmed().toStdString();
    settings.proxyUser = m_proxyUser->text().toStdString();
    settings.proxyPassword = m_proxyPassword->text().toStdString();
    settings.noProxy = m_noProxy->text().trimmed().toStdString();
    settings.verifyTls = m_verifyTls->isChecked();
    for (int row = 0; row < m_authorities->count(); ++row) {
        settings.caCertificates.push_back(m_authorities->item(row)->text().toStdString());
    }
    for (int row = 0; row < m_clientCertificates->rowCount(); ++row) {
        NetworkSettings::ClientCertificate certificate;
        const auto text = [this, row](int column) {
            // A cell that was never given an item yields a null pointer, which is read as empty
            // text.
            const QTableWidgetItem* item = m_clientCertificates->item(row, column);
            return item != nullptr ? item->text().trimmed().toStdString() : std::string();
        };
        certificate.hostPattern = text(kHost);
        certificate.certificateFile = text(kCertificate);
        certificate.keyFile = text(kKey);
        if (const auto* type = qobject_cast<QComboBox*>(m_clientCertificates->cellWidget(row, kType))) {
            // This box has no item data, so position decides: index 1 is pkcs12. The order must
            // match the entries added in showSettings().
            certificate.kind = type->currentIndex() == 1 ? NetworkSettings::ClientCertificate::Kind::pkcs12
                                                         : NetworkSettings::ClientCertificate::Kind::pem;
        }
        if (const auto* passphrase = qobject_cast<QLineEdit*>(m_clientCertificates->cellWidget(row, kPassphrase))) {
            certificate.passphrase = passphrase->text().toStdString();
        }
        settings.clientCertificates.push_back(std::move(certificate));
    }
    settings.connectTimeout = std::chrono::seconds(m_connectTimeout->value());
    settings.requestTimeout = std::chrono::seconds(m_requestTimeout->value());
    settings.maxRedirects = m_maxRedirects->value();
    settings.httpVersion = static_cast<NetworkSettings::HttpVersion>(m_httpVersion->currentData().toInt());
    return settings;
}

// Checks and saves the form as a whole, so one invalid field holds back the other edits as well.
// On failure it returns false with the reason shown, and the widgets keep what was typed for the
// user to correct.
bool NetworkSettingsSection::store() {
    const NetworkSettings settings = edited();
    if (const auto problem = settings.problem()) {
        showError(fromStd(*problem));
        return false;
    }
    try {
        m_settings->save(settings);
    } catch (const std::exception& e) {
        showError(NetworkTexts::current().storeFailed.arg(QString::fromUtf8(e.what())));
        return false;
    }
    // Clears the message of an earlier failed attempt, as empty text hides the label.
    showError(QString());
    return true;
}

void NetworkSettingsSection::showError(const QString& text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// With no proxy all four fields are disabled, with the system's only the exceptions can be edited,
// and with a manual one all four can. Disabled fields keep their text and edited() still reads it,
// so switching the mode back and forth loses nothing.
void NetworkSettingsSection::showProxyFields() {
    const bool manual = m_proxyMode->currentData().toInt() == int(NetworkSettings::ProxyMode::manual);
    for (QWidget* field : {static_cast<QWidget*>(m_proxyUrl), static_cast<QWidget*>(m_proxyUser),
                           static_cast<QWidget*>(m_proxyPassword)}) {
        field->setEnabled(manual);
    }
    m_noProxy->setEnabled(m_proxyMode->currentData().toInt() != int(NetworkSettings::ProxyMode::none));
}

// Used for the first fill, for changes from the subscription and after adding a client
// certificate. m_showing is set for the whole run; a return added in between would leave it set,
// and later edits would no longer be stored.
void NetworkSettingsSection::showSettings(const NetworkSettings& settings) {
    m_showing = true;
    // An empty workspace id means none is open: the notice appears and the form is disabled,
    // though it is still filled below.
    const bool open = !m_settings->workspaceId().isEmpty();
    m_noWorkspace->setVisible(!open);
    m_fields->setEnabled(open);
    m_proxyMode->setCurrentIndex(m_proxyMode->findData(int(settings.proxyMode)));
    m_proxyUrl->setText(fromStd(settings.proxyUrl));
    m_proxyUser->setText(fromStd(settings.proxyUser));
    m_proxyPassword->setText(fromStd(settings.proxyPassword));
    m_noProxy->setText(fromStd(settings.noProxy));
    m_verifyTls->setChecked(settings.verifyTls);
    // Set here as well because toggled fires only on a change. A new check box is already off, so
    // filling it with false would raise no signal and leave the warning as it was.
    m_verifyOffWarning->setVisible(!settings.verifyTls);
    m_authorities->clear();
    for (const std::string& path : settings.caCertificates) {
        m_authorities->addItem(fromStd(path));
    }
    {
        // Placing items would raise itemChanged for each cell. The blocker silences the table
        // only, not the widgets inside its cells, which is why their handlers check m_showing.
        const QSignalBlocker quiet(m_clientCertificates);
        const NetworkTexts& texts = NetworkTexts::current();
        // Removes the old rows along with their items and cell widgets; every row is then built
        // anew.
        m_clientCertificates->setRowCount(0);
        for (const NetworkSettings::ClientCertificate& certificate : settings.clientCertificates) {
            // The count before inserting is the index of the new row: 0 for the first certificate,
            // 1 for the second.
            const int row = m_clientCertificates->rowCount();
            m_clientCertificates->insertRow(row);
            m_clientCertificates->setItem(row, kHost, new QTableWidgetItem(fromStd(certificate.hostPattern)));
            m_clientCertificates->setItem(row, kCertificate, new QTableWidgetItem(fromStd(certificate.certificateFile)));
            m_clientCertificates->setItem(row, kKey, new QTableWidgetItem(fromStd(certificate.keyFile)));
            auto* type = new QComboBox(m_clientCertificates);
            type->addItems({texts.pem, texts.pkcs12});
            // Chosen before the signal is connected, so setting up the row does not count as an
            // edit.
            type->setCurrentIndex(certificate.kind == NetworkSettings::ClientCertificate::Kind::pkcs12 ? 1 : 0);
            connect(type, &QComboBox::currentIndexChanged, this, [this] {
                if (!m_showing) {
                    store();
                }
            });
            m_clientCertificates->setCellWidget(row, kType, type);
            auto* passphrase = new SecretLineEdit(m_clientCertificates);
            passphrase->setText(fromStd(certificate.passphrase));
            connect(passphrase, &QLineEdit::editingFinished, this, [this] {
                if (!m_showing) {
                    store();
                }
            });
            m_clientCertificates->setCellWidget(row, kPassphrase, passphrase);
        }
    }
    // The box holds whole seconds, so a fraction is dropped: 1500 ms would show as 1. setValue()
    // also keeps to the range set in the constructor.
    m_connectTimeout->setValue(static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(settings.connectTimeout).count()));
    m_requestTimeout->setValue(static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(settings.requestTimeout).count()));
    m_maxRedirects->setValue(settings.maxRedirects);
    m_httpVersion->setCurrentIndex(m_httpVersion->findData(int(settings.httpVersion)));
    // Called directly because the mode's signal is raised only when the index changes. If the
    // stored mode is the one already selected, nothing else would set which fields are enabled.
    showProxyFields();
    m_showing = false;
}

} // namespace vantiro
