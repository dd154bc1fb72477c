#include "data/database/migration_scripts.h"

#include <stdexcept>

namespace vantiro {
namespace {

// Each statement ends with ';' and no ';' appears anywhere else: the runner splits on it.
constexpr const char* kInitial = R"sql(
CREATE TABLE workspaces (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL
);

CREATE TABLE collections (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  name TEXT NOT NULL,
  history_enabled INTEGER NOT NULL DEFAULT 0,
  markdown TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (workspace_id) REFERENCES workspaces(id) ON DELETE CASCADE
);

CREATE TABLE collection_headers (
  id TEXT PRIMARY KEY,
  collection_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  enabled INTEGER NOT NULL DEFAULT 1,
  FOREIGN KEY (collection_id) REFERENCES collections(id) ON DELETE CASCADE
);

CREATE TABLE http_requests (
  id TEXT PRIMARY KEY,
  collection_id TEXT NOT NULL,
  name TEXT NOT NULL,
  history_enabled INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (collection_id) REFERENCES collections(id) ON DELETE CASCADE
);

CREATE TABLE request_headers (
  id TEXT PRIMARY KEY,
  request_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  enabled INTEGER NOT NULL DEFAULT 1,
  FOREIGN KEY (request_id) REFERENCES http_requests(id) ON DELETE CASCADE
);

CREATE TABLE request_versions (
  id TEXT PRIMARY KEY,
  request_id TEXT NOT NULL,
  version_name TEXT NOT NULL,
  method TEXT NOT NULL,
  url TEXT NOT NULL,
  body TEXT,
  body_type TEXT NOT NULL DEFAULT 'none',
  follow_redirects INTEGER NOT NULL DEFAULT 0,
  history_enabled INTEGER,
  markdown TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (request_id) REFERENCES http_requests(id) ON DELETE CASCADE
);

CREATE TABLE environments (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  name TEXT NOT NULL,
  is_active INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (workspace_id) REFERENCES workspaces(id) ON DELETE CASCADE
);

CREATE TABLE environment_variables (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  key TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (workspace_id) REFERENCES workspaces(id) ON DELETE CASCADE
);

CREATE TABLE environment_variable_values (
  id TEXT PRIMARY KEY,
  variable_id TEXT NOT NULL,
  environment_id TEXT NOT NULL,
  value TEXT NOT NULL DEFAULT '',
  is_secret INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (variable_id) REFERENCES environment_variables(id) ON DELETE CASCADE,
  FOREIGN KEY (environment_id) REFERENCES environments(id) ON DELETE CASCADE
);

CREATE TABLE request_logs (
  id TEXT PRIMARY KEY,
  request_id TEXT NOT NULL,
  version_id TEXT,
  timestamp TEXT NOT NULL,
  method TEXT NOT NULL,
  url TEXT NOT NULL,
  headers_sent TEXT NOT NULL DEFAULT '{}',
  body_sent TEXT,
  status_code INTEGER,
  response_headers TEXT,
  response_body TEXT,
  duration_ms INTEGER NOT NULL,
  FOREIGN KEY (request_id) REFERENCES http_requests(id) ON DELETE CASCADE
);

CREATE TABLE scripts (
  id TEXT PRIMARY KEY,
  request_id TEXT NOT NULL,
  type TEXT NOT NULL,
  code TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (request_id) REFERENCES http_requests(id) ON DELETE CASCADE
);
)sql";

constexpr const char* kFolders = R"sql(
CREATE TABLE folders (
  id TEXT PRIMARY KEY,
  collection_id TEXT NOT NULL,
  parent_folder_id TEXT,
  name TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (collection_id) REFERENCES collections(id) ON DELETE CASCADE,
  FOREIGN KEY (parent_folder_id) REFERENCES folders(id) ON DELETE CASCADE
);

ALTER TABLE http_requests ADD COLUMN folder_id TEXT REFERENCES folders(id) ON DELETE SET NULL;
)sql";

