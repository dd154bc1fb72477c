/*
 * Tests the network section of the settings on an AppContext set up in a temporary directory.
 * Edits made in the widgets are checked in the repository, by workspace id, and in the settings
 * held by the HTTP service. Both are read straight after the edit without waiting, so the section
 * has to store and apply within the signal that ends it. Workspace "w1" is active unless a test
 * clears it before building the section.
 */
#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "domain/repositories/network_settings_repository.h"
#include "features/settings/network_settings_section.h"
#include "providers/active_network_settings.h"
#include "providers/active_workspace_id.h"
#include "providers/provider_scope.h"
#include "services/http_service.h"
#include "widgets/secret_line_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace vantiro {
namespace {

class NetworkSettingsSectionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The context is shared by the whole process, so whatever an earlier test left is dropped
        // before it is initialized on the new directory.
        AppContext::resetForTesting();
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        // Has to be set before the section is built. The last test still changes it after SetUp,
        // which works because start() has not run yet.
        ActiveWorkspaceId::setInitialWorkspaceId(QStringLiteral("w1"));
        scope = std::make_unique<ProviderScope>();
        scope->provide<Preferences>(preferences);
    }

    void TearDown() override {
        // The section was built on the scope and goes first. The initial workspace id is static
        // and would otherwise carry over into the next test.
        section.reset();
        scope.reset();
        ActiveWorkspaceId::setInitialWorkspaceId(std::nullopt);
        AppContext::resetForTesting();
    }

    // Left to each test and not called in SetUp, so that a test can fill the repository or clear
    // the workspace before the section reads them.
    void start() {
        section = std::make_unique<NetworkSettingsSection>(*scope);
        section->resize(700, 900);
        section->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));
    }

    template <typename W> W* child(const char* name) const {
        auto* widget = section->findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // setText() does not emit editingFinished, which a user causes with Enter or by leaving the
    // field, so it is emitted by hand to end the edit.
    void type(const char* name, const QString& text) const {
        auto* edit = child<QLineEdit>(name);
        edit->setText(text);
        emit edit->editingFinished();
    }

    static NetworkSettingsRepository& repository() { return AppContext::instance().networkSettingsRepository(); }
    // The settings the HTTP service currently holds. The pointer can be null, so tests check it
    // before comparing the value.
    static std::shared_ptr<const NetworkSettings> serviceSettings() {
        return AppContext::instance().httpService().networkSettings();
    }

    // Deletes its directory when the fixture is destroyed, which is after TearDown has reset the
    // context that uses it.
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<NetworkSettingsSection> section;
};

TEST_F(NetworkSettingsSectionTest, ManualProxy_IsStoredForTheWorkspaceAndSentWithAtOnce) {
    start();
    auto* mode = child<QComboBox>("proxyModeComboBox");
    EXPECT_EQ(mode->currentData().toInt(), int(NetworkSettings::ProxyMode::system)) << "the default";
    EXPECT_FALSE(child<QLineEdit>("proxyUrlLineEdit")->isEnabled());
    // Entries are found by the enum value kept as item data, so the test depends neither on their
    // order nor on their translated text.
    mode->setCurrentIndex(mode->findData(int(NetworkSettings::ProxyMode::manual)));
    // A manual proxy without its URL cannot be used: not stored, and the section says why.
    EXPECT_EQ(repository().getByWorkspaceId("w1"), std::nullopt);
    ASSERT_TRUE(child<QLabel>("networkErrorLabel")->isVisible());
    EXPECT_NE(child<QLabel>("networkErrorLabel")->text().indexOf(u"no URL"), -1);

    // With a URL the manual proxy is complete, so the error disappears. Each type() call ends an
    // edit of its own, and the stored record holds the values from all of them.
    type("proxyUrlLineEdit", QStringLiteral("http://proxy.corp:3128"));
    type("proxyUserLineEdit", QStringLiteral("alice"));
    type("proxyPasswordLineEdit", QStringLiteral("hunter2"));
    EXPECT_FALSE(child<QLabel>("networkErrorLabel")->isVisible());
    // The password field is a secret one, masked until revealed.
    EXPECT_NE(qobject_cast<SecretLineEdit*>(child<QLineEdit>("proxyPasswordLineEdit")), nullptr);

    const auto stored = repository().getByWorkspaceId("w1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->proxyMode, NetworkSettings::ProxyMode::manual);
    EXPECT_EQ(stored->proxyUrl, "http://proxy.corp:3128");
    EXPECT_EQ(stored->proxyPassword, "hunter2");
    ASSERT_NE(serviceSettings(), nullptr);
    // Compares the whole record, so the service has to be using exactly what was stored, without a
    // restart.
    EXPECT_EQ(*serviceSettings(), *stored);
}

TEST_F(NetworkSettingsSectionTest, LimitsVerificationAndVersion_AreStoredAsShown) {
    start();
    child<QCheckBox>("verifyTlsCheckBox")->setChecked(false);
    EXPECT_TRUE(child<QLabel>("verifyOffWarningLabel")->isVisible());
    auto* connect = child<QSpinBox>("connectTimeoutSpinBox");
    EXPECT_EQ(connect->value(), 30);
    connect->setValue(5);
    // setValue() does not emit editingFinished, so the signal is sent by hand, as for the other
    // spin boxes here.
    emit connect->editingFinished();
    auto* request = child<QSpinBox>("requestTimeoutSpinBox");
    // The default is shown as words, so the text is compared and not the number.
    EXPECT_EQ(request->text(), QStringLiteral("No limit"));
    request->setValue(120);
    emit request->editingFinished();
    auto* redirects = child<QSpinBox>("maxRedirectsSpinBox");
    EXPECT_EQ(redirects->value(), 10);
    // Zero is a valid limit and must be stored as 0, not replaced by the default of 10.
    redirects->setValue(0);
    emit redirects->editingFinished();
    auto* version = child<QComboBox>("httpVersionComboBox");
    version->setCurrentIndex(version->findData(int(NetworkSettings::HttpVersion::http1_1)));

    const auto stored = repository().getByWorkspaceId("w1");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->verifyTls);
    EXPECT_EQ(stored->connectTimeout, std::chrono::seconds(5));
    EXPECT_EQ(stored->requestTimeout, std::chrono::seconds(120));
    EXPECT_EQ(stored->maxRedirects, 0);
    EXPECT_EQ(stored->httpVersion, NetworkSettings::HttpVersion::http1_1);
}

