#pragma once

#include <string>
#include <string_view>

namespace kalvo_server {

// Rewrites of our SQLite-flavoured SQL for PostgreSQL. Both leave string literals, quoted names and
// comments exactly as written.
namespace SqlText {

// Our statements bind a handful of values; a placeholder number above this is a mistake in the SQL.
inline constexpr int MaxPlaceholder = 999;

// "?" and "?NNN" placeholders become "$n": a numbered one keeps its number, a bare one takes the
// next number after the highest seen so far, as SQLite counts them. A number of 0 or above
// MaxPlaceholder throws std::invalid_argument.
std::string NumberedPlaceholders(std::string_view sql);

// The column types of a schema script: INTEGER PRIMARY KEY (SQLite's row id, with or without
// AUTOINCREMENT) becomes an identity column, INTEGER a 64-bit integer, REAL a double and BLOB bytea.
std::string PostgresDdl(std::string_view sql);

} // namespace SqlText

} // namespace kalvo_server