// The body kinds a file may hold. Rows keep their text as it is: only a build that knows this
// version (and so every kind listed) opens the file.
constexpr const char* kBodyTypes = R"sql(
CREATE TABLE body_types (
  value TEXT PRIMARY KEY
);

INSERT INTO body_types (value) VALUES ('none'), ('json'), ('text'), ('xml'), ('form-urlencoded'),
  ('multipart-form'), ('graphql'), ('binary');
)sql";

// Scripts get an owner: a request (as before), a folder or a collection, exactly one of them. SQLite cannot relax
// request_id's NOT NULL in place, so the table is rebuilt; every row keeps its values and its rowid. Collections
// get variables of their own, resolved after runtime and environment values.
constexpr const char* kScriptOwners = R"sql(
CREATE TABLE scripts_with_owners (
  id TEXT PRIMARY KEY,
  request_id TEXT,
  type TEXT NOT NULL,
  code TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  folder_id TEXT,
  collection_id TEXT,
  FOREIGN KEY (request_id) REFERENCES http_requests(id) ON DELETE CASCADE,
  FOREIGN KEY (folder_id) REFERENCES folders(id) ON DELETE CASCADE,
  FOREIGN KEY (collection_id) REFERENCES collections(id) ON DELETE CASCADE,
  CHECK ((request_id IS NOT NULL) + (folder_id IS NOT NULL) + (collection_id IS NOT NULL) = 1)
);

INSERT INTO scripts_with_owners (rowid, id, request_id, type, code, sort_order)
  SELECT rowid, id, request_id, type, code, sort_order FROM scripts;

DROP TABLE scripts;

ALTER TABLE scripts_with_owners RENAME TO scripts;

CREATE TABLE collection_variables (
  id TEXT PRIMARY KEY,
  collection_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL DEFAULT '',
  enabled INTEGER NOT NULL DEFAULT 1,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (collection_id) REFERENCES collections(id) ON DELETE CASCADE
);
)sql";

// Authentication on request versions, folders and collections (NULL: a version or folder inherits,
// a collection has none), headers on folders like those on collections, and the OAuth 2.0 tokens
// fetched for each place that defines an OAuth 2.0 setting. Existing rows keep every value.
constexpr const char* kAuthentication = R"sql(
ALTER TABLE request_versions ADD COLUMN auth TEXT;

ALTER TABLE folders ADD COLUMN auth TEXT;

ALTER TABLE collections ADD COLUMN auth TEXT;

CREATE TABLE folder_headers (
  id TEXT PRIMARY KEY,
  folder_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  enabled INTEGER NOT NULL DEFAULT 1,
  FOREIGN KEY (folder_id) REFERENCES folders(id) ON DELETE CASCADE
);

CREATE TABLE auth_tokens (
  owner_id TEXT PRIMARY KEY,
  access_token TEXT NOT NULL,
  token_type TEXT NOT NULL DEFAULT '',
  refresh_token TEXT,
  expires_at INTEGER,
  scope TEXT NOT NULL DEFAULT ''
);
)sql";


// Every column that points at a parent gets an index. Without them each lookup of a parent's children (a request's
// versions, an environment's values, a folder's requests) and each cascading delete scans the whole child table,
// which a workspace of tens of thousands of variable values or requests feels on every open and every delete.
// Indexes add no rows and change none.
constexpr const char* kForeignKeyIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_collections_workspace ON collections (workspace_id);
CREATE INDEX IF NOT EXISTS idx_collection_headers_collection ON collection_headers (collection_id);
CREATE INDEX IF NOT EXISTS idx_http_requests_collection ON http_requests (collection_id);
CREATE INDEX IF NOT EXISTS idx_http_requests_folder ON http_requests (folder_id);
CREATE INDEX IF NOT EXISTS idx_request_headers_request ON request_headers (request_id);
CREATE INDEX IF NOT EXISTS idx_request_versions_request ON request_versions (request_id);
CREATE INDEX IF NOT EXISTS idx_environments_workspace ON environments (workspace_id);
CREATE INDEX IF NOT EXISTS idx_environment_variables_workspace ON environment_variables (workspace_id);
CREATE INDEX IF NOT EXISTS idx_environment_variable_values_variable
  ON environment_variable_values (variable_id, environment_id);
