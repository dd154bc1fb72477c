/*
 * Loads and saves one workspace's network settings, which are spread over a main row and two
 * ordered child lists: CA certificate paths and client certificates. Enum values are stored as
 * text, through paired functions that must agree on their words. Loading needs the main row and
 * then fills both lists; saving updates that row and replaces both lists in one transaction.
 */
#include "data/repositories/sqlite_network_settings_repository.h"

#include "data/database/database_manager.h"
#include "domain/entities/uuid.h"

#include <SQLiteCpp/Statement.h>

namespace vantiro {
namespace {

// Stored as words, so a file stays readable and a value this build does not know falls back to the default.
const char* proxyModeText(NetworkSettings::ProxyMode mode) {
    // The system case breaks out to the shared return, which also gives a value outside the enum a
    // valid word. With no default label, compilers can warn when a new mode is not handled.
    switch (mode) {
    case NetworkSettings::ProxyMode::none:
        return "none";
    case NetworkSettings::ProxyMode::manual:
        return "manual";
    case NetworkSettings::ProxyMode::system:
        break;
    }
    return "system";
}

// The reverse of proxyModeText. The match is exact and case-sensitive, so "Manual" is read as
// system, just like any unknown word. A new mode must be added to both functions, or it would be
// saved but not read back.
NetworkSettings::ProxyMode proxyModeFrom(const std::string& text) {
    if (text == "none") {
        return NetworkSettings::ProxyMode::none;
    }
    if (text == "manual") {
        return NetworkSettings::ProxyMode::manual;
    }
    return NetworkSettings::ProxyMode::system;
}

// Built like proxyModeText, with automatic as the shared fallback.
const char* httpVersionText(NetworkSettings::HttpVersion version) {
    switch (version) {
    case NetworkSettings::HttpVersion::http1_1:
        return "1.1";
    case NetworkSettings::HttpVersion::http2:
        return "2";
    case NetworkSettings::HttpVersion::automatic:
        break;
    }
    return "auto";
}

// Must accept the same words that httpVersionText writes; other text means automatic.
NetworkSettings::HttpVersion httpVersionFrom(const std::string& text) {
    if (text == "1.1") {
        return NetworkSettings::HttpVersion::http1_1;
    }
    if (text == "2") {
        return NetworkSettings::HttpVersion::http2;
    }
    return NetworkSettings::HttpVersion::automatic;
}

} // namespace

// Columns are read by position, so the SELECT lists and the indexes below must change together.
std::optional<NetworkSettings> SqliteNetworkSettingsRepository::getByWorkspaceId(const std::string& workspaceId) {
    auto query = m_databaseManager.statement(
        "SELECT proxy_mode, proxy_url, proxy_user, proxy_password, no_proxy, verify_tls, connect_timeout_ms, "
        "request_timeout_ms, max_redirects, http_version FROM network_settings WHERE workspace_id = ?");
    query->bind(1, workspaceId);
    // Without a main row the workspace counts as having no settings, and the child tables are not
    // read. This lets the caller tell "not saved yet" from saved default values.
    if (!query->executeStep()) {
        return std::nullopt;
    }
    NetworkSettings settings;
    settings.proxyMode = proxyModeFrom(query->getColumn(0).getString());
    settings.proxyUrl = query->getColumn(1).getString();
    settings.proxyUser = query->getColumn(2).getString();
    settings.proxyPassword = query->getColumn(3).getString();
    settings.noProxy = query->getColumn(4).getString();
    settings.verifyTls = query->getColumn(5).getInt() != 0;
    // The columns hold plain millisecond counts, the same unit that save writes.
    settings.connectTimeout = std::chrono::milliseconds(query->getColumn(6).getInt64());
    settings.requestTimeout = std::chrono::milliseconds(query->getColumn(7).getInt64());
    settings.maxRedirects = query->getColumn(8).getInt();
    settings.httpVersion = httpVersionFrom(query->getColumn(9).getString());

    // The list order is kept in sort_order; rowid only settles equal numbers.
    auto authorities = m_databaseManager.statement(
        "SELECT path FROM network_ca_certificates WHERE workspace_id = ? ORDER BY sort_order, rowid");
    authorities->bind(1, workspaceId);
    while (authorities->executeStep()) {
        settings.caCertificates.push_back(authorities->getColumn(0).getString());
    }
    auto certificates = m_databaseManager.statement(
        "SELECT host_pattern, kind, certificate_file, key_file, passphrase FROM network_client_certificates "
        "WHERE workspace_id = ? ORDER BY sort_order, rowid");
    certificates->bind(1, workspaceId);
    while (certificates->executeStep()) {
        NetworkSettings::ClientCertificate certificate;
        certificate.hostPattern = certificates->getColumn(0).getString();
        // Anything other than "pkcs12" is taken as pem, so an unknown kind does not make loading
        // fail.
        certificate.kind = certificates->getColumn(1).getString() == "pkcs12"
                               ? NetworkSettings::ClientCertificate::Kind::pkcs12
                               : NetworkSettings::ClientCertificate::Kind::pem;
        certificate.certificateFile = certificates->getColumn(2).getString();
        certificate.keyFile = certificates->getColumn(3).getString();
        certificate.passphrase = certificates->getColumn(4).getString();
        settings.clientCertificates.push_back(std::move(certificate));
    }
    return settings;
}

// Stores the complete settings, not a difference: whatever the argument does not contain is gone
// afterwards. The transaction keeps the main row and both lists in step.
void SqliteNetworkSettingsRepository::save(const std::string& workspaceId, const NetworkSettings& settings) {
    m_databaseManager.transaction([&] {
        // On a conflict the existing row is updated in place instead of being deleted and inserted
        // again. A new column has to be added in the column list, the placeholders, the update
        // part and the binds, or a second save would leave its old value.
        auto upsert = m_databaseManager.statement(
            "INSERT INTO network_settings (workspace_id, proxy_mode, proxy_url, proxy_user, proxy_password, no_proxy, "
            "verify_tls, connect_timeout_ms, request_timeout_ms, max_redirects, http_version) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (workspace_id) DO UPDATE SET "
            "proxy_mode = excluded.proxy_mode, proxy_url = excluded.proxy_url, proxy_user = excluded.proxy_user, "
            "proxy_password = excluded.proxy_password, no_proxy = excluded.no_proxy, verify_tls = excluded.verify_tls, "
            "connect_timeout_ms = excluded.connect_timeout_ms, request_timeout_ms = excluded.request_timeout_ms, "
            "max_redirects = excluded.max_redirects, http_version = excluded.http_version");
        upsert->bind(1, workspaceId);
        upsert->bind(2, proxyModeText(settings.proxyMode));
        upsert->bind(3, settings.proxyUrl);
        upsert->bind(4, settings.proxyUser);
        upsert->bind(5, settings.proxyPassword);
        upsert->bind(6, settings.noProxy);
        upsert->bind(7, settings.verifyTls ? 1 : 0);
        // Stored as 0 or 1; reading treats any nonzero number as true.
        upsert->bind(8, static_cast<int64_t>(settings.connectTimeout.count()));
        upsert->bind(9, static_cast<int64_t>(settings.requestTimeout.count()));
        upsert->bind(10, settings.maxRedirects);
        upsert->bind(11, httpVersionText(settings.httpVersion));
        upsert->exec();

        // The array holds whole statements, despite the variable's name. Old rows are cleared
        // before the inserts; otherwise each save would add the list again, and removed entries
        // would come back on loading.
        for (const char* table : {"DELETE FROM network_ca_certificates WHERE workspace_id = ?",
                                  "DELETE FROM network_client_certificates WHERE workspace_id = ?"}) {
            auto remove = m_databaseManager.statement(table);
            remove->bind(1, workspaceId);
            remove->exec();
        }
        // Numbers the rows by their place in the vector, so loading returns the same order: three
        // paths get 0, 1 and 2.
        int order = 0;
        for (const std::string& path : settings.caCertificates) {
            auto insert = m_databaseManager.statement(
                "INSERT INTO network_ca_certificates (id, workspace_id, path, sort_order) VALUES (?, ?, ?, ?)");
            // Rows get a fresh id on each save, so these ids must not be kept as lasting
            // references to a certificate.
            insert->bind(1, generateUuid());
            insert->bind(2, workspaceId);
            insert->bind(3, path);
            insert->bind(4, order++);
            insert->exec();
        }
        // The second list has its own table and starts again at 0.
        order = 0;
        for (const NetworkSettings::ClientCertificate& certificate : settings.clientCertificates) {
            auto insert = m_databaseManager.statement(
                "INSERT INTO network_client_certificates (id, workspace_id, host_pattern, kind, certificate_file, "
                "key_file, passphrase, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            insert->bind(1, generateUuid());
            insert->bind(2, workspaceId);
            insert->bind(3, certificate.hostPattern);
            // These words must match the comparison in getByWorkspaceId, which knows only "pkcs12"
            // by name.
            insert->bind(4, certificate.kind == NetworkSettings::ClientCertificate::Kind::pkcs12 ? "pkcs12" : "pem");
            insert->bind(5, certificate.certificateFile);
            insert->bind(6, certificate.keyFile);
            insert->bind(7, certificate.passphrase);
            insert->bind(8, order++);
            insert->exec();
        }
    });
}

} // namespace vantiro
