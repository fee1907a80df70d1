/*
 * Builds INSERT and UPDATE statements for one row from an ordered list of column and value pairs.
 * Set appends pairs in call order, and that order fixes the placeholder numbers in both
 * statements. Bind prepares the SQL, binds each value as ?1..?N and, for an update, the row id
 * after them, then runs it. Has and Only look columns up by their text, and Describe renders the
 * same pairs for the audit log.
 */
#include "admin/RowChange.h"

#include "storage/Database.h"

#include <string_view>

namespace kalvo_server {

TRowChange& TRowChange::Set(const char* column, const std::string& text) {
    FColumns.emplace_back(column, text);
    return *this;
}

TRowChange& TRowChange::Set(const char* column, std::int64_t number) {
    FColumns.emplace_back(column, number);
    return *this;
}

bool TRowChange::Has(const char* column) const {
    // Compares the column names' text rather than pointers, so a name spelled in a different
    // literal still matches.
    for (const auto& entry : FColumns)
        if (std::string_view(entry.first) == column)
            return true;
    return false;
}

std::string TRowChange::Describe() const {
    std::string text;
    for (const auto& [column, value] : FColumns) {
        if (!text.empty())
            text += ", ";
        text += column;
        text += '=';
        // Each value is written as-is, with no quoting, so a text holding ", " reads ambiguously
        // in the audit line.
        text += std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
                                                           : std::to_string(std::get<std::int64_t>(value));
    }
    return text;
}

void TRowChange::Bind(TDatabase& db, const std::string& sql, std::int64_t id) const {
    TStatement& q = db.Query(sql);
    // Placeholders start at 1 and follow FColumns order, matching the ?i numbering that Insert and
    // Update generate.
    int index = 1;
    for (const auto& [column, value] : FColumns) {
        if (std::holds_alternative<std::string>(value))
            q.Bind(index++, std::get<std::string>(value));
        else
            q.Bind(index++, std::get<std::int64_t>(value));
    }
    // Insert passes 0, and its SQL has no id placeholder; Update passes the row id, which lands on
    // ?N+1.
    if (id > 0)
        q.Bind(index, id);
    q.Run();
}

std::int64_t TRowChange::Insert(TDatabase& db, const char* table) const {
    std::string columns;
    std::string values;
    for (size_t i = 0; i < FColumns.size(); ++i) {
        // With name and currency set, columns becomes "name, currency" and values "?1, ?2".
        columns += (i ? ", " : "") + std::string(FColumns[i].first);
        values += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    Bind(db, "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + values + ")", 0);
    // A row given its id drew none from the table's sequence (PostgreSQL would have no last one to tell).
    for (const auto& [column, value] : FColumns)
        if (std::string_view(column) == "id")
            return std::get<std::int64_t>(value);
    return db.LastInsertId();
}

void TRowChange::Update(TDatabase& db, const char* table, std::int64_t id) const {
    // A change with no columns runs no statement, instead of an UPDATE with an empty SET.
    if (FColumns.empty())
        return;
    std::string sets;
    for (size_t i = 0; i < FColumns.size(); ++i)
        sets += (i ? ", " : "") + std::string(FColumns[i].first) + " = ?" + std::to_string(i + 1);
    Bind(db,
         "UPDATE " + std::string(table) + " SET " + sets + " WHERE id = ?" +
             std::to_string(FColumns.size() + 1),
         id);
}

} // namespace kalvo_server
