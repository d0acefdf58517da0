// The contract tab: wage, expiry, squad status, shirt number, the transfer and loan listing, the
// asking price, the contract's dates and the bonuses and clauses.

#include <fmt/format.h>

#include <imgui.h>

#include "editors/date.hpp"
#include "editors_ui/field_editors.hpp"
#include "editors_ui/value_rows.hpp"
#include "fields/field_access.hpp"
#include "profile/contract_edits.hpp"
#include "profile/profile_texts.hpp"
#include "profile_ui/page_parts.hpp"
#include "profile_ui/player_page.hpp"
#include "ui/widgets.hpp"

namespace velquor::profile_ui {
namespace {

using detail::space;

// Treats an absent field like an unknown key, so callers test for null alone. It says nothing
// about whether the offset fits the image.
const fields::FieldDef* mapped(const fields::ReleaseSchema& schema, std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  return def != nullptr && def->location != fields::FieldLocation::Absent ? def : nullptr;
}

// The first test keeps the subtraction from going below zero, and no sum is formed that could
// wrap. With size 100 and width 4, offset 96 passes and offset 98 fails, as only 2 bytes are left.
bool inside(std::uint64_t offset, std::uint64_t width, std::size_t size) {
  return offset <= size && size - offset >= width;
}

// Takes an editor's result as it comes; an empty one, from a frame without a change, adds nothing.
void append(Edits& edits, std::optional<edit_history::PendingEdit> edit) {
  if (edit) edits.push_back(std::move(*edit));
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and the list is not rebuilt in each frame.
const std::vector<editors::Choice>& squad_choices() {
  static const std::vector<editors::Choice> list = [] {
    std::vector<editors::Choice> out;
    for (const profile::CodeText& s : profile::squad_statuses()) {
      out.emplace_back(s.code, std::string(s.label));
    }
    return out;
  }();
  return list;
}

void listing(const fields::ReleaseSchema& schema, shell::UiStore& ui,
             player::PlayerProfile& profile, Bytes& contract, std::uint64_t base, Edits& edits) {
  const auto at = profile::listing_fields(schema, contract);
  if (!at) return;
  const auto today = profile::profile_game_date(profile);
  const bool allowed = editors_ui::editing_enabled(ui);

  // Bit 0 of the flags is the sale listing and bit 1 the loan listing, independent of each other:
  // a value of 2 ticks only the loan box.
  bool listed = (contract[at->flags] & 0x01u) != 0;
  // The sale listing's edit takes the game date, so without a date this box is disabled, while the
  // loan box needs only editing to be enabled.
  ImGui::BeginDisabled(!(allowed && today));
  // The date is tested again because it is dereferenced in the next step. The checkbox changes
  // only the local copy; the edit gets the wanted state from it.
  if (ImGui::Checkbox("À venda", &listed) && allowed && today) {
    append(edits, profile::transfer_listing_edit(*at, contract, base, *today, listed));
  }
  ImGui::EndDisabled();

  bool loan = (contract[at->flags] & 0x02u) != 0;
  ImGui::BeginDisabled(!allowed);
  if (ImGui::Checkbox("Disponível para empréstimo", &loan) && allowed) {
    append(edits, profile::loan_listing_edit(*at, contract, base, loan));
  }
  ImGui::EndDisabled();

  // Reads the flag from the image again instead of using the checkbox's copy, so the row follows
  // the bytes as they stand after the calls above.
  if ((contract[at->flags] & 0x01u) != 0) {
    if (const auto since = profile::field_date_text(contract, at->date)) {
      editors_ui::value_row("À venda desde", *since);
    }
  }
}

// Needs both the contract image and its address, which it dereferences without a test;
// contract_tab checks them before the call.
void contract_image_rows(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                         player::PlayerProfile& profile, Edits& edits) {
  Bytes& contract = *profile.contract;
  const std::uint64_t base = *profile.contract_address;
  if (const auto* wage = fields::find_field(schema, "p_contract_wage")) {
    // A copy, so that the label can be replaced here without changing the schema's shared
    // definition.
    fields::FieldDef weekly = *wage;
    weekly.label = "Salário (semanal)";
    append(edits, editors_ui::u32_money_editor(ui, weekly, contract, base));
  }
  // Four bytes must be left, because the editor gets two positions, the second 2 bytes after the
  // first.
  if (const auto* expiry = mapped(schema, "p_contract_expiry");
      expiry != nullptr && inside(expiry->offset, 4, contract.size())) {
    for (auto& edit : editors_ui::date_editor(ui, "Vencimento", contract, expiry->offset,
                                              expiry->offset + 2, base, editors::kContractYears)) {
      edits.push_back(std::move(edit));
    }
  }
  if (const auto* status = fields::find_field(schema, "p_squad_status")) {
    const bool present = status->location != fields::FieldLocation::Absent &&
                         inside(status->offset, 1, contract.size());
    // The 0 only fills in for a field that cannot be read; present is tested before the code is
    // used.
    const std::uint8_t code = present ? contract[static_cast<std::size_t>(status->offset)] : 0;
    // A stored code that is not editable is shown as text, so the choice list cannot replace it.
    if (present && !profile::squad_status_editable(code)) {
      editors_ui::value_row("Status no Elenco", profile::squad_status_read_only_text(code));
    } else {
      append(edits, editors_ui::choice_u8_editor(ui, "Status no Elenco", contract, *status,
                                                 squad_choices(), base));
    }
  }
  if (const auto* number = fields::find_field(schema, "p_squad_number")) {
    append(edits, editors_ui::optional_u8_editor(ui, "Número da Camisa", contract, *number, base,
                                                 99, 255));
  }
  listing(schema, ui, profile, contract, base, edits);
  if (const auto* signed_at = mapped(schema, "p_contract_signed")) {
    if (const auto text = profile::field_date_text(contract, signed_at->offset)) {
      editors_ui::value_row("Assinado em", *text);
    }
  }
}

void clauses(shell::UiStore& ui, const player::PlayerProfile& profile,
             const fields::PlayerDetailsLayout& layout, Edits& edits) {
  ImGui::Separator();
  ui::label("Bônus e cláusulas (por evento)", ui::LabelStyle::Strong);
  detail::hover_text("Os valores seguem a moeda escolhida em Configurações > Moeda; no jogo ficam "
                     "guardados em libras.");
  // Only the Entries state goes on to the list. The others end in a message of their own, which
  // keeps "not loaded" and "unavailable" apart from a contract that really has no entries.
  switch (profile.bonuses.state) {
    case player::DetailState::NotMapped: ui::label("Não carregado.", ui::LabelStyle::Weak); return;
    case player::DetailState::Unavailable:
      ui::label("Dados de cláusulas indisponíveis (só leitura).", ui::LabelStyle::Weak);
      return;
    case player::DetailState::Entries: break;
  }
  if (profile.bonuses.entries.empty()) {
    ui::label("Nenhum", ui::LabelStyle::Weak);
    return;
  }
  for (const player::ContractBonusEntry& entry : profile.bonuses.entries) {
    const profile::ClauseRow row = profile::clause_row(entry, layout);
    if (row.shape == profile::ClauseShape::Bonus) {
      // Two bonuses can carry the same label, so the entry's address keeps their editors apart.
      ImGui::PushID(fmt::format("clause{}", entry.address).c_str());
      append(edits, editors_ui::i32_money_editor(ui, row.label,
                                                 static_cast<std::int32_t>(entry.value),
                                                 entry.value_address, false));
      ImGui::PopID();
    } else {
      // Clauses of another shape are shown as text and yield no edit.
      editors_ui::value_row(row.label, row.value);
    }
  }
}

}  // namespace

// The contract image's rows need the contract sub-record. The asking price, the appearances, the
// dates and the clauses do not depend on it and are still shown without one.
void contract_tab(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                  player::PlayerProfile& profile, std::uint64_t record_address, Edits& edits) {
  ui::label("Contrato atual", ui::LabelStyle::Strong);
  // The release of the build the profile was read under: its schema is that release's.
  if (profile.schema() == &fields::fm27_schema()) {
    ui::label("Tipo de contrato: desconhecido (só leitura)");
    detail::hover_text("A conversão de tipo não foi verificada. Só o contrato atual está mapeado, "
                       "não as ofertas pendentes nem os contratos futuros. Editar salário e "
                       "vencimento não muda o tipo.");
  }
  if (!profile.contract_address || !profile.contract) {
    ui::label("Sub-registro do contrato indisponível.");
  } else {
    contract_image_rows(schema, ui, profile, edits);
  }
  // The offset is applied to the player's own record, so only a field located there will do. The
  // last two tests make sure that four bytes can be read and that the address of the edit does not
  // wrap past the top of 64 bits.
  if (const auto* asking = mapped(schema, "p_asking_price");
      asking != nullptr && asking->location == fields::FieldLocation::Own &&
      inside(asking->offset, 4, profile.record.size()) &&
      record_address <= UINT64_MAX - asking->offset) {
    const auto at = static_cast<std::size_t>(asking->offset);
    const auto stored =
        static_cast<std::int32_t>(load_le_unchecked<std::uint32_t>(profile.record.data() + at));
    if (auto edit = editors_ui::i32_money_editor(ui, "Preço Exigido", stored,
                                                 record_address + asking->offset, true)) {
      // The editor gets a value and not the image, so the new bytes are put into the record here;
      // otherwise the next frame would show the old price. This must come before the move, which
      // empties the edit. Room was checked for four bytes, so new_bytes must not be longer.
      std::copy(edit->new_bytes.begin(), edit->new_bytes.end(),
                profile.record.begin() + static_cast<std::ptrdiff_t>(at));
      edits.push_back(std::move(*edit));
    }
  }
  space(4);
  // Uses the profile's own schema instead of the one passed in; without it the row is left out.
  if (const fields::ReleaseSchema* own = profile.schema()) {
    if (const auto* apps = fields::find_field(*own, "p_senior_apps")) {
      if (const auto v = fields::read_u16_field(profile.images(), profile.record, *apps)) {
        editors_ui::value_row_u16("Jogos (Profissional)", *v);
      }
    }
  }
  const std::pair<const char*, const char*> dates[] = {
      {"Início do Contrato", "p_contract_start"},
      {"Entrada no Clube", "p_join_date"},
      {"Estreia no Profissional", "p_debut_date"},
  };
  for (const auto& [label, key] : dates) {
    const auto* def = mapped(schema, key);
    // The offset is read from the player's record, so a field located elsewhere is skipped: its
    // offset would point at unrelated bytes here.
    if (def == nullptr || def->location != fields::FieldLocation::Own) continue;
    if (const auto text = profile::field_date_text(profile.record, def->offset)) {
      editors_ui::value_row(label, *text);
    }
  }
  // Without a details layout the whole section is missing, heading included, as clause_row needs
  // the layout for each entry.
  if (schema.player_details != nullptr) clauses(ui, profile, *schema.player_details, edits);
}

}  // namespace velquor::profile_ui
