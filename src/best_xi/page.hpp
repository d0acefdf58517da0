#pragma once
// What the "Melhor Onze" page decides, without drawing: its state, when it is unavailable and
// why, when the eleven is solved again, the club picker's list and every text of the controls and
// the summary. The drawing layer shows this and writes the controls' values into the state.
//
// One frame runs in three steps: `begin_best_xi_frame` (before the controls: the lists, the
// build and the lists' identity), the controls (drawn by the caller, writing the state), then
// `finish_best_xi_frame` (the managed clubs, the recompute and the summary).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "best_xi/solver.hpp"
#include "game_identity/builds.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::best_xi {

using search_lists::ClubRow;
using search_lists::SharedSearchLists;

inline constexpr std::string_view kPageHeading = "Melhor Onze";
inline constexpr std::string_view kNoListsText = "Carregue um save para montar uma escalação.";
inline constexpr std::string_view kUnavailableText =
    "O Melhor Onze não está disponível: o vínculo atual com o clube não é suportado nesta versão.";
inline constexpr std::string_view kNoManagedClubsText =
    "Clubes dirigidos indisponíveis. Escolha um clube pelo nome ou UID.";
inline constexpr std::string_view kCachedSquadLabel = "Elenco em cache";
inline constexpr std::string_view kCachedSquadHover =
    "Vínculo atual com o clube, incluindo a base. Empréstimos para fora excluídos. Use Recarregar "
    "Save para atualizar. Condição física, lesões, suspensões e elegibilidade de inscrição não são "
    "verificadas.";
inline constexpr std::string_view kSummaryHover =
    "Cada jogador é usado uma vez: primeiro se maximizam as posições preenchidas, depois a "
    "pontuação total. A força usa pesos heurísticos dos atributos × familiaridade / 20, não as "
    "notas do motor de jogo do FM; o pé e as funções não são considerados. O crescimento usa a "
    "margem CP − CA, não uma taxa de desenvolvimento.";

// The first control row.
inline constexpr std::string_view kClubLabel = "Clube:";
inline constexpr std::string_view kClubComboId = "best_xi_club";
inline constexpr float kClubComboWidth = 185.0f;
inline constexpr std::string_view kManagedClubsEntry = "Clubes dirigidos";
inline constexpr std::string_view kFormationLabel = "Tática:";
inline constexpr std::string_view kFormationComboId = "best_xi_formation";
inline constexpr std::string_view kGrowthToggle = "Margem de evolução";
inline constexpr std::string_view kGrowthHover =
    "Desligado: melhores atributos da posição. Ligado: CP restante − CA, depois o encaixe na "
    "posição. A margem estima a capacidade de crescer, não a velocidade; não se sabe se o jogador "
    "é de evolução tardia.";
// The second control row.
inline constexpr std::string_view kMinFamiliarityLabel = "Familiaridade mínima:";
inline constexpr std::uint8_t kMinFamiliarityLowest = 1;
inline constexpr std::uint8_t kMinFamiliarityHighest = 20;
inline constexpr float kMinFamiliaritySpeed = 0.25f;
inline constexpr std::string_view kMinFamiliarityHover = "15 = experiente; 20 = natural";
inline constexpr std::string_view kAlternativesToggle = "Alternativas fora do onze";
// The club picker.
inline constexpr std::string_view kClubFilterHint = "Nome ou UID do clube";
inline constexpr std::size_t kClubListLimit = 150;
inline constexpr float kClubListMaxHeight = 240.0f;
inline constexpr std::string_view kClubListMoreHint =
    "Digite um nome ou UID de clube para filtrar a lista.";
// The board's scroll area keeps its scroll position under this id.
inline constexpr std::string_view kBoardScrollId = "best_xi_board";

// Everything the cached eleven was solved from; a different key means a new solve.
struct BestXiInputs {
  const fields::ReleaseSchema* schema = nullptr;
  std::optional<std::uint32_t> club;
  std::uint64_t formation_index = 0;
  bool prefer_growth = false;
  std::uint8_t min_familiarity = 0;
  friend bool operator==(const BestXiInputs&, const BestXiInputs&) = default;
};

struct BestXiPage {
  std::string club_filter;
  std::optional<BestXiResult> cached_result;
  std::optional<std::uint32_t> selected_club;  // absent: the managed clubs
  std::uint64_t formation_index = 0;
  SharedSearchLists cache_snapshot;  // the lists cached_result indexes, compared by identity
  bool prefer_growth = false;
  bool alternatives_outside_xi = true;
  std::uint8_t min_familiarity = 15;
  std::optional<BestXiInputs> cached_inputs;  // what cached_result was solved from
};

void reset_best_xi_page(BestXiPage& page);

// False for a build whose lists carry no current club: FM27 on Game Pass (by the build's or its
// recorded build's store), or a schema without the players' "club" relation.
bool best_xi_available(const game_identity::GameBuild& build);

// Before the controls. Returns the text to show below the heading in place of the page (the page
// is then reset and the frame ends), or none. Notices new lists by identity: drops the cached
// eleven and clears a chosen club that the new lists no longer hold.
std::optional<std::string_view> begin_best_xi_frame(BestXiPage& page,
                                                    const game_identity::GameBuild& build,
                                                    const SharedSearchLists& lists);

struct BestXiFrame {
  // Without a chosen club and without managed clubs: kNoManagedClubsText is shown and nothing
  // below the controls is drawn.
  bool managed_clubs_missing = false;
  std::string managed_label;  // shown as a plain label when no club is chosen
  bool recomputed = false;    // the eleven was solved in this frame
  std::size_t filled = 0;
  std::string summary;  // the strong summary line, with kSummaryHover
};

// After the controls: solves the eleven when it has none or an input changed; the result is
// page.cached_result. A change of alternatives_outside_xi alone does not solve again.
BestXiFrame finish_best_xi_frame(BestXiPage& page, const game_identity::GameBuild& build,
                                 const SharedSearchLists& lists);

// "Força atual" or "Margem de crescimento".
std::string_view mode_name(bool prefer_growth);
std::string summary_text(bool prefer_growth, std::size_t filled, std::size_t considered);

// The closed text of the club combo box: the chosen club's name, or "Clubes dirigidos".
std::string club_combo_text(const BestXiPage& page, const search_lists::SearchLists& lists);
// The closed text of the formation combo box.
std::string_view formation_combo_text(const BestXiPage& page);

// The club picker: the filter trimmed and lowercased; a row matches an empty query, a name whose
// lowercase form contains it, or a c_uid whose decimal text is exactly it.
std::string club_picker_query(std::string_view filter);
bool club_picker_matches(const ClubRow& row, std::string_view query);
// Name by raw bytes, then c_uid.
bool club_picker_order(const ClubRow& a, const ClubRow& b);

struct ClubListEntry {
  std::string text;  // "{name} ({uid})"
  std::uint32_t uid = 0;
  friend bool operator==(const ClubListEntry&, const ClubListEntry&) = default;
};
struct ClubList {
  std::vector<ClubListEntry> entries;  // the first kClubListLimit matches in order
  bool more = false;  // more matched: kClubListMoreHint follows the list
};
ClubList best_xi_club_list(const search_lists::SearchLists& lists, std::string_view filter);

}  // namespace velquor::best_xi