TEST_F(NetworkSettingsSectionTest, CertificatesAdded_AreStoredWithAMaskedPassphrase) {
    start();
    section->addCertificateAuthority(QStringLiteral("/etc/corp/root.pem"));
    section->addClientCertificate(QStringLiteral("/keys/me.p12"));
    auto* table = child<QTableWidget>("clientCertificatesTableWidget");
    ASSERT_EQ(table->rowCount(), 1);
    // A new certificate starts with the pattern "*", which is edited in place below.
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("*"));
    auto* passphrase = qobject_cast<SecretLineEdit*>(table->cellWidget(0, 4));
    ASSERT_NE(passphrase, nullptr);
    passphrase->setText(QStringLiteral("p12 pass"));
    emit passphrase->editingFinished();
    // Changing an item's text makes the table emit its change signal, so no further step is needed
    // before reading the store.
    table->item(0, 0)->setText(QStringLiteral("*.corp.example"));

    const auto stored = repository().getByWorkspaceId("w1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->caCertificates, std::vector<std::string>{"/etc/corp/root.pem"});
    ASSERT_EQ(stored->clientCertificates.size(), 1u);
    // The test never names a kind: for /keys/me.p12 the record must say pkcs12. The edited pattern
    // and the passphrase must both be in the same entry.
    EXPECT_EQ(stored->clientCertificates[0],
              (NetworkSettings::ClientCertificate{"*.corp.example", NetworkSettings::ClientCertificate::Kind::pkcs12,
                                                  "/keys/me.p12", "", "p12 pass"}));
}

TEST_F(NetworkSettingsSectionTest, SwitchingWorkspace_ShowsAndAppliesThatWorkspacesSettings) {
    NetworkSettings other;
    other.proxyMode = NetworkSettings::ProxyMode::none;
    other.maxRedirects = 3;
    // Only "w2" has stored settings. "w1" has none, so the section first shows the default of 10
    // redirects and then, after the switch, the stored 3.
    repository().save("w2", other);
    start();
    EXPECT_EQ(child<QSpinBox>("maxRedirectsSpinBox")->value(), 10);

    auto active = scope->watch(activeWorkspaceIdProvider);
    active->select(QStringLiteral("w2"));
    EXPECT_EQ(child<QSpinBox>("maxRedirectsSpinBox")->value(), 3);
    EXPECT_EQ(child<QComboBox>("proxyModeComboBox")->currentData().toInt(), int(NetworkSettings::ProxyMode::none));
    ASSERT_NE(serviceSettings(), nullptr);
    EXPECT_EQ(*serviceSettings(), other);
    // Showing another workspace's settings stores nothing.
    EXPECT_EQ(repository().getByWorkspaceId("w1"), std::nullopt);
}

TEST_F(NetworkSettingsSectionTest, WithoutAWorkspace_FieldsAreDisabledAndSaySo) {
    // Replaces the "w1" from SetUp before the section is built, so it starts without a workspace.
    ActiveWorkspaceId::setInitialWorkspaceId(std::nullopt);
    start();
    EXPECT_TRUE(child<QLabel>("networkNoWorkspaceLabel")->isVisible());
    EXPECT_FALSE(child<QComboBox>("proxyModeComboBox")->isEnabled());
}

} // namespace
} // namespace vantiro
