/*
 * Stores environments, the variables of a workspace, and the value a variable has in an
 * environment. Variables belong to the workspace, and a value row links one variable to one
 * environment. save() and saveVariable() add empty values for the other side of that link, while
 * insertEnvironment() and insertVariable() write the bare row. Methods that write several rows
 * group them in a transaction. Looking up variables for use starts from the active environment and
 * joins its values to the variable keys.
 */
#include "data/repositories/sqlite_environment_repository.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_cascade.h"
#include "data/repositories/sqlite_values.h"
#include "domain/entities/uuid.h"

#include <stdexcept>
#include <unordered_map>

namespace vantiro {

using namespace sqlite_values;

namespace {

// readEnvironment() picks columns by index, so this list and the reader must change together.
constexpr const char* kSelectEnvironment = "SELECT id, workspace_id, name, is_active FROM environments";

Environment readEnvironment(SQLite::Statement& row) {
    return Environment{readText(row.getColumn(0)), readText(row.getColumn(1)), readText(row.getColumn(2)),
                       readBool(row.getColumn(3))};
}

// Expects the columns id, variable_id, environment_id, value and is_secret in this order, as the
// queries in cloneEnvironment() and getVariablesByWorkspaceId() list them.
EnvironmentVariableValue readValue(SQLite::Statement& row) {
    return EnvironmentVariableValue{readText(row.getColumn(0)), readText(row.getColumn(1)), readText(row.getColumn(2)),
                                    readText(row.getColumn(3)), readBool(row.getColumn(4))};
}

// Replaces a row with the same id. Its value rows are left alone, because the connection does not
// enforce foreign keys.
void replaceEnvironmentRow(DatabaseManager& db, const Environment& e) {
    auto insertStatement =
        db.statement("INSERT OR REPLACE INTO environments (id, workspace_id, name, is_active) VALUES (?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, e.id);
    insert.bind(2, e.workspaceId);
    insert.bind(3, e.name);
    bindBool(insert, 4, e.isActive);
    insert.exec();
}

// Writes the variable's own row; the values the entity carries in memory are not stored here.
void replaceVariableRow(DatabaseManager& db, const EnvironmentVariable& v) {
    auto insertStatement = db.statement(
        "INSERT OR REPLACE INTO environment_variables (id, workspace_id, key, sort_order) VALUES (?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, v.id);
    insert.bind(2, v.workspaceId);
    insert.bind(3, v.key);
    insert.bind(4, v.sortOrder);
    insert.exec();
}

// A plain INSERT (not OR REPLACE) of a value row with a fresh id.
void insertNewValue(DatabaseManager& db, const std::string& variableId, const std::string& environmentId,
                    const std::string& value, bool isSecret) {
    auto insertStatement =
        db.statement("INSERT INTO environment_variable_values (id, variable_id, environment_id, value, "
                     "is_secret) VALUES (?, ?, ?, ?, ?)");
    SQLite::Statement& insert = *insertStatement;
    insert.bind(1, generateUuid());
    insert.bind(2, variableId);
    insert.bind(3, environmentId);
    insert.bind(4, value);
    bindBool(insert, 5, isSecret);
    insert.exec();
}

// Collects the ids in a vector and ends the query before returning, so callers can insert rows
// with no scan still open. The SQL must put the id in its first column and hold one placeholder.
std::vector<std::string> selectIds(DatabaseManager& db, const char* sql, const std::string& parameter) {
    auto queryStatement = db.statement(sql);
    SQLite::Statement& query = *queryStatement;
    query.bind(1, parameter);
    std::vector<std::string> ids;
    while (query.executeStep()) {
        ids.push_back(readText(query.getColumn(0)));
    }
    return ids;
}

} // namespace

std::vector<Environment> SqliteEnvironmentRepository::getByWorkspaceId(const std::string& workspaceId) {
    auto queryStatement =
        m_databaseManager.statement(std::string(kSelectEnvironment) + " WHERE workspace_id = ? ORDER BY name ASC");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, workspaceId);
    std::vector<Environment> result;
    while (query.executeStep()) {
        result.push_back(readEnvironment(query));
    }
    return result;
}

// Gives nothing if no environment of the workspace is marked active, which callers have to handle.
std::optional<Environment> SqliteEnvironmentRepository::getActiveByWorkspaceId(const std::string& workspaceId) {
    auto queryStatement = m_databaseManager.statement(std::string(kSelectEnvironment) +
                                                      " WHERE workspace_id = ? AND is_active = 1 LIMIT 1");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, workspaceId);
    if (query.executeStep()) {
        return readEnvironment(query);
    }
    return std::nullopt;
}

void SqliteEnvironmentRepository::save(const Environment& environment) {
    m_databaseManager.transaction([&] {
        DatabaseManager& db = m_databaseManager;
        replaceEnvironmentRow(db, environment);
        // Every variable of the workspace gets an empty value in the new environment.
        const auto variableIds =
            selectIds(db, "SELECT id FROM environment_variables WHERE workspace_id = ?", environment.workspaceId);
        // With three variables in the workspace, three value rows are added, each empty and not
        // secret. The ids were read in full beforehand, so this loop can write freely.
        for (const std::string& variableId : variableIds) {
            insertNewValue(db, variableId, environment.id, "", false);
        }
    });
}

// Writes the row alone, without the empty values that save() adds; values then have to come from
// elsewhere, such as upsertVariableValue().
void SqliteEnvironmentRepository::insertEnvironment(const Environment& environment) {
    replaceEnvironmentRow(m_databaseManager, environment);
}

void SqliteEnvironmentRepository::update(const Environment& environment) {
    auto updateStatement = m_databaseManager.statement(
        "UPDATE environments SET id = ?, workspace_id = ?, name = ?, is_active = ? WHERE id = ?");
    SQLite::Statement& update = *updateStatement;
    update.bind(1, environment.id);
    update.bind(2, environment.workspaceId);
    update.bind(3, environment.name);
    bindBool(update, 4, environment.isActive);
    // The id is bound twice, once in the SET list and once as the key in WHERE, so an id that is
    // not stored changes nothing.
    update.bind(5, environment.id);
    update.exec();
}

void SqliteEnvironmentRepository::remove(const std::string& id) {
    m_databaseManager.transaction([&] { sqlite_cascade::deleteEnvironment(m_databaseManager, id); });
}

void SqliteEnvironmentRepository::setActive(const std::string& workspaceId, const std::string& environmentId) {
    m_databaseManager.transaction([&] {
        DatabaseManager& db = m_databaseManager;
        // Clearing comes first: done after the activation, it would also reset the chosen
        // environment. If environmentId matches no row, the workspace ends up with no active
        // environment.
        auto clearStatement = db.statement("UPDATE environments SET is_active = 0 WHERE workspace_id = ?");
        SQLite::Statement& clear = *clearStatement;
        clear.bind(1, workspaceId);
        clear.exec();
        auto activateStatement = db.statement("UPDATE environments SET is_active = 1 WHERE id = ?");
        SQLite::Statement& activate = *activateStatement;
        activate.bind(1, environmentId);
        activate.exec();
    });
}

// Copies the source's values but not its variables, since variables belong to the workspace and
// are shared by its environments. The new environment is handed back through the return value of
// the transaction call.
Environment SqliteEnvironmentRepository::cloneEnvironment(const std::string& sourceEnvironmentId,
                                                          const std::string& newName, const std::string& workspaceId) {
    return m_databaseManager.transaction([&] {
        DatabaseManager& db = m_databaseManager;
        {
            // Checks only that the source exists, before anything is written, so a wrong id throws
            // with no rows added. The braces end this query ahead of the inserts.
            auto sourceStatement = db.statement(std::string(kSelectEnvironment) + " WHERE id = ?");
            SQLite::Statement& source = *sourceStatement;
            source.bind(1, sourceEnvironmentId);
            if (!source.executeStep()) {
                throw std::invalid_argument("Source environment not found: " + sourceEnvironmentId);
            }
        }
        const Environment clone = Environment::create(workspaceId, newName);
        replaceEnvironmentRow(db, clone);

        // Read the source's values completely before inserting, so the inserts never run while
        // the same table is being scanned.
        std::vector<EnvironmentVariableValue> values;
        {
            auto queryStatement = db.statement("SELECT id, variable_id, environment_id, value, is_secret FROM "
                                               "environment_variable_values WHERE environment_id = ?");
            SQLite::Statement& query = *queryStatement;
            query.bind(1, sourceEnvironmentId);
            while (query.executeStep()) {
                values.push_back(readValue(query));
            }
        }
        // Each copy gets a fresh id and points to the clone; the variable id, the text and the
        // secret flag are carried over. A source with no values gives a clone with none.
        for (const EnvironmentVariableValue& value : values) {
            insertNewValue(db, value.variableId, clone.id, value.value, value.isSecret);
        }
        return clone;
    });
}

// Works in two queries: the first builds the sorted list of variables, the second fetches the
// values of the whole workspace and hands each to its variable.
std::vector<EnvironmentVariable>
SqliteEnvironmentRepository::getVariablesByWorkspaceId(const std::string& workspaceId) {
    DatabaseManager& db = m_databaseManager;
    std::vector<EnvironmentVariable> result;
    {
        auto queryStatement = db.statement("SELECT id, workspace_id, key, sort_order FROM environment_variables WHERE "
                                           "workspace_id = ? ORDER BY sort_order ASC, key ASC");
        SQLite::Statement& query = *queryStatement;
        query.bind(1, workspaceId);
        while (query.executeStep()) {
            EnvironmentVariable variable;
            variable.id = readText(query.getColumn(0));
            variable.workspaceId = readText(query.getColumn(1));
            variable.key = readText(query.getColumn(2));
            variable.sortOrder = readInt(query.getColumn(3));
            result.push_back(std::move(variable));
        }
    }
    // One pass over the values of the whole workspace: a query per variable scans the value table once per
    // variable (no index on variable_id), which for thousands of variables takes seconds. Values keep their
    // stored order within each variable.
    std::unordered_map<std::string, size_t> byId;
    byId.reserve(result.size());
    for (size_t i = 0; i < result.size(); ++i) {
        byId.emplace(result[i].id, i);
    }
    auto valuesStatement = db.statement(
        "SELECT id, variable_id, environment_id, value, is_secret FROM environment_variable_values WHERE variable_id "
        "IN (SELECT id FROM environment_variables WHERE workspace_id = ?) ORDER BY rowid");
    SQLite::Statement& values = *valuesStatement;
    values.bind(1, workspaceId);
    // Rows arrive by rowid and not grouped by variable. With A at index 0 and B at index 1, rows
    // for B, A, B leave one value in A and two in B, the latter in the order read.
    while (values.executeStep()) {
        EnvironmentVariableValue value = readValue(values);
        // The lookup has to come before the move, which takes the strings out of the value. A row
        // whose variable is not in the list is skipped.
        if (const auto it = byId.find(value.variableId); it != byId.end()) {
            result[it->second].values.push_back(std::move(value));
        }
    }
    // A variable without value rows is still returned, with an empty list of values.
    return result;
}

void SqliteEnvironmentRepository::saveVariable(const EnvironmentVariable& variable) {
    m_databaseManager.transaction([&] {
        DatabaseManager& db = m_databaseManager;
        replaceVariableRow(db, variable);
        // The new variable gets an empty value in every environment of the workspace.
        const auto environmentIds =
            selectIds(db, "SELECT id FROM environments WHERE workspace_id = ?", variable.workspaceId);
        // The counterpart of the loop in save(): a workspace with two environments gains two value
        // rows for this variable.
        for (const std::string& environmentId : environmentIds) {
            insertNewValue(db, variable.id, environmentId, "", false);
        }
    });
}

// Creates no value rows, so until some are written the variable does not appear among the active
// environment's variables.
void SqliteEnvironmentRepository::insertVariable(const EnvironmentVariable& variable) {
    replaceVariableRow(m_databaseManager, variable);
}

void SqliteEnvironmentRepository::deleteVariable(const std::string& variableId) {
    m_databaseManager.transaction([&] { sqlite_cascade::deleteVariable(m_databaseManager, variableId); });
}

// Matches on the value's own id, so an id that is not stored changes nothing;
// upsertVariableValue() matches on variable and environment instead.
void SqliteEnvironmentRepository::updateVariableValue(const EnvironmentVariableValue& value) {
    auto updateStatement = m_databaseManager.statement(
        "UPDATE environment_variable_values SET id = ?, variable_id = ?, environment_id = ?, "
        "value = ?, is_secret = ? WHERE id = ?");
    SQLite::Statement& update = *updateStatement;
    update.bind(1, value.id);
    update.bind(2, value.variableId);
    update.bind(3, value.environmentId);
    update.bind(4, value.value);
    bindBool(update, 5, value.isSecret);
    update.bind(6, value.id);
    update.exec();
}

// Looks for a stored row by variable and environment, not by the id the caller holds. A value with
// id X for a pair stored under id Y updates row Y; if the pair is not stored, a row with id X is
// added.
void SqliteEnvironmentRepository::upsertVariableValue(const EnvironmentVariableValue& value) {
    DatabaseManager& db = m_databaseManager;
    // Stays empty if the pair has no row, which leads to the insert below. The id is copied out
    // because the query ends with the inner block, before the write starts.
    std::optional<std::string> storedId;
    {
        auto queryStatement = db.statement("SELECT id FROM environment_variable_values WHERE variable_id = ? AND "
                                           "environment_id = ? LIMIT 1");
        SQLite::Statement& query = *queryStatement;
        query.bind(1, value.variableId);
        query.bind(2, value.environmentId);
        if (query.executeStep()) {
            storedId = readText(query.getColumn(0));
        }
    }
    if (storedId) {
        // The stored row keeps its id; the value's own id is not used.
        auto updateStatement =
            db.statement("UPDATE environment_variable_values SET variable_id = ?, environment_id = ?, "
                         "value = ?, is_secret = ? WHERE id = ?");
        SQLite::Statement& update = *updateStatement;
        update.bind(1, value.variableId);
        update.bind(2, value.environmentId);
        update.bind(3, value.value);
        bindBool(update, 4, value.isSecret);
        update.bind(5, *storedId);
        update.exec();
    } else {
        // Here the value's own id is used. If a row of another pair already has that id, it is
        // replaced.
        auto insertStatement = db.statement("INSERT OR REPLACE INTO environment_variable_values (id, variable_id, "
                                            "environment_id, value, is_secret) VALUES (?, ?, ?, ?, ?)");
        SQLite::Statement& insert = *insertStatement;
        insert.bind(1, value.id);
        insert.bind(2, value.variableId);
        insert.bind(3, value.environmentId);
        insert.bind(4, value.value);
        bindBool(insert, 5, value.isSecret);
        insert.exec();
    }
}

VariableMap SqliteEnvironmentRepository::getActiveEnvironmentVariables(const std::string& workspaceId) {
    const std::optional<Environment> active = getActiveByWorkspaceId(workspaceId);
    VariableMap result;
    // No active environment is a normal case and gives an empty map, not an error.
    if (!active) {
        return result;
    }
    // The inner join leaves out variables with no value row in the active environment, while one
    // with an empty value is kept with empty text. Sorting by sort_order and then key sets the
    // order in which keys enter the map.
    auto queryStatement = m_databaseManager.statement("SELECT ev.key, evv.value\n"
                                                      "FROM environment_variables ev\n"
                                                      "INNER JOIN environment_variable_values evv\n"
                                                      "ON evv.variable_id = ev.id\n"
                                                      "WHERE ev.workspace_id = ?\n"
                                                      "AND evv.environment_id = ?\n"
                                                      "ORDER BY ev.sort_order ASC, ev.key ASC");
    SQLite::Statement& query = *queryStatement;
    query.bind(1, workspaceId);
    query.bind(2, active->id);
    while (query.executeStep()) {
        // A key seen again (duplicate value rows) takes the later value but keeps its place.
        result[readText(query.getColumn(0))] = readText(query.getColumn(1));
    }
    return result;
}

} // namespace vantiro