CREATE INDEX IF NOT EXISTS idx_environment_variable_values_environment ON environment_variable_values (environment_id);
CREATE INDEX IF NOT EXISTS idx_request_logs_request ON request_logs (request_id);
CREATE INDEX IF NOT EXISTS idx_scripts_request ON scripts (request_id);
CREATE INDEX IF NOT EXISTS idx_scripts_folder ON scripts (folder_id);
CREATE INDEX IF NOT EXISTS idx_scripts_collection ON scripts (collection_id);
CREATE INDEX IF NOT EXISTS idx_folders_collection ON folders (collection_id);
CREATE INDEX IF NOT EXISTS idx_folders_parent ON folders (parent_folder_id);
CREATE INDEX IF NOT EXISTS idx_collection_variables_collection ON collection_variables (collection_id);
CREATE INDEX IF NOT EXISTS idx_folder_headers_folder ON folder_headers (folder_id);
)sql";

// Each workspace's cookie jar, so a login's session survives a restart. Session cookies are kept too (expires 0),
// as other API clients keep them: the jar is the user's to clear.
constexpr const char* kCookies = R"sql(
CREATE TABLE cookies (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  domain TEXT NOT NULL,
  include_subdomains INTEGER NOT NULL DEFAULT 0,
  path TEXT NOT NULL DEFAULT '/',
  secure INTEGER NOT NULL DEFAULT 0,
  http_only INTEGER NOT NULL DEFAULT 0,
  expires INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL,
  value TEXT NOT NULL DEFAULT '',
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (workspace_id) REFERENCES workspaces(id) ON DELETE CASCADE
);

CREATE INDEX idx_cookies_workspace ON cookies (workspace_id);
)sql";

// Collection variables can be secret, as environment values can: shown masked until revealed. Existing rows keep
// every value and are not secret.
constexpr const char* kCollectionVariableSecrets = R"sql(
ALTER TABLE collection_variables ADD COLUMN secret INTEGER NOT NULL DEFAULT 0;
)sql";

// Variables of a whole workspace, seen in every environment below the environment and collection values.
// Only a new table: existing rows are not touched.
constexpr const char* kGlobalVariables = R"sql(
CREATE TABLE global_variables (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL DEFAULT '',
  is_secret INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (workspace_id) REFERENCES workspaces(id) ON DELETE CASCADE
);

CREATE UNIQUE INDEX global_variables_workspace_key ON global_variables (workspace_id, key);
)sql";

// Each workspace's network settings: one row of scalars (a workspace without one sends with the defaults) and its
// lists, the extra certificate authorities and the client certificates, in rows of their own. Only new tables.
constexpr const char* kNetworkSettings = R"sql(
CREATE TABLE network_settings (
  workspace_id TEXT PRIMARY KEY,
  proxy_mode TEXT NOT NULL DEFAULT 'system',
  proxy_url TEXT NOT NULL DEFAULT '',
  proxy_user TEXT NOT NULL DEFAULT '',
  proxy_password TEXT NOT NULL DEFAULT '',
  no_proxy TEXT NOT NULL DEFAULT '',
  verify_tls INTEGER NOT NULL DEFAULT 1,
  connect_timeout_ms INTEGER NOT NULL DEFAULT 30000,
  request_timeout_ms INTEGER NOT NULL DEFAULT 0,
  max_redirects INTEGER NOT NULL DEFAULT 10,
  http_version TEXT NOT NULL DEFAULT 'auto',
  FOREIGN KEY (workspace_id) REFERENCES workspaces(id) ON DELETE CASCADE
);

