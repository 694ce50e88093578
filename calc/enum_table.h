#pragma once

#include <array>
#include <cstddef>

namespace pelorin {

// Every enum with a descriptor table ends in a Count enumerator, so a table
// can be checked against the enum at compile time.
template <class Enum> inline constexpr std::size_t kCountOf = static_cast<std::size_t>(Enum::Count);

// True when the table has one row per enumerator, in the enum's order: a
// missing, extra or misplaced row then fails a static_assert, not a run.
template <class Enum, class Row, std::size_t N>
consteval bool CoversEveryValueInOrder(const std::array<Row, N>& rows, Enum Row::*key)
{
    if (N != kCountOf<Enum>) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].*key != static_cast<Enum>(i)) {
            return false;
        }
    }
    return true;
}

// The row of a table that CoversEveryValueInOrder.
template <class Enum, class Row, std::size_t N>
constexpr const Row& RowFor(const std::array<Row, N>& rows, Enum value)
{
    return rows.at(static_cast<std::size_t>(value));
}

} // namespace pelorin
