#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kalvo_server {

class TDatabase;

// The columns one admin command sets on one row, as bound values. Column and table names come from the
// commands' own code, never from what was typed.
class TRowChange {
public:
    TRowChange& Set(const char* column, const std::string& text);
    TRowChange& Set(const char* column, std::int64_t number);
    bool Empty() const { return FColumns.empty(); }
    bool Has(const char* column) const;
    // The columns of this change that are among columns, with their values.
    template <std::size_t N> TRowChange Only(const char* const (&columns)[N]) const {
        TRowChange part;
        for (const char* column : columns)
            for (const auto& entry : FColumns)
                if (std::string_view(entry.first) == column)
                    part.FColumns.push_back(entry);
        return part;
    }
    // "name=Corner Bets, currency=EUR": what the audit row says was set.
    std::string Describe() const;
    // Returns the new row's id (the one set as "id", if any).
    std::int64_t Insert(TDatabase& db, const char* table) const;
    void Update(TDatabase& db, const char* table, std::int64_t id) const;

private:
    using TValue = std::variant<std::string, std::int64_t>;
    void Bind(TDatabase& db, const std::string& sql, std::int64_t id) const;

    std::vector<std::pair<const char*, TValue>> FColumns;
};

} // namespace kalvo_server