CREATE TABLE network_ca_certificates (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  path TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (workspace_id) REFERENCES workspaces(id) ON DELETE CASCADE
);

CREATE INDEX idx_network_ca_certificates_workspace ON network_ca_certificates (workspace_id);

CREATE TABLE network_client_certificates (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  host_pattern TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'pem',
  certificate_file TEXT NOT NULL,
  key_file TEXT NOT NULL DEFAULT '',
  passphrase TEXT NOT NULL DEFAULT '',
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (workspace_id) REFERENCES workspaces(id) ON DELETE CASCADE
);

CREATE INDEX idx_network_client_certificates_workspace ON network_client_certificates (workspace_id);
)sql";

// The history of sends: each row names its workspace (so the workspace's history is one index range), whether the
// runner sent it, the full size of a response body stored cut short, why a send got no response, and the request as
// edited (placeholders unresolved) for restoring it. Rows written before keep every value; they have no workspace
// and show only in their request's history.
constexpr const char* kRequestHistory = R"sql(
ALTER TABLE request_logs ADD COLUMN workspace_id TEXT;
ALTER TABLE request_logs ADD COLUMN from_runner INTEGER NOT NULL DEFAULT 0;
ALTER TABLE request_logs ADD COLUMN response_size INTEGER;
ALTER TABLE request_logs ADD COLUMN failure TEXT;
ALTER TABLE request_logs ADD COLUMN request_as_edited TEXT;

CREATE INDEX idx_request_logs_workspace ON request_logs (workspace_id);
)sql";

// Each request version's assertions (checks of the response such as `res.status: eq 200`), as a JSON array; NULL
// for a version without any, as every version written before has. Existing rows keep every value.
constexpr const char* kAssertions = R"sql(
ALTER TABLE request_versions ADD COLUMN assertions TEXT;
)sql";
} // namespace

std::string migrationScriptName(int version) {
    switch (version) {
    case 1:
        return "001_initial.sql";
    case 2:
        return "002_folders.sql";
    case 3:
        return "003_body_types.sql";
    case 4:
        return "004_script_owners.sql";
    case 5:
        return "005_authentication.sql";
    case 6:
        return "006_foreign_key_indexes.sql";
    case 7:
        return "007_cookies.sql";
    case 8:
        return "008_collection_variable_secrets.sql";
    case kGlobalVariablesSchemaVersion:
        return "009_global_variables.sql";
    case kNetworkSettingsSchemaVersion:
        return "010_network_settings.sql";
    case kRequestHistorySchemaVersion:
        return "011_request_history.sql";
    case kAssertionsSchemaVersion:
        return "012_assertions.sql";
    default:
        return {};
    }
}

std::string builtInMigrationScript(const std::string& name) {
    if (name == "001_initial.sql") {
        return kInitial;
    }
    if (name == "002_folders.sql") {
        return kFolders;
    }
    if (name == "003_body_types.sql") {
        return kBodyTypes;
    }
    if (name == "004_script_owners.sql") {
        return kScriptOwners;
    }
    if (name == "005_authentication.sql") {
        return kAuthentication;
    }
    if (name == "006_foreign_key_indexes.sql") {
        return kForeignKeyIndexes;
    }
    if (name == "007_cookies.sql") {
        return kCookies;
    }
    if (name == "008_collection_variable_secrets.sql") {
        return kCollectionVariableSecrets;
    }
    if (name == "009_global_variables.sql") {
        return kGlobalVariables;
    }
    if (name == "010_network_settings.sql") {
        return kNetworkSettings;
    }
    if (name == "011_request_history.sql") {
        return kRequestHistory;
    }
    if (name == "012_assertions.sql") {
        return kAssertions;
    }
    throw std::invalid_argument("Unknown migration file: " + name);
}

} // namespace vantiro
