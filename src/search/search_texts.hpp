/*
 * Names the Portuguese wording of the search interface as compile-time views of literals, which
 * stay valid for the whole run. Accented letters and signs such as ≥ take several bytes in UTF-8,
 * so the size of a view is not its count of characters.
 */
#pragma once
// The fixed texts of the search pages and the advanced search window, in one place for the
// drawing layer. Texts that depend on the state come from the pages' functions instead (header
// labels, cell texts, messages, button labels).

#include <string_view>

namespace velquor::search::texts {

inline constexpr std::string_view kWaitingForGame = "Aguardando o fm.exe…";
// The {} is a format placeholder: a rewording must keep it, and drawn unformatted it would show as
// braces.
inline constexpr std::string_view kResultsTab = "Resultados ({})";
inline constexpr std::string_view kNameUidLabel = "Nome/UID:";
// parse_search_query reads a UID only when the whole trimmed text is one number, so "123 Silva" is
// searched as words.
inline constexpr std::string_view kNameUidHint = "Nome ou UID exato";
inline constexpr std::string_view kClearAll = "Limpar tudo";

// Player page.
inline constexpr std::string_view kPlayerQueryHover =
    "Busca ao vivo: todas as palavras do nome devem corresponder (sem diferenciar maiúsculas), "
    "ou digite um UID exato. Os filtros se combinam (E); os limites são inclusivos.";
inline constexpr std::string_view kCaMinLabel = "CA ≥";
inline constexpr std::string_view kPaMinLabel = "PA ≥";
inline constexpr std::string_view kAgeMinLabel = "Idade ≥";
// Names no quantity, so one text can follow any of the minimum labels above.
inline constexpr std::string_view kAtMostLabel = "≤";
inline constexpr std::string_view kMyClubs = "Meus clubes";

// Advanced window.
inline constexpr std::string_view kAdvancedTitle = "Busca Avançada";
inline constexpr std::string_view kClubUidLabel = "ID do clube:";
inline constexpr std::string_view kClubUidHint = "UID exato do clube atual";
inline constexpr std::string_view kClubUidHover =
    "Corresponde só ao UID do clube atual, sem clubes relacionados nem empréstimos para fora.";
inline constexpr std::string_view kRanges = "Intervalos inclusivos";
inline constexpr std::string_view kMinHint = "min";
inline constexpr std::string_view kMaxHint = "max";
inline constexpr std::string_view kPositions = "Posições";
// The range and the default minimum are written into the text, so a change to either has to be
// repeated here. A minimum of 2 is the lowest that leaves out 1, "Nenhuma".
inline constexpr std::string_view kPositionsHover =
    "Qualquer posição selecionada (OU). Familiaridade mínima: 1–20.\n"
    "1 = Nenhuma · 20 = Natural. Mínimo padrão: 2.";
inline constexpr std::string_view kMinFamiliarity = "≥ mín.";
// Differs from kClearAll only in its capital T; rewording one leaves the other as it was.
inline constexpr std::string_view kAdvancedClearAll = "Limpar Tudo";
inline constexpr std::string_view kCancel = "Cancelar";
inline constexpr std::string_view kOk = "OK";

// Club page.
inline constexpr std::string_view kClubQueryHover =
    "Os nomes devem conter todas as palavras, sem diferenciar maiúsculas, em qualquer ordem. Só "
    "números buscam um UID exato. Todos os filtros se combinam (E).";
inline constexpr std::string_view kWomenOnly = "Feminino";
// Spells out that clearing the box lifts the restriction rather than selecting men's clubs.
inline constexpr std::string_view kWomenOnlyHover =
    "Só clubes femininos; desmarcado inclui todos os clubes.";

// Staff page.
inline constexpr std::string_view kStaffQueryHover =
    "Busca ao vivo: números buscam um UID exato. Caso contrário, todas as palavras devem estar "
    "no nome (sem diferenciar maiúsculas, em qualquer ordem). Os filtros se combinam (E); os "
    "limites são inclusivos.";
inline constexpr std::string_view kRoleLabel = "Função:";

}  // namespace velquor::search::texts
