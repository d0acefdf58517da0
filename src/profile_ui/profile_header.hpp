#pragma once
// The header row every profile page starts with, and the club line that opens the club's page.

#include <cstdint>
#include <optional>
#include <string>

#include "shell/ui_store.hpp"

namespace velquor::profile_ui {

struct ProfileHeader {
  std::string name;
  std::string kind;  // "Jogador", "Funcionários", "Técnico (Você)" or "Clube"
  std::string uid;   // as shown
  std::optional<std::uint8_t> age;
  std::optional<std::string> club_name;
  std::optional<std::uint64_t> club_address;
  std::optional<std::string> nation;
};

// One wrapping row: name, kind, UID, age, club line (not for a club) and nation.
void profile_header(shell::UiStore& ui, const ProfileHeader& header);

// "Clube: {}" as a link when the shared lists hold exactly one such club; a click asks the shell
// to open it at the end of the frame.
void club_link(shell::UiStore& ui, const std::optional<std::string>& club_name,
               std::optional<std::uint64_t> club_address);

}  // namespace velquor::profile_ui
