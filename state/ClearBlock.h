#pragma once

#include <cstring>
#include <type_traits>

// Sets a block of plain data (a record, a table, an array of records) to all zero bytes.
// Only blocks without virtual operations qualify; the check keeps it that way.
template <typename T>
void ClearBlock(T& block) {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_polymorphic_v<T>);
    std::memset(static_cast<void*>(&block), 0, sizeof block);
}
