// Chosen catalogue rows pinned to literal positions, offsets, kinds and labels, typed by hand
// from the record layouts, so that a mistyped row in the data fails here. The spread covers every
// section, every list, the first and last row of each list, and the rows where releases differ.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fields/schema.hpp"

namespace velquor::fields {
namespace {

// Compares rows typed by hand with the built-in catalogues returned by fm24_schema(),
// fm26_schema() and fm27_schema(). A row names a release and an entity kind: schema_of turns the
// first into a schema, list_of turns the second into one of its four lists, and a position picks
// the definition to compare. The first test checks rows member by member, the second the keys at
// both ends of each list, and the third whether find_field knows a key in each release. The tests
// share only constant data, so they can run in any order. describe uses the enumerator values as
// array indexes.
enum class Rel { Fm24, Fm26, Fm27 };

// The schema comes back by reference, so nothing is copied. The switch has no default, which lets
// a compiler that checks enum switches report an enumerator without a case. At run time such a
// value would reach the last return and be compared with FM27, so a new release needs its own case
// here.
const ReleaseSchema& schema_of(Rel r) {
  switch (r) {
    case Rel::Fm24:
      return fm24_schema();
    case Rel::Fm26:
      return fm26_schema();
    case Rel::Fm27:
      // Leaves the switch for the return below it, so that every path through the function ends in
      // a return, even for a value that matches no enumerator.
      break;
  }
  return fm27_schema();
}

// Maps an entity kind to the matching list of one schema. The span owns nothing: it points at rows
// that belong to the schema and is valid only as long as they are. A new entity kind needs its own
// case, because a value without one ends up at the stadium list.
std::span<const FieldDef> list_of(const ReleaseSchema& s, EntityKind e) {
  switch (e) {
    case EntityKind::Player:
      return s.player_fields;
    case EntityKind::Staff:
      return s.staff_fields;
    case EntityKind::Club:
      return s.club_fields;
    case EntityKind::Stadium:
      // Same shape as in schema_of: the last kind breaks out, and its list is returned after the
      // switch.
      break;
  }
  return s.stadium_fields;
}

// One expected row. kPins fills it from plain braces, so the order of the members must match the
// columns of the table. Swapping two members of the same type, such as key and relation, would
// still compile and then compare the wrong things. To cover a further member of FieldDef, add a
// member here, a column in kPins and an EXPECT in PinnedRowsMatch.
struct Pin {
  // One key may be pinned for several releases, because both its place and its storage can change.
  // p_uid is row 91 in FM24, 115 in FM26 and 132 in FM27, and it is a U16 in the first two but a
  // U32 in the last.
  Rel release;
  // Used twice: it chooses the list to index, and it is the value expected in the entity member of
  // the definition found there.
  EntityKind list;
  // Absent rows take up a position like the others: in FM24, p_contract_type is Absent at 128 and
  // p_morale follows at 129. Inserting or removing a catalogue row moves every later row of that
  // list, so the pins behind it must be renumbered.
  std::size_t position;  // 1-based
  // Stands for the definition within the whole release and not just within its list, since
  // find_field is given a schema and a key but no list.
  std::string_view key;
  // Decides how offset and relation are to be read. For Own the offset lies in the entity's own
  // data, and for Relation it lies in the sub-record that relation names. Absent means that the
  // release lists the row but has no place for it; such rows are pinned with RawByte, a max of 0,
  // an offset of 0 and an empty relation.
  FieldLocation location;
  // Settles how many bytes the field takes as well as how they are read, so a wrong kind matters
  // even when the offset is right. p_intl_caps is a RawByte at 0x3DC in FM24 but a U16 at 0x3BC in
  // FM27.
  ValueKind kind;
  // Upper bound of a BoundedU16 row and 0 for every other kind. In the table the staff rows s_ca
  // and s_pa have 200 and the staff reputations have 10000, while the player rows p_ca and
  // p_world_rep are plain U16 with 0.
  std::uint16_t max;
  // An offset of 0 does not by itself mean that a field is missing. RoleRating rows count from the
  // start of a small block of ratings, so s_role_manager really sits at 0x0, s_role_scout at 0x4
  // and s_role_tech_dir at 0xE. Only location tells such a row from an Absent one.
  std::uint64_t offset;
  // Empty unless location is Relation. It has to be pinned together with the offset, because a
  // field can move to another sub-record: c_transfer_budget is at 0x7CC of finance in FM24, at 0x4
  // of budget in FM26 and at 0x7C4 of finance in FM27.
  std::string_view relation;
  // Belongs to the single definition and cannot be worked out from the key or the list. p_name is
  // in General but p_name2 in Links, and Mental holds player rows such as determination as well as
  // staff rows such as s_authority.
  FieldSection section;
  // Compared byte for byte, so accented letters must be encoded the same way here and in the
  // catalogue. A label may change under a fixed key, as s_possession does from Mental in FM24 to
  // Posse de Bola in FM26. It need not be unique either: in FM27 c_wage_budget and c_wage_total
  // have the same one.
  std::string_view label;
};

using enum Rel;
using enum FieldLocation;
using enum ValueKind;
using enum FieldSection;
// The enums named in the using declarations above can be written bare in the rows. EntityKind is
// not among them, so the rows reach it through these four constants.
constexpr EntityKind P = EntityKind::Player;
constexpr EntityKind S = EntityKind::Staff;
constexpr EntityKind C = EntityKind::Club;
// Stadium is T because S already means Staff. A stadium row typed with S would be looked up in the
// staff list and fail on its key.
constexpr EntityKind T = EntityKind::Stadium;

// clang-format off
constexpr Pin kPins[] = {
    // Players.
    {Fm24, P,   1, "crossing",          Own,      ScaledByte, 0, 0x217, "",           Technical,   "Cruzamentos"},
    {Fm26, P,   1, "crossing",          Own,      ScaledByte, 0, 0x15F, "",           Technical,   "Cruzamentos"},
    {Fm27, P,   1, "crossing",          Own,      ScaledByte, 0, 0x15F, "",           Technical,   "Cruzamentos"},
    {Fm24, P,   9, "technique",         Own,      ScaledByte, 0, 0x22E, "",           Technical,   "Técnica"},
    {Fm24, P,  10, "first_touch",       Own,      ScaledByte, 0, 0x22D, "",           Technical,   "Primeiro Toque"},
    {Fm27, P,  10, "first_touch",       Own,      ScaledByte, 0, 0x175, "",           Technical,   "Primeiro Toque"},
    {Fm24, P,  14, "penalty_taking",    Own,      ScaledByte, 0, 0x21F, "",           SetPieces,   "Cobrança de Pênalti"},
    {Fm26, P,  12, "free_kicks",        Own,      ScaledByte, 0, 0x182, "",           SetPieces,   "Faltas"},
    {Fm24, P,  28, "determination",     Own,      ScaledByte, 0, 0x24A, "",           Mental,      "Determinação"},
    {Fm27, P,  23, "off_the_ball",      Own,      ScaledByte, 0, 0x165, "",           Mental,      "Movimentação"},
    {Fm26, P,  36, "strength",          Own,      ScaledByte, 0, 0x183, "",           Physical,    "Força"},
    {Fm24, P,  33, "natural_fitness",   Own,      ScaledByte, 0, 0x249, "",           Physical,    "Condição Física Natural"},
    {Fm24, P,  47, "punching",          Own,      ScaledByte, 0, 0x238, "",           Goalkeeping, "Socos"},
    {Fm27, P,  46, "rushing_out",       Own,      ScaledByte, 0, 0x17F, "",           Goalkeeping, "Saídas do Gol"},
    {Fm24, P,  49, "right_foot",        Own,      ScaledByte, 0, 0x230, "",           Feet,        "Pé Direito"},
    {Fm26, P,  54, "p_versatility",     Own,      ScaledByte, 0, 0x190, "",           Hidden,      "Versatilidade"},
    {Fm27, P,  51, "injury_proneness",  Own,      ScaledByte, 0, 0x18F, "",           Hidden,      "Propensão a Lesões"},
    {Fm24, P, 112, "p_sharpness",       Absent,   RawByte,    0, 0,     "",           Condition,   "Ritmo de Jogo"},
    {Fm26, P,  56, "p_fitness",         Absent,   RawByte,    0, 0,     "",           Condition,   "Condicionamento"},
    {Fm27, P,  57, "p_fatigue",         Absent,   RawByte,    0, 0,     "",           Condition,   "Cansaço"},
    {Fm24, P,  55, "p_adaptability",    Own,      RawByte,    0, 0x2F0, "",           Personality, "Adaptabilidade"},
    {Fm27, P,  65, "p_controversy",     Own,      RawByte,    0, 0x2FF, "",           Personality, "Controvérsia"},
    {Fm24, P,  63, "p_name",            Own,      Text,       0, 0x2C0, "",           General,     "Nome"},
    {Fm26, P,  66, "p_name",            Own,      Text,       0, 0x2C8, "",           General,     "Nome"},
    {Fm24, P, 115, "p_name2",           Absent,   RawByte,    0, 0,     "",           Links,       "Nome (secundário)"},
    {Fm26, P,  69, "p_name2",           Own,      Text,       0, 0x3C0, "",           Links,       "Nome (secundário)"},
    {Fm27, P,  70, "p_name2",           Absent,   RawByte,    0, 0,     "",           Links,       "Nome (secundário)"},
    {Fm26, P,  71, "p_name2_last_sub",  Own,      Pointer,    0, 0x3D8, "",           Links,       "Sobrenome 2 (sub)"},
    {Fm27, P,  69, "p_name_common_sub", Own,      Pointer,    0, 0x2E8, "",           Links,       "Nome Popular (sub)"},
    {Fm24, P,  67, "p_weight",          Own,      U16,        0, 0x14C, "",           General,     "Peso"},
    {Fm24, P,  68, "p_height",          Own,      U16,        0, 0x14E, "",           General,     "Altura"},
    {Fm24, P, 110, "p_value",           Own,      U32,        0, 0x1D0, "",           General,     "Valor de Mercado"},
    {Fm26, P,  74, "p_weekly_wage",     Own,      U16,        0, 0x248, "",           General,     "Salário Semanal"},
    {Fm27, P,  75, "p_weekly_wage",     Absent,   RawByte,    0, 0,     "",           General,     "Salário Semanal"},
    {Fm26, P,  75, "p_dob",             Own,      Date,       0, 0x310, "",           General,     "Data de Nascimento"},
    {Fm24, P,  69, "p_dob",             Own,      Date,       0, 0x2BC, "",           General,     "Data de Nascimento"},
    {Fm24, P,  92, "p_intl_caps",       Own,      RawByte,    0, 0x3DC, "",           General,     "Jogos pela Seleção"},
    {Fm27, P,  79, "p_intl_caps",       Own,      U16,        0, 0x3BC, "",           General,     "Jogos pela Seleção"},
    {Fm24, P,  94, "p_intl_goals",      Own,      RawByte,    0, 0x3DE, "",           General,     "Gols pela Seleção"},
    {Fm27, P,  80, "p_intl_goals",      Own,      U16,        0, 0x3BE, "",           General,     "Gols pela Seleção"},
    {Fm27, P,  82, "p_u21_goals",       Own,      RawByte,    0, 0x3C1, "",           General,     "Gols Sub-21"},
    {Fm27, P,  84, "p_transfer_date",   Own,      Date,       0, 0x204, "",           General,     "Data da Transferência"},
    {Fm26, P,  83, "p_listing_date",    Own,      Date,       0, 0x3B4, "",           Contract,    "Data da Listagem"},
    {Fm24, P,  70, "p_club_ptr",        Own,      Pointer,    0, 0x3B0, "",           Links,       "Entidade do Clube"},
    {Fm26, P,  87, "p_club_ptr",        Own,      Pointer,    0, 0x128, "",           Links,       "Entidade do Clube"},
    {Fm27, P,  92, "p_club_ptr",        Absent,   RawByte,    0, 0,     "",           Links,       "Entidade do Clube"},
    {Fm24, P,  96, "p_team_ptr",        Own,      Pointer,    0, 0x130, "",           Links,       "Time"},
    {Fm24, P, 101, "p_contract_ptr",    Own,      Pointer,    0, 0x340, "",           Links,       "Contrato"},
    {Fm24, P, 102, "p_contract_wage",   Relation, U32,        0, 0x18,  "contract",   Contract,    "Salário (semanal)"},
    {Fm26, P,  88, "p_contract_wage",   Relation, U32,        0, 0x20,  "contract",   Contract,    "Salário do Contrato"},
    {Fm27, P,  94, "p_contract_wage",   Relation, U32,        0, 0x20,  "contract",   Contract,    "Salário (semanal)"},
    {Fm26, P,  89, "p_squad_status",    Relation, RawByte,    0, 0x54,  "contract",   Contract,    "Status no Elenco"},
    {Fm26, P,  91, "p_contract_type",   Relation, U16,        0, 0x26,  "contract",   Contract,    "Tipo de Contrato"},
    {Fm24, P, 128, "p_contract_type",   Absent,   RawByte,    0, 0,     "",           Contract,    "Tipo de Contrato"},
    {Fm24, P, 105, "p_squad_number",    Relation, RawByte,    0, 0x55,  "contract",   Contract,    "Número da Camisa"},
    {Fm26, P,  90, "p_squad_number",    Relation, RawByte,    0, 0x5D,  "contract",   Contract,    "Número da Camisa"},
    {Fm26, P, 118, "p_list_flags",      Absent,   RawByte,    0, 0,     "",           Contract,    "Sinalizadores da Listagem"},
    {Fm27, P, 100, "p_list_flags",      Relation, RawByte,    0, 0x57,  "contract",   Contract,    "Sinalizadores da Listagem"},
    {Fm24, P, 109, "p_list_code",       Relation, RawByte,    0, 0x50,  "contract",   Contract,    "Código da Listagem"},
    {Fm26, P, 120, "p_list_code",       Absent,   RawByte,    0, 0,     "",           Contract,    "Código da Listagem"},
    {Fm27, P, 103, "p_asking_price",    Own,      U32,        0, 0x238, "",           Contract,    "Preço Exigido"},
    {Fm24, P,  97, "p_current_club",    Relation, Text,       0, 0xC0,  "club",       General,     "Clube"},
    {Fm26, P, 116, "p_current_club",    Relation, Text,       0, 0xC0,  "club",       General,     "Clube Atual"},
    {Fm27, P, 104, "p_current_club",    Relation, Text,       0, 0xC0,  "club",       General,     "Clube"},
    {Fm27, P, 105, "p_nationality",     Relation, Text,       0, 0x18,  "nation",     General,     "Nacionalidade"},
    {Fm24, P, 100, "p_birthplace",      Relation, Text,       0, 0x18,  "birth_city", General,     "Local de Nascimento"},
    {Fm27, P, 110, "p_skin_tone",       Own,      RawByte,    0, 0x318, "",           General,     "Tom de Pele"},
    {Fm24, P,  71, "p_ca",              Own,      U16,        0, 0x200, "",           Ability,     "Capacidade Atual (CA)"},
    {Fm26, P,  94, "p_ca",              Own,      U16,        0, 0x264, "",           Ability,     "Capacidade Atual (CA)"},
    {Fm27, P, 112, "p_pa",              Own,      U16,        0, 0x266, "",           Ability,     "Capacidade Potencial (CP)"},
    {Fm24, P, 129, "p_morale",          Own,      RawByte,    0, 0x25F, "",           Condition,   "Moral"},
    {Fm26, P,  96, "p_morale",          Own,      RawByte,    0, 0x26C, "",           Condition,   "Moral"},
    {Fm27, P, 113, "p_morale",          Own,      RawByte,    0, 0x26C, "",           Condition,   "Moral"},
    {Fm24, P,  75, "p_world_rep",       Own,      U16,        0, 0x1FE, "",           Reputation,  "Reputação Mundial"},
    {Fm27, P, 114, "p_home_rep",        Own,      U16,        0, 0x25E, "",           Reputation,  "Reputação Local"},
    {Fm24, P,  76, "pos_gk",            Own,      RawByte,    0, 0x208, "",           Positions,   "GL"},
    {Fm27, P, 117, "pos_gk",            Own,      RawByte,    0, 0x150, "",           Positions,   "GL"},
    {Fm26, P, 114, "pos_wbr",           Own,      RawByte,    0, 0x15E, "",           Positions,   "ALD"},
    {Fm27, P, 127, "pos_amc",           Own,      RawByte,    0, 0x15A, "",           Positions,   "MEI"},
    {Fm24, P,  91, "p_uid",             Own,      U16,        0, 0x284, "",           General,     "UID"},
    {Fm26, P, 115, "p_uid",             Own,      U16,        0, 0x294, "",           General,     "UID"},
    {Fm27, P, 132, "p_uid",             Own,      U32,        0, 0x294, "",           General,     "UID"},
    {Fm24, P, 130, "p_traits",          Own,      U16,        0, 0x368, "",           Traits,      "Características (PPMs)"},
    {Fm26, P, 117, "p_traits",          Own,      U16,        0, 0x348, "",           Traits,      "Características (PPMs)"},
    {Fm27, P, 133, "p_traits",          Own,      U16,        0, 0x348, "",           Traits,      "Características (PPMs)"},

    // Staff.
    {Fm24, S,   1, "s_goalkeeping",     Own,      ScaledByte, 0, 0x33,  "",           Coaching,      "Goleiros"},
    {Fm27, S,   1, "s_goalkeeping",     Own,      ScaledByte, 0, 0x2B,  "",           Coaching,      "Goleiros"},
    {Fm24, S,   5, "s_possession",      Own,      ScaledByte, 0, 0x3D,  "",           Coaching,      "Mental"},
    {Fm26, S,   5, "s_possession",      Own,      ScaledByte, 0, 0x35,  "",           Coaching,      "Posse de Bola"},
    {Fm24, S,   9, "s_youngsters",      Own,      RawByte,    0, 0x24,  "",           Coaching,      "Jovens"},
    {Fm24, S,  10, "s_authority",       Own,      RawByte,    0, 0x1C,  "",           Mental,        "Nível de Disciplina"},
    {Fm27, S,  10, "s_authority",       Own,      RawByte,    0, 0x14,  "",           Mental,        "Autoridade"},
    {Fm26, S,  13, "s_people_mgmt",     Own,      ScaledByte, 0, 0x2E,  "",           Mental,        "Gestão de Pessoas"},
    {Fm24, S,  65, "s_judge_staff",     Own,      ScaledByte, 0, 0x4A,  "",           Knowledge,     "Avaliar Funcionários"},
    {Fm26, S,  16, "s_judge_staff",     Own,      ScaledByte, 0, 0x42,  "",           Knowledge,     "Avaliar Funcionários"},
    {Fm24, S,  66, "s_data_analysis",   Own,      ScaledByte, 0, 0x44,  "",           Knowledge,     "Análise de Dados"},
    {Fm24, S,  67, "s_sports_science",  Own,      ScaledByte, 0, 0x47,  "",           Medical,       "Ciência do Esporte"},
    {Fm27, S,  21, "s_sports_science",  Own,      ScaledByte, 0, 0x3F,  "",           Medical,       "Ciência do Esporte"},
    {Fm26, S,  30, "s_hardness",        Own,      RawByte,    0, 0x26,  "",           TacticalStyle, "Intensidade do Treino"},
    {Fm24, S,  68, "s_versatility",     Absent,   RawByte,    0, 0,     "",           TacticalStyle, "Versatilidade"},
    {Fm26, S,  32, "s_versatility",     Own,      ScaledByte, 0, 0x3B,  "",           TacticalStyle, "Versatilidade"},
    {Fm24, S,  30, "s_mind_games",      Own,      RawByte,    0, 0x27,  "",           Behaviour,     "Jogos Mentais"},
    {Fm24, S,  71, "s_resources",       Absent,   RawByte,    0, 0,     "",           Behaviour,     "Recursos"},
    {Fm27, S,  38, "s_resources",       Own,      RawByte,    0, 0x1B,  "",           Behaviour,     "Recursos"},
    {Fm24, S,  39, "s_controversy",     Own,      RawByte,    0, 0x177, "",           Personality,   "Controvérsia"},
    {Fm27, S,  46, "s_controversy",     Own,      RawByte,    0, 0x177, "",           Personality,   "Controvérsia"},
    {Fm24, S,  72, "s_weekly_wage",     Absent,   RawByte,    0, 0,     "",           Contract,      "Salário Semanal"},
    {Fm26, S,  47, "s_weekly_wage",     Absent,   RawByte,    0, 0,     "",           Contract,      "Salário Semanal"},
    {Fm27, S,  47, "s_weekly_wage",     Relation, U32,        0, 0x20,  "contract",   Contract,      "Salário (semanal)"},
    {Fm27, S,  48, "s_contract_expiry", Relation, Date,       0, 0x48,  "contract",   Contract,      "Fim do Contrato"},
    {Fm27, S,  49, "s_job",             Relation, RawByte,    0, 0x26,  "contract",   Contract,      "Função"},
    {Fm24, S,  74, "s_nationality",     Absent,   RawByte,    0, 0,     "",           General,       "Nacionalidade"},
    {Fm27, S,  50, "s_nationality",     Relation, Text,       0, 0x18,  "nation",     General,       "Nacionalidade"},
    {Fm27, S,  51, "s_birthplace",      Relation, Text,       0, 0x18,  "birth_city", General,       "Local de Nascimento"},
    {Fm24, S,  75, "s_club",            Relation, Text,       0, 0xC0,  "club",       General,       "Clube"},
    {Fm26, S,  50, "s_club",            Relation, Text,       0, 0xC0,  "club",       General,       "Clube"},
    {Fm24, S,  40, "s_name",            Own,      Text,       0, 0x140, "",           General,       "Nome"},
    {Fm27, S,  56, "s_name_common_sub", Own,      Pointer,    0, 0x160, "",           Links,         "Nome Popular (sub)"},
    {Fm24, S,  43, "s_ca",              Own,      BoundedU16, 200, 0xD6, "",          Ability,       "Capacidade Atual (CA)"},
    {Fm26, S,  54, "s_ca",              Own,      BoundedU16, 200, 0xDA, "",          Ability,       "Capacidade Atual (CA)"},
    {Fm27, S,  58, "s_pa",              Own,      BoundedU16, 200, 0xDC, "",          Ability,       "Capacidade Potencial (CP)"},
    {Fm24, S,  45, "s_id",              Own,      U16,        0, 0x104, "",           General,       "ID do Funcionário"},
    {Fm27, S,  59, "s_id",              Own,      U16,        0, 0x10C, "",           General,       "ID do Funcionário"},
    {Fm24, S,  46, "s_dob",             Own,      Date,       0, 0x13C, "",           General,       "Data de Nascimento"},
    {Fm26, S,  57, "s_dob",             Own,      Date,       0, 0x188, "",           General,       "Data de Nascimento"},
    {Fm24, S,  47, "s_role_ptr",        Own,      Pointer,    0, 0x1F8, "",           General,       "Avaliação por Função"},
    {Fm27, S,  61, "s_role_ptr",        Own,      Pointer,    0, 0x1D0, "",           General,       "Avaliação por Função"},
    {Fm27, S,  62, "s_licence",         Own,      RawByte,    0, 0x23C, "",           Links,         "Licença de Treinador"},
    {Fm27, S,  64, "s_formation_out",   Own,      RawByte,    0, 0xE3,  "",           Links,         "Formação (sem a bola)"},
    {Fm24, S,  48, "s_role_manager",    Own,      RoleRating, 0, 0x0,   "",           StaffRoles,    "Técnico"},
    {Fm27, S,  65, "s_role_manager",    Own,      RoleRating, 0, 0x0,   "",           StaffRoles,    "Técnico"},
    {Fm26, S,  65, "s_role_scout",      Own,      RoleRating, 0, 0x4,   "",           StaffRoles,    "Olheiro"},
    {Fm24, S,  61, "s_role_tech_dir",   Own,      RoleRating, 0, 0xE,   "",           StaffRoles,    "Diretor Técnico"},
    {Fm27, S,  78, "s_role_tech_dir",   Own,      RoleRating, 0, 0xE,   "",           StaffRoles,    "Diretor Técnico"},
    {Fm24, S,  62, "s_home_rep",        Own,      BoundedU16, 10000, 0xD0, "",        Reputation,    "Reputação Local"},
    {Fm24, S,  64, "s_world_rep",       Own,      BoundedU16, 10000, 0xD4, "",        Reputation,    "Reputação Mundial"},
    {Fm26, S,  75, "s_world_rep",       Own,      BoundedU16, 10000, 0xD8, "",        Reputation,    "Reputação Mundial"},
    {Fm27, S,  81, "s_world_rep",       Own,      BoundedU16, 10000, 0xD8, "",        Reputation,    "Reputação Mundial"},

    // Clubs.
    {Fm27, C,   1, "c_reserve_teams_begin", Own,  Pointer,    0, 0x30,  "",            Links,      "Times reservas (início)"},
    {Fm24, C,   1, "c_uid",             Own,      U16,        0, 0xC,   "",            General,    "UID"},
    {Fm27, C,   3, "c_uid",             Own,      U16,        0, 0xC,   "",            General,    "UID"},
    {Fm26, C,   2, "c_name",            Own,      Text,       0, 0xC8,  "",            General,    "Nome"},
    {Fm24, C,  42, "c_gender",          Absent,   RawByte,    0, 0,     "",            General,    "Gênero"},
    {Fm26, C,   4, "c_gender",          Own,      U16,        0, 0x161, "",            General,    "Gênero"},
    {Fm27, C,   6, "c_gender",          Own,      U16,        0, 0xB9,  "",            General,    "Gênero"},
    {Fm24, C,   5, "c_index",           Own,      U16,        0, 0x8,   "",            General,    "Índice na Lista"},
    {Fm24, C,  43, "c_nickname",        Absent,   RawByte,    0, 0,     "",            General,    "Apelido"},
    {Fm27, C,   9, "c_nickname",        Relation, Text,       0, 0x90,  "stadium",     General,    "Apelido"},
    {Fm24, C,   8, "c_abbrev3",         Relation, Text,       0, 0x10,  "info",        General,    "Abreviação 3"},
    {Fm26, C,  11, "c_team_uid",        Own,      U32,        0, 0x17C, "",            General,    "UID do Time"},
    {Fm26, C,  13, "c_reputation",      Absent,   RawByte,    0, 0,     "",            General,    "Reputação"},
    {Fm27, C,  15, "c_reputation",      Relation, U16,        0, 0xA8,  "senior_team", General,    "Reputação"},
    {Fm27, C,  16, "c_nation",          Relation, Text,       0, 0x18,  "nation",      General,    "Nação"},
    {Fm24, C,   9, "c_year_founded",    Relation, U16,        0, 0xD8,  "info",        General,    "Ano de Fundação"},
    {Fm26, C,  15, "c_year_founded",    Relation, U16,        0, 0xD0,  "info",        General,    "Ano de Fundação"},
    {Fm24, C,  10, "c_owner_status",    Relation, U16,        0, 0xDE,  "info",        General,    "Situação do Dono"},
    {Fm27, C,  18, "c_owner_status",    Absent,   RawByte,    0, 0,     "",            General,    "Situação do Dono"},
    {Fm24, C,  13, "c_training",        Relation, RawByte,    0, 0x120, "info",        Facilities, "Treinamento"},
    {Fm26, C,  19, "c_training",        Relation, RawByte,    0, 0x123, "info",        Facilities, "Treinamento"},
    {Fm27, C,  23, "c_youth_improve",   Absent,   RawByte,    0, 0,     "",            Facilities, "Evolução da Base"},
    {Fm27, C,  26, "c_youth_coach_fin", Relation, RawByte,    0, 0x8A6, "finance",     Links,      "Formação na Base (cópia das finanças)"},
    {Fm27, C,  28, "c_corporate",       Relation, RawByte,    0, 0x8A9, "finance",     Facilities, "Corporativas"},
    {Fm26, C,  24, "c_youth_academy",   Relation, RawByte,    0, 0x119, "info",        Facilities, "Academia de Base"},
    {Fm24, C,  19, "c_sup_hardcore",    Relation, RawByte,    0, 0x106, "info",        General,    "Fanáticos %"},
    {Fm26, C,  36, "c_sup_expectations", Relation, RawByte,   0, 0x111, "info",        General,    "Expectativas"},
    {Fm27, C,  41, "c_sup_expectations", Relation, RawByte,   0, 0x119, "info",        General,    "Expectativas"},
    {Fm24, C,  31, "c_balance",         Relation, U16,        0, 0x14,  "finance",     Finance,    "Saldo"},
    {Fm27, C,  42, "c_balance",         Relation, U16,        0, 0xC,   "finance",     Finance,    "Saldo"},
    {Fm24, C,  32, "c_avg_ticket",      Relation, TicketPrice, 0, 0x18, "finance",     Finance,    "Preço Médio do Ingresso"},
    {Fm27, C,  43, "c_avg_ticket",      Relation, TicketPrice, 0, 0x864, "finance",    Finance,    "Preço Médio do Ingresso"},
    {Fm27, C,  44, "c_avg_season_ticket", Absent, RawByte,    0, 0,     "",            Finance,    "Preço Médio do Sócio"},
    {Fm24, C,  34, "c_transfer_budget", Relation, U16,        0, 0x7CC, "finance",     Finance,    "Orçamento de Transferências"},
    {Fm26, C,  40, "c_transfer_budget", Relation, U16,        0, 0x4,   "budget",      Finance,    "Orçamento de Transferências"},
    {Fm27, C,  45, "c_transfer_budget", Relation, U16,        0, 0x7C4, "finance",     Finance,    "Orçamento de Transferências"},
    {Fm24, C,  35, "c_transfer_remaining", Relation, U16,     0, 0x8,   "budget",      Finance,    "Transferências Restantes"},
    {Fm27, C,  46, "c_transfer_remaining", Absent, RawByte,   0, 0,     "",            Finance,    "Transferências Restantes"},
    {Fm24, C,  36, "c_wage_budget",     Relation, U16,        0, 0x810, "finance",     Finance,    "Orçamento Salarial"},
    {Fm26, C,  42, "c_wage_budget",     Relation, U16,        0, 0xC,   "budget",      Finance,    "Orçamento Salarial"},
    {Fm27, C,  47, "c_wage_budget",     Absent,   RawByte,    0, 0,     "",            Finance,    "Orçamento Salarial"},
    {Fm24, C,  37, "c_wage_spend",      Relation, U16,        0, 0x81C, "finance",     Finance,    "Gasto Salarial"},
    {Fm27, C,  48, "c_wage_spend",      Relation, U16,        0, 0x814, "finance",     Finance,    "Folha Salarial Atual"},
    {Fm27, C,  49, "c_wage_total",      Relation, U16,        0, 0x808, "finance",     Finance,    "Orçamento Salarial"},
    {Fm27, C,  50, "c_youth_grant",     Relation, U16,        0, 0x7DC, "finance",     Finance,    "Receita de Subsídio da Base"},
    {Fm24, C,  38, "c_next_transfer_min", Relation, U16,      0, 0x7D4, "finance",     Finance,    "Próximo Orçamento Mín."},
    {Fm24, C,  39, "c_avg_attendance",  Relation, U16,        0, 0x68,  "stadium",     General,    "Público Médio"},
    {Fm27, C,  53, "c_max_attendance",  Relation, U16,        0, 0x70,  "stadium",     General,    "Público Máximo"},
    {Fm24, C,  51, "c_stand_type_4",    Absent,   RawByte,    0, 0,     "",            General,    "Tipo de Arquibancada 4"},
    {Fm26, C,  49, "c_stand_type_4",    Relation, RawByte,    0, 0x77,  "stadium",     General,    "Tipo de Arquibancada 4"},
    {Fm27, C,  57, "c_stand_type_4",    Relation, RawByte,    0, 0x77,  "stadium",     General,    "Tipo de Arquibancada 4"},

    // Stadiums.
    {Fm24, T,   1, "st_uid",            Own,      U32,        0, 0xC,   "",            General,    "UID"},
    {Fm24, T,   2, "st_name",           Own,      Text,       0, 0x38,  "",            General,    "Nome"},
    {Fm26, T,   2, "st_name",           Own,      Text,       0, 0x40,  "",            General,    "Nome"},
    {Fm24, T,   4, "st_capacity",       Own,      U32,        0, 0x6C,  "",            General,    "Capacidade"},
    {Fm27, T,   4, "st_capacity",       Own,      U32,        0, 0x7C,  "",            General,    "Capacidade"},
    {Fm24, T,   9, "st_club_ptr",       Own,      Pointer,    0, 0x80,  "",            Links,      "Dono do Clube"},
    {Fm26, T,  12, "st_club_ptr",       Own,      Pointer,    0, 0x90,  "",            Links,      "Dono do Clube"},
    {Fm24, T,  11, "st_pitch_width",    Own,      U16,        0, 0x8A,  "",            General,    "Largura do Campo"},
    {Fm27, T,  11, "st_pitch_width",    Own,      U16,        0, 0x9A,  "",            General,    "Largura do Campo"},
    {Fm24, T,  12, "st_standing",       Absent,   RawByte,    0, 0,     "",            General,    "Em Pé"},
    {Fm26, T,   9, "st_standing",       Absent,   RawByte,    0, 0,     "",            General,    "Em Pé"},
    {Fm24, T,  13, "st_environment",    Absent,   RawByte,    0, 0,     "",            General,    "Ambiente"},
    {Fm27, T,  14, "st_condition",      Absent,   RawByte,    0, 0,     "",            General,    "Energia"},
};
// clang-format on

std::string describe(const Pin& pin) {
  // Indexed by the numeric value of Rel, which counts from 0 in the order of declaration. The
  // names must keep that order, and a new enumerator needs a name here, or the lookup below would
  // read past the end of the array.
  static constexpr std::string_view kNames[] = {"FM24", "FM26", "FM27"};
  // The FM26 row for p_weekly_wage at position 74 becomes "FM26 p_weekly_wage @74". The views are
  // turned into std::string first because the pieces are joined with the + of std::string.
  return std::string(kNames[static_cast<int>(pin.release)]) + " " + std::string(pin.key) + " @" +
         std::to_string(pin.position);
}

// Walks the whole table. The two ASSERTs guard the indexing and end the test at once, leaving
// later pins unchecked. The EXPECTs only record a failure and go on, so one run shows every member
// that differs in a row as well as the rows after it.
TEST(CatalogueEntries, PinnedRowsMatch) {
  for (const Pin& pin : kPins) {
    // The trace lasts until the end of this turn of the loop and is added to each failure inside
    // it. Without it a message such as a wrong offset would not say which of the many pins it
    // belongs to.
    SCOPED_TRACE(describe(pin));
    const ReleaseSchema& schema = schema_of(pin.release);
    const auto list = list_of(schema, pin.list);
    // The position is unsigned, so a 0 would turn into a huge index when 1 is subtracted below.
    ASSERT_GE(pin.position, 1u);
    // A position equal to the size is allowed, as it means the last row. The FM24 player pin for
    // p_traits at 130 needs a list of at least 130 rows; if one row were dropped, 130 would be
    // greater than 129 and the test would stop here.
    ASSERT_LE(pin.position, list.size());
    // This must stay a reference. The last check of the loop compares the address of def with the
    // pointer from find_field, and the address of a copy would never match.
    const FieldDef& def = list[pin.position - 1];
    // The key is the first thing to look at when a row fails. If it differs, the list has probably
    // shifted, and the mismatches that follow come from comparing two different fields. If a row
    // were inserted before position 9 of the FM24 players, the pin for technique would meet the
    // row that used to be at 8.
    EXPECT_EQ(def.key, pin.key);
    // An Absent pin expects the row to exist and be marked as such. Taking the row out of the
    // catalogue is a different change, which moves the positions behind it.
    EXPECT_EQ(def.location, pin.location);
    EXPECT_EQ(def.kind, pin.kind);
    EXPECT_EQ(def.max, pin.max);
    // Offsets are compared exactly and per release, since a field may keep its key and kind and
    // still move. st_capacity is a U32 at 0x6C in FM24 and at 0x7C in FM27.
    EXPECT_EQ(def.offset, pin.offset);
    EXPECT_EQ(def.relation, pin.relation);
    EXPECT_EQ(def.section, pin.section);
    EXPECT_EQ(def.label, pin.label);
    // The definition stores its own entity kind in addition to being in a list of that kind. The
    // two are set separately, so this check catches a row that sits in one list but claims
    // another.
    EXPECT_EQ(def.entity, pin.list);
    // Looks the key up in the whole release and compares addresses, not contents. The lookup must
    // lead to this very row, so an equal key elsewhere that was found instead would fail even if
    // its row looked the same. It also shows that Absent rows can be found by key, since the table
    // pins several of them.
    EXPECT_EQ(find_field(schema, pin.key), &def);
  }
}

// The first and last row of every list, so that a dropped or doubled row shows as a shift.
TEST(CatalogueEntries, ListEnds) {
  // Needs no position, because the rows are taken from the front and the back of the list whatever
  // its length is.
  struct End {
    Rel release;
    EntityKind list;
    std::string_view first;
    std::string_view last;
  };
  // Twelve rows, one for each pairing of the three releases with the four lists. The ends are not
  // the same everywhere: FM27 clubs start with c_reserve_teams_begin, which puts c_uid at position
  // 3, and FM26 players end with p_list_code at 120, three rows after p_traits. A row added at
  // either end of a list must be entered here too.
  const End ends[] = {
      {Fm24, P, "crossing", "p_traits"},
      {Fm26, P, "crossing", "p_list_code"},
      {Fm27, P, "crossing", "p_traits"},
      {Fm24, S, "s_goalkeeping", "s_club"},
      {Fm26, S, "s_goalkeeping", "s_world_rep"},
      {Fm27, S, "s_goalkeeping", "s_world_rep"},
      {Fm24, C, "c_uid", "c_stand_type_4"},
      {Fm26, C, "c_uid", "c_stand_type_4"},
      {Fm27, C, "c_reserve_teams_begin", "c_stand_type_4"},
      {Fm24, T, "st_uid", "st_condition"},
      {Fm26, T, "st_uid", "st_condition"},
      {Fm27, T, "st_uid", "st_condition"},
  };
  for (const End& end : ends) {
    // Goes through the same two helpers as the pins, so both tests look at the same rows.
    const auto list = list_of(schema_of(end.release), end.list);
    // front() and back() are undefined on an empty span, so an empty list has to stop the test
    // before they are called.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().key, end.first);
    // Compares keys only. The other members of an end row are checked where kPins has a pin for
    // it, as it does for p_traits at 130 in FM24.
    EXPECT_EQ(list.back().key, end.last);
  }
}

// Keys that one release lists and another does not.
TEST(CatalogueEntries, KeysOfOneReleaseOnly) {
  // Expected result of looking up one key in each of the three releases.
  struct Presence {
    std::string_view key;
    // True means that find_field returns a row, and an Absent row counts as one. False means that
    // the release has no row for the key at all. c_wage_budget is Absent in FM27 and would still
    // be true there, while c_wage_spend has no FM26 row and is false.
    bool fm24, fm26, fm27;
  };
  // Each key here is missing from at least one release and present in at least one, so each row
  // tests both answers of find_field. When a key is added to a release that lacked it, its flag
  // has to change along with the list sizes expected in the integrity tests.
  const Presence cases[] = {
      {"p_weight", true, false, false},
      {"p_ethnicity", false, false, true},
      {"p_hair_colour", false, false, true},
      {"p_name_common_sub", true, false, true},
      {"p_asking_price", true, false, true},
      {"p_nationality", true, false, true},
      {"p_team_ptr", true, false, true},
      {"s_job", false, false, true},
      {"s_birthplace", false, false, true},
      {"s_licence", false, false, true},
      {"s_formation_in", false, false, true},
      {"c_next_transfer_min", true, false, false},
      {"c_corporate", false, false, true},
      {"c_wage_spend", true, false, true},
      {"c_reserve_teams_end", false, false, true},
  };
  for (const Presence& c : cases) {
    // The checks below print only true or false, so the trace is what names the key.
    SCOPED_TRACE(std::string(c.key));
    // The pointer is reduced to a yes or no and compared with the flag, so the check works both
    // ways: a listed key that cannot be found fails, and so does a key found in a release that
    // should not have it.
    EXPECT_EQ(find_field(fm24_schema(), c.key) != nullptr, c.fm24);
    EXPECT_EQ(find_field(fm26_schema(), c.key) != nullptr, c.fm26);
    EXPECT_EQ(find_field(fm27_schema(), c.key) != nullptr, c.fm27);
  }
}

}  // namespace
}  // namespace velquor::fields
