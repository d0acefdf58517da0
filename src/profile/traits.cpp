/*
 * Translates a 64-bit mask into names, drawing groups and one pending edit. Names are found by bit
 * position, whereas the group tables hold numbers that start at 1, so trait_name subtracts one.
 * traits_edit first finds the field and checks the record, then writes the new mask into the
 * record copy and returns the matching old and new bytes with their address. The tables are
 * static, so the views and spans handed out stay valid for the whole run.
 */
#include "profile/traits.hpp"

#include <fmt/format.h>

#include <vector>

#include "edit_history/change_description.hpp"

namespace velquor::profile {

// The position is the meaning: entry i names bit i. Inserting, removing or reordering a line would
// give every later bit the wrong name, and the group tables below would point at other traits.
const std::array<std::string_view, 64> TRAIT_NAMES = {
    "Corre com a bola pela esquerda",
    "Corre com a bola pela direita",
    "Corre com a bola pelo meio",
    "Infiltra-se na área adversária",
    "Move-se pelos corredores",
    "Avança sempre que possível",
    "Joga passes curtos e simples",
    "Tenta passes decisivos com frequência",
    "Chuta de longe",
    "Chuta com força",
    "Coloca as finalizações",
    "Chuta com efeito",
    "Gosta de driblar o goleiro",
    "Tenta quebrar a linha de impedimento",
    "Usa o lado de fora do pé",
    "Marca o adversário de perto",
    "Provoca os adversários",
    "Discute com a arbitragem",
    "Joga de costas para o gol",
    "Recua para buscar a bola",
    "Joga tabelas",
    "Gosta de encobrir o goleiro",
    "Dita o ritmo",
    "Tenta bicicletas",
    "Prefere o passe a finalizar",
    "Não joga passes enfiados",
    "Para o jogo",
    "Toca a bola além do adversário",
    "Ajeita a bola à direita e dribla",
    "Ajeita a bola à esquerda e dribla",
    "Demora com a bola",
    "Chega atrasado na área",
    "Sai das dificuldades jogando",
    "Fica sempre na defesa",
    "Evita usar o pé mais fraco",
    "Tenta firulas",
    "Tenta faltas de longe",
    "Entra nos desarmes sem cuidado",
    "Não entra nos desarmes sem cuidado",
    "Corta para dentro pelos dois lados",
    "Joga colado à linha",
    "Anima a torcida",
    "Tenta finalizar de primeira",
    "Tenta passes longos",
    "Gosta de receber a bola no pé",
    "Bate faltas com força",
    "Passa pelo adversário repetidamente",
    "Inverte o jogo para as pontas",
    "Vai se aposentar no auge",
    "Vai jogar futebol o máximo possível",
    "Tem arremesso lateral longo e rasteiro",
    "Corre com a bola com frequência",
    "Raramente corre com a bola",
    "Tenta desenvolver o pé mais fraco",
    "Jogador de área",
    "Arremesso longo para contra-ataques",
    "Evita chutes de longe",
    "Corta para dentro pela esquerda",
    "Corta para dentro pela direita",
    "Cruza cedo",
    "Sai jogando da defesa",
    "Exige bater as faltas",
    "Exige bater os pênaltis",
    "Joga a bola com os pés",
};

namespace {

// These are trait numbers, not bit indexes: 25 here is bit 24, "Prefere o passe a finalizar". The
// order within a list is free and need not be ascending, but 0 or a number above 64 would have no
// name.
constexpr std::uint8_t kGeneral[] = {25, 14, 18, 17, 42, 45, 19};
constexpr std::uint8_t kDefence[] = {16, 38, 39, 34, 61, 33};
constexpr std::uint8_t kBallControl[] = {35, 31, 12, 15, 23, 27};
constexpr std::uint8_t kFinishing[] = {10, 9, 11, 43, 22, 24, 57};
constexpr std::uint8_t kMovement[] = {5, 4, 6, 32, 20, 41, 55};
constexpr std::uint8_t kSetPieces[] = {51, 56, 37, 46, 62, 63};
constexpr std::uint8_t kDribbling[] = {52, 53, 2, 1, 3, 28, 36, 47, 29, 30, 40, 59, 58, 13};
constexpr std::uint8_t kPassing[] = {7, 26, 8, 48, 21, 44, 60, 64};

// Each group only refers to its number list through a span, so the lists must keep static storage
// and be defined before the columns.
const TraitGroup kColumn1[] = {
    {"Geral", kGeneral}, {"Defesa", kDefence}, {"Controle de Bola", kBallControl}};
const TraitGroup kColumn2[] = {
    {"Finalização", kFinishing}, {"Movimentação", kMovement}, {"Bolas Paradas", kSetPieces}};
const TraitGroup kColumn3[] = {{"Drible / Corrida", kDribbling}};
const TraitGroup kColumn4[] = {{"Passe", kPassing}};

// The views point at the literals of TRAIT_NAMES, so no text is copied. Mask 5 has bits 0 and 2
// set and gives the first and third names.
std::vector<std::string_view> names_of(std::uint64_t mask) {
  std::vector<std::string_view> out;
  for (unsigned bit = 0; bit < 64; ++bit) {
    if ((mask >> bit) & 1u) out.push_back(TRAIT_NAMES[bit]);
  }
  return out;
}

}  // namespace

std::string_view trait_name(std::uint8_t n) {
  // Without the lower bound, n = 0 would index far outside the table.
  if (n < 1 || n > 64) return "PPM desconhecida";
  return TRAIT_NAMES[n - 1u];
}

std::string traits_text(std::uint64_t mask) {
  const auto names = names_of(mask);
  if (names.empty()) return "Nenhum";
  return fmt::format("{}", fmt::join(names, ", "));
}

std::span<const TraitGroup> trait_column(std::size_t column) {
  switch (column) {
    case 0: return kColumn1;
    case 1: return kColumn2;
    case 2: return kColumn3;
    case 3: return kColumn4;
    // A column past the last one is an empty span, so a loop over its groups simply does nothing.
    default: return {};
  }
}

std::size_t trait_columns_for_width(float width) {
  // Both limits are inclusive and three columns are never chosen: 960 gives four, 959 gives two,
  // 479 gives one.
  if (width >= 960.0f) return 4;
  if (width >= 480.0f) return 2;
  return 1;
}

std::optional<std::size_t> traits_offset(const fields::ReleaseSchema& schema, ByteView record) {
  const fields::FieldDef* def = fields::find_field(schema, "p_traits");
  if (def == nullptr || def->location != fields::FieldLocation::Own) return std::nullopt;
  // The offset is compared first so that the subtraction cannot wrap. In a record of 100 bytes,
  // offset 92 is the last that fits.
  if (def->offset > record.size() || record.size() - def->offset < 8) return std::nullopt;
  return static_cast<std::size_t>(def->offset);
}

std::optional<edit_history::PendingEdit> traits_edit(const fields::ReleaseSchema& schema,
                                                     Bytes& record, std::uint64_t record_address,
                                                     std::uint64_t old_mask,
                                                     std::uint64_t new_mask) {
  if (old_mask == new_mask) return std::nullopt;
  const auto offset = traits_offset(schema, record);
  if (!offset) return std::nullopt;
  // The edit is built on old_mask, so if the record has changed since that was read, writing would
  // silently undo the other change.
  if (load_le<std::uint64_t>(record, *offset) != old_mask) return std::nullopt;
  if (record_address > UINT64_MAX - *offset) return std::nullopt;

  // Every refusal comes before this store, so the record is modified exactly when an edit is
  // returned.
  store_le(record.data() + *offset, new_mask);
  // Going from 6 (bits 1 and 2) to 3 (bits 0 and 1) adds bit 0 and removes bit 2. Neither
  // single-trait text applies then, and the edit reads "+1 -1".
  const auto added = names_of(new_mask & ~old_mask);
  const auto removed = names_of(old_mask & ~new_mask);
  std::string text;
  if (added.size() == 1 && removed.empty()) {
    text = fmt::format("Característica adicionada: {}", added.front());
  } else if (removed.size() == 1 && added.empty()) {
    text = fmt::format("Característica removida: {}", removed.front());
  } else {
    text = fmt::format("Características: +{} -{}", added.size(), removed.size());
  }
  edit_history::PendingEdit edit;
  // Both byte strings cover the whole eight-byte mask, even when just one bit differs.
  append_le(edit.old_bytes, old_mask);
  append_le(edit.new_bytes, new_mask);
  edit.text = std::move(text);
  edit.change = edit_history::describe_change_strings("Características", traits_text(old_mask),
                                                      traits_text(new_mask));
  // Cannot overflow, since the address was checked against this offset before the store.
  edit.address = record_address + *offset;
  return edit;
}

}  // namespace velquor::profile
