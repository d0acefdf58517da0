#pragma once
// Ids of the frame's temporary store, made the way the toolkit makes widget ids.

#include <cstdint>
#include <string_view>

namespace velquor::ui {

// The same id wherever it is asked for (the fixed entries shared by writer and reader).
std::uint32_t fixed_store_id(std::string_view name);

// The id of a name inside the current id scope (entries of one widget or record).
std::uint32_t scoped_store_id(std::string_view name);

}  // namespace velquor::ui
