/*
 * Maps entity kinds to pages and pages to button texts, compares profile tabs, and resets or fills
 * the name picker's records. The name index holds positions in the record list, so the two are
 * replaced together.
 */
#include "shell/shell_types.hpp"

namespace velquor::shell {

Page page_of_kind(fields::EntityKind kind) {
  switch (kind) {
    case fields::EntityKind::Player:
      return Page::Players;
    case fields::EntityKind::Staff:
      return Page::Staff;
    case fields::EntityKind::Club:
      return Page::Clubs;
    case fields::EntityKind::Stadium:
      break;
  }
  return Page::Manager;
}

std::string_view page_button_text(Page page) {
  switch (page) {
    case Page::BestXi:
      return "";
    case Page::Players:
      return "Jogadores";
    case Page::Staff:
      return "Funcionários";
    case Page::Clubs:
      return "Clubes";
    case Page::Manager:
      return "Técnico (Você)";
  }
  return "";
}

// Looser than the tabs' operator==: a record reopened under another title still counts as the same
// tab.
bool same_tab(const ProfileTab& a, const ProfileTab& b) {
  return a.kind == b.kind && a.entity.address == b.entity.address;
}

void reset_name_records(NameRecords& names) {
  names.picker_text.clear();
  names.error.reset();
  names.index = {};
  names.records.reset();
  names.open_picker.reset();
  names.in_flight = false;
  names.requested = false;
}

void fill_name_records(NameRecords& names, Result<person::ExistingNames> reply) {
  names.in_flight = false;
  if (!reply) {
    names.error = std::move(reply.error());
    return;
  }
  // Built aside while the reply still owns the list, which is moved away below. A record at
  // positions 2 and 5 maps to 5; a null list leaves the index empty.
  std::unordered_map<std::uint64_t, std::size_t> index;
  const person::ExistingNames& list = *reply;
  if (list) {
    index.reserve(list->size());
    // A repeated record keeps its later position.
    for (std::size_t i = 0; i < list->size(); ++i) index[(*list)[i].record] = i;
  }
  names.index = std::move(index);
  names.records = std::move(*reply);
  names.error.reset();
}

}  // namespace velquor::shell
