// The FM24 field lists in list order, one definition a line; the trailing number is the
// position in the list.
#include "fields/catalogue.hpp"
#include "fields/catalogue_rows.hpp"

namespace velquor::fields {

namespace {

using namespace catalogue_rows;
using enum ValueKind;
using enum FieldSection;

// clang-format off
constexpr auto kFm24PlayerFields = rows(EntityKind::Player, {
    own(   "crossing",          "Cruzamentos",               ScaledByte, Technical,                  0x217),  // 1
    own(   "dribbling",         "Drible",                    ScaledByte, Technical,                  0x218),  // 2
    own(   "finishing",         "Finalização",               ScaledByte, Technical,                  0x219),  // 3
    own(   "heading",           "Cabeceio",                  ScaledByte, Technical,                  0x21A),  // 4
    own(   "long_shots",        "Chutes de Longe",           ScaledByte, Technical,                  0x21B),  // 5
    own(   "marking",           "Marcação",                  ScaledByte, Technical,                  0x21C),  // 6
    own(   "passing",           "Passe",                     ScaledByte, Technical,                  0x21E),  // 7
    own(   "tackling",          "Desarme",                   ScaledByte, Technical,                  0x220),  // 8
    own(   "technique",         "Técnica",                   ScaledByte, Technical,                  0x22E),  // 9
    own(   "first_touch",       "Primeiro Toque",            ScaledByte, Technical,                  0x22D),  // 10
    own(   "corners",           "Escanteios",                ScaledByte, SetPieces,                  0x232),  // 11
    own(   "free_kicks",        "Faltas",                    ScaledByte, SetPieces,                  0x23A),  // 12
    own(   "long_throws",       "Arremessos Longos",         ScaledByte, SetPieces,                  0x235),  // 13
    own(   "penalty_taking",    "Cobrança de Pênalti",       ScaledByte, SetPieces,                  0x21F),  // 14
    own(   "aggression",        "Agressividade",             ScaledByte, Mental,                     0x244),  // 15
    own(   "anticipation",      "Antecipação",               ScaledByte, Mental,                     0x228),  // 16
    own(   "bravery",           "Bravura",                   ScaledByte, Mental,                     0x242),  // 17
    own(   "composure",         "Compostura",                ScaledByte, Mental,                     0x24B),  // 18
    own(   "concentration",     "Concentração",              ScaledByte, Mental,                     0x24C),  // 19
    own(   "decisions",         "Decisões",                  ScaledByte, Mental,                     0x229),  // 20
    own(   "flair",             "Genialidade",               ScaledByte, Mental,                     0x231),  // 21
    own(   "leadership",        "Liderança",                 ScaledByte, Mental,                     0x23F),  // 22
    own(   "off_the_ball",      "Movimentação",              ScaledByte, Mental,                     0x21D),  // 23
    own(   "positioning",       "Posicionamento",            ScaledByte, Mental,                     0x22B),  // 24
    own(   "teamwork",          "Trabalho em Equipe",        ScaledByte, Mental,                     0x233),  // 25
    own(   "vision",            "Visão",                     ScaledByte, Mental,                     0x221),  // 26
    own(   "work_rate",         "Dedicação",                 ScaledByte, Mental,                     0x234),  // 27
    own(   "determination",     "Determinação",              ScaledByte, Mental,                     0x24A),  // 28
    own(   "acceleration",      "Aceleração",                ScaledByte, Physical,                   0x239),  // 29
    own(   "agility",           "Agilidade",                 ScaledByte, Physical,                   0x245),  // 30
    own(   "balance",           "Equilíbrio",                ScaledByte, Physical,                   0x241),  // 31
    own(   "jumping_reach",     "Impulsão",                  ScaledByte, Physical,                   0x23E),  // 32
    own(   "natural_fitness",   "Condição Física Natural",   ScaledByte, Physical,                   0x249),  // 33
    own(   "pace",              "Velocidade",                ScaledByte, Physical,                   0x23D),  // 34
    own(   "stamina",           "Resistência",               ScaledByte, Physical,                   0x23C),  // 35
    own(   "strength",          "Força",                     ScaledByte, Physical,                   0x23B),  // 36
    own(   "handling",          "Manuseio",                  ScaledByte, Goalkeeping,                0x222),  // 37
    own(   "aerial_reach",      "Alcance Aéreo",             ScaledByte, Goalkeeping,                0x223),  // 38
    own(   "command_of_area",   "Comando da Área",           ScaledByte, Goalkeeping,                0x224),  // 39
    own(   "communication",     "Comunicação",               ScaledByte, Goalkeeping,                0x225),  // 40
    own(   "kicking",           "Chute",                     ScaledByte, Goalkeeping,                0x226),  // 41
    own(   "throwing",          "Arremesso",                 ScaledByte, Goalkeeping,                0x227),  // 42
    own(   "one_on_ones",       "Um contra Um",              ScaledByte, Goalkeeping,                0x22A),  // 43
    own(   "reflexes",          "Reflexos",                  ScaledByte, Goalkeeping,                0x22C),  // 44
    own(   "eccentricity",      "Excentricidade",            ScaledByte, Goalkeeping,                0x236),  // 45
    own(   "rushing_out",       "Saídas do Gol",             ScaledByte, Goalkeeping,                0x237),  // 46
    own(   "punching",          "Socos",                     ScaledByte, Goalkeeping,                0x238),  // 47
    own(   "left_foot",         "Pé Esquerdo",               ScaledByte, Feet,                       0x22F),  // 48
    own(   "right_foot",        "Pé Direito",                ScaledByte, Feet,                       0x230),  // 49
    own(   "consistency",       "Consistência",              ScaledByte, Hidden,                     0x243),  // 50
    own(   "injury_proneness",  "Propensão a Lesões",        ScaledByte, Hidden,                     0x247),  // 51
    own(   "important_matches", "Jogos Importantes",         ScaledByte, Hidden,                     0x246),  // 52
    own(   "p_dirtiness",       "Jogo Sujo",                 ScaledByte, Hidden,                     0x240),  // 53
    own(   "p_versatility",     "Versatilidade",             ScaledByte, Hidden,                     0x248),  // 54
    own(   "p_adaptability",    "Adaptabilidade",            RawByte,    Personality,                0x2F0),  // 55
    own(   "p_ambition",        "Ambição",                   RawByte,    Personality,                0x2F1),  // 56
    own(   "p_loyalty",         "Lealdade",                  RawByte,    Personality,                0x2F2),  // 57
    own(   "p_pressure",        "Pressão",                   RawByte,    Personality,                0x2F3),  // 58
    own(   "p_professionalism", "Profissionalismo",          RawByte,    Personality,                0x2F4),  // 59
    own(   "p_sportsmanship",   "Espírito Esportivo",        RawByte,    Personality,                0x2F5),  // 60
    own(   "p_temperament",     "Temperamento",              RawByte,    Personality,                0x2F6),  // 61
    own(   "p_controversy",     "Controvérsia",              RawByte,    Personality,                0x2F7),  // 62
    own(   "p_name",            "Nome",                      Text,       General,                    0x2C0),  // 63
    own(   "p_name_first_sub",  "Nome (sub)",                Pointer,    Links,                      0x2D0),  // 64
    own(   "p_name_last_sub",   "Sobrenome (sub)",           Pointer,    Links,                      0x2D8),  // 65
    own(   "p_name_common_sub", "Nome Popular (sub)",        Pointer,    Links,                      0x2E0),  // 66
    own(   "p_weight",          "Peso",                      U16,        General,                    0x14C),  // 67
    own(   "p_height",          "Altura",                    U16,        General,                    0x14E),  // 68
    own(   "p_dob",             "Data de Nascimento",        Date,       General,                    0x2BC),  // 69
    own(   "p_club_ptr",        "Entidade do Clube",         Pointer,    Links,                      0x3B0),  // 70
    own(   "p_ca",              "Capacidade Atual (CA)",     U16,        Ability,                    0x200),  // 71
    own(   "p_pa",              "Capacidade Potencial (CP)", U16,        Ability,                    0x202),  // 72
    own(   "p_home_rep",        "Reputação Local",           U16,        Reputation,                 0x1FA),  // 73
    own(   "p_current_rep",     "Reputação Atual",           U16,        Reputation,                 0x1FC),  // 74
    own(   "p_world_rep",       "Reputação Mundial",         U16,        Reputation,                 0x1FE),  // 75
    own(   "pos_gk",            "GL",                        RawByte,    Positions,                  0x208),  // 76
    own(   "pos_sw",            "LIB",                       RawByte,    Positions,                  0x209),  // 77
    own(   "pos_dl",            "LE",                        RawByte,    Positions,                  0x20A),  // 78
    own(   "pos_dc",            "ZAG",                       RawByte,    Positions,                  0x20B),  // 79
    own(   "pos_dr",            "LD",                        RawByte,    Positions,                  0x20C),  // 80
    own(   "pos_dm",            "VOL",                       RawByte,    Positions,                  0x20D),  // 81
    own(   "pos_ml",            "ME",                        RawByte,    Positions,                  0x20E),  // 82
    own(   "pos_mc",            "MC",                        RawByte,    Positions,                  0x20F),  // 83
    own(   "pos_mr",            "MD",                        RawByte,    Positions,                  0x210),  // 84
    own(   "pos_aml",           "PE",                        RawByte,    Positions,                  0x211),  // 85
    own(   "pos_amc",           "MEI",                       RawByte,    Positions,                  0x212),  // 86
    own(   "pos_amr",           "PD",                        RawByte,    Positions,                  0x213),  // 87
    own(   "pos_st",            "ATA",                       RawByte,    Positions,                  0x214),  // 88
    own(   "pos_wbl",           "ALE",                       RawByte,    Positions,                  0x215),  // 89
    own(   "pos_wbr",           "ALD",                       RawByte,    Positions,                  0x216),  // 90
    own(   "p_uid",             "UID",                       U16,        General,                    0x284),  // 91
    own(   "p_intl_caps",       "Jogos pela Seleção",        RawByte,    General,                    0x3DC),  // 92
    own(   "p_u21_caps",        "Jogos Sub-21",              RawByte,    General,                    0x3DD),  // 93
    own(   "p_intl_goals",      "Gols pela Seleção",         RawByte,    General,                    0x3DE),  // 94
    own(   "p_u21_goals",       "Gols Sub-21",               RawByte,    General,                    0x3DF),  // 95
    own(   "p_team_ptr",        "Time",                      Pointer,    Links,                      0x130),  // 96
    in(    "p_current_club",    "Clube",                     Text,       General,      "club",       0xC0),   // 97
    own(   "p_nation_ptr",      "Nação",                     Pointer,    Links,                      0x2E8),  // 98
    in(    "p_nationality",     "Nacionalidade",             Text,       General,      "nation",     0x18),   // 99
    in(    "p_birthplace",      "Local de Nascimento",       Text,       General,      "birth_city", 0x18),   // 100
    own(   "p_contract_ptr",    "Contrato",                  Pointer,    Links,                      0x340),  // 101
    in(    "p_contract_wage",   "Salário (semanal)",         U32,        Contract,     "contract",   0x18),   // 102
    in(    "p_contract_expiry", "Fim do Contrato",           Date,       Contract,     "contract",   0x40),   // 103
    in(    "p_squad_status",    "Status no Elenco",          RawByte,    Contract,     "contract",   0x4C),   // 104
    in(    "p_squad_number",    "Número da Camisa",          RawByte,    Contract,     "contract",   0x55),   // 105
    in(    "p_contract_signed", "Contrato Assinado",         Date,       Contract,     "contract",   0x3C),   // 106
    in(    "p_list_flags",      "Sinalizadores da Listagem", RawByte,    Contract,     "contract",   0x4F),   // 107
    in(    "p_list_date",       "À Venda Desde",             Date,       Contract,     "contract",   0x48),   // 108
    in(    "p_list_code",       "Código da Listagem",        RawByte,    Contract,     "contract",   0x50),   // 109
    own(   "p_value",           "Valor de Mercado",          U32,        General,                    0x1D0),  // 110
    own(   "p_asking_price",    "Preço Exigido",             U32,        Contract,                   0x1D4),  // 111
    absent("p_sharpness",       "Ritmo de Jogo",             Condition),                                      // 112
    absent("p_fitness",         "Condicionamento",           Condition),                                      // 113
    absent("p_fatigue",         "Cansaço",                   Condition),                                      // 114
    absent("p_name2",           "Nome (secundário)",         Links),                                          // 115
    absent("p_name2_first_sub", "Nome 2 (sub)",              Links),                                          // 116
    absent("p_name2_last_sub",  "Sobrenome 2 (sub)",         Links),                                          // 117
    absent("p_weekly_wage",     "Salário Semanal",           General),                                        // 118
    absent("p_senior_apps",     "Jogos (Profissional)",      General),                                        // 119
    absent("p_senior_goals",    "Gols (Profissional)",       General),                                        // 120
    absent("p_prev_club",       "Clube Anterior",            General),                                        // 121
    absent("p_transfer_date",   "Data da Transferência",     General),                                        // 122
    absent("p_contract_start",  "Início do Contrato",        Contract),                                       // 123
    absent("p_join_date",       "Entrada no Clube",          Contract),                                       // 124
    absent("p_debut_date",      "Estreia no Profissional",   General),                                        // 125
    absent("p_listing_date",    "Data da Listagem",          Contract),                                       // 126
    absent("p_squad_ptr",       "Registro do Elenco",        Links),                                          // 127
    absent("p_contract_type",   "Tipo de Contrato",          Contract),                                       // 128
    own(   "p_morale",          "Moral",                     RawByte,    Condition,                  0x25F),  // 129
    own(   "p_traits",          "Características (PPMs)",    U16,        Traits,                     0x368),  // 130
});
// Counts the rows at compile time, so adding or dropping one without changing 130 stops the build.
// It does not notice two rows that trade places, a repeated key or a mistyped offset, and the
// trailing numbers are plain comments to renumber by hand after an insertion. The 130 are 102 own
// rows, 11 in rows and 17 absent rows. The ScaledByte rows, 1 to 54, use each offset from 0x217 to
// 0x24C exactly once: 0x24C - 0x217 + 1 = 54. The fifteen position rows fill 0x208 to 0x216, right
// below that block.
static_assert(kFm24PlayerFields.size() == 130);

// Row order is not offset order: s_tactical at 0x3F comes before s_technical at 0x3E, so an offset
// cannot be worked out from the rows around it. The section does not settle the kind either:
// s_youngsters is a RawByte among the ScaledByte rows of Coaching, and s_dirtiness is a ScaledByte
// among the RawByte rows of TacticalStyle. Labels can repeat, as Ataque does for s_attacking and
// s_ts_attacking, so tell rows apart by key. Where other rows name a kind, bounded takes a number:
// 200 for the two ability rows, 10000 for the three reputation rows.
constexpr auto kFm24StaffFields = rows(EntityKind::Staff, {
    own(   "s_goalkeeping",     "Goleiros",                  ScaledByte,     Coaching,               0x33),   // 1
    own(   "s_attacking",       "Ataque",                    ScaledByte,     Coaching,               0x3A),   // 2
    own(   "s_defending",       "Defesa",                    ScaledByte,     Coaching,               0x3B),   // 3
    own(   "s_fitness",         "Condicionamento",           ScaledByte,     Coaching,               0x3C),   // 4
    own(   "s_possession",      "Mental",                    ScaledByte,     Coaching,               0x3D),   // 5
    own(   "s_tactical",        "Tático",                    ScaledByte,     Coaching,               0x3F),   // 6
    own(   "s_technical",       "Técnicos",                  ScaledByte,     Coaching,               0x3E),   // 7
    own(   "s_set_pieces",      "Bolas Paradas",             ScaledByte,     Coaching,               0x4B),   // 8
    own(   "s_youngsters",      "Jovens",                    RawByte,        Coaching,               0x24),   // 9
    own(   "s_authority",       "Nível de Disciplina",       RawByte,        Mental,                 0x1C),   // 10
    own(   "s_determination",   "Determinação",              ScaledByte,     Mental,                 0x25),   // 11
    own(   "s_motivating",      "Motivação",                 ScaledByte,     Mental,                 0x37),   // 12
    own(   "s_people_mgmt",     "Gestão de Pessoas",         ScaledByte,     Mental,                 0x36),   // 13
    own(   "s_judge_ability",   "Avaliar Capacidade",        ScaledByte,     Knowledge,              0x34),   // 14
    own(   "s_judge_potential", "Avaliar Potencial",         ScaledByte,     Knowledge,              0x35),   // 15
    own(   "s_negotiating",     "Negociação",                ScaledByte,     Knowledge,              0x49),   // 16
    own(   "s_tactical_knowl",  "Conhecimento Tático",       ScaledByte,     Knowledge,              0x39),   // 17
    own(   "s_physiotherapy",   "Fisioterapia",              ScaledByte,     Medical,                0x38),   // 18
    own(   "s_ts_attacking",    "Ataque",                    RawByte,        TacticalStyle,          0x18),   // 19
    own(   "s_def_line",        "Linha Defensiva",           RawByte,        TacticalStyle,          0x2B),   // 20
    own(   "s_directness",      "Jogo Direto",               RawByte,        TacticalStyle,          0x1B),   // 21
    own(   "s_flexibility",     "Flexibilidade",             RawByte,        TacticalStyle,          0x2D),   // 22
    own(   "s_tempo",           "Ritmo",                     RawByte,        TacticalStyle,          0x30),   // 23
    own(   "s_width",           "Largura",                   RawByte,        TacticalStyle,          0x31),   // 24
    own(   "s_trigger_press",   "Gatilho de Pressão",        RawByte,        TacticalStyle,          0x22),   // 25
    own(   "s_rotation",        "Rotação do Elenco",         RawByte,        TacticalStyle,          0x2F),   // 26
    own(   "s_hardness",        "Intensidade do Treino",     RawByte,        TacticalStyle,          0x2E),   // 27
    own(   "s_dirtiness",       "Jogo Sujo",                 ScaledByte,     TacticalStyle,          0x40),   // 28
    own(   "s_buying_players",  "Compra de Jogadores",       RawByte,        Behaviour,              0x26),   // 29
    own(   "s_mind_games",      "Jogos Mentais",             RawByte,        Behaviour,              0x27),   // 30
    own(   "s_patience",        "Paciência",                 RawByte,        Behaviour,              0x21),   // 31
    own(   "s_adaptability",    "Adaptabilidade",            RawByte,        Personality,            0x170),  // 32
    own(   "s_ambition",        "Ambição",                   RawByte,        Personality,            0x171),  // 33
    own(   "s_loyalty",         "Lealdade",                  RawByte,        Personality,            0x172),  // 34
    own(   "s_pressure",        "Pressão",                   RawByte,        Personality,            0x173),  // 35
    own(   "s_professionalism", "Profissionalismo",          RawByte,        Personality,            0x174),  // 36
    own(   "s_sportsmanship",   "Espírito Esportivo",        RawByte,        Personality,            0x175),  // 37
    own(   "s_temperament",     "Temperamento",              RawByte,        Personality,            0x176),  // 38
    own(   "s_controversy",     "Controvérsia",              RawByte,        Personality,            0x177),  // 39
    own(   "s_name",            "Nome",                      Text,           General,                0x140),  // 40
    own(   "s_name_first_sub",  "Nome (sub)",                Pointer,        Links,                  0x150),  // 41
    own(   "s_name_last_sub",   "Sobrenome (sub)",           Pointer,        Links,                  0x158),  // 42
    own(   "s_ca",              "Capacidade Atual (CA)",     bounded(200),   Ability,                0xD6),   // 43
    own(   "s_pa",              "Capacidade Potencial (CP)", bounded(200),   Ability,                0xD8),   // 44
    own(   "s_id",              "ID do Funcionário",         U16,            General,                0x104),  // 45
    own(   "s_dob",             "Data de Nascimento",        Date,           General,                0x13C),  // 46
    own(   "s_role_ptr",        "Avaliação por Função",      Pointer,        General,                0x1F8),  // 47
    own(   "s_role_manager",    "Técnico",                   RoleRating,     StaffRoles,             0x0),    // 48
    own(   "s_role_asst_mgr",   "Auxiliar Técnico",          RoleRating,     StaffRoles,             0x1),    // 49
    own(   "s_role_coach",      "Treinador",                 RoleRating,     StaffRoles,             0x2),    // 50
    own(   "s_role_gk_coach",   "Treinador de Goleiros",     RoleRating,     StaffRoles,             0x5),    // 51
    own(   "s_role_fit_coach",  "Preparador Físico",         RoleRating,     StaffRoles,             0x6),    // 52
    own(   "s_role_sp_coach",   "Treinador de Bola Parada",  RoleRating,     StaffRoles,             0x7),    // 53
    own(   "s_role_scout",      "Olheiro",                   RoleRating,     StaffRoles,             0x4),    // 54
    own(   "s_role_youth_dev",  "Chefe da Base",             RoleRating,     StaffRoles,             0xA),    // 55
    own(   "s_role_data",       "Analista de Dados",         RoleRating,     StaffRoles,             0xC),    // 56
    own(   "s_role_loan",       "Gestor de Empréstimos",     RoleRating,     StaffRoles,             0xB),    // 57
    own(   "s_role_dof",        "Dir. de Futebol",           RoleRating,     StaffRoles,             0x9),    // 58
    own(   "s_role_physio",     "Fisioterapeuta",            RoleRating,     StaffRoles,             0x3),    // 59
    own(   "s_role_sports_sci", "Cientista do Esporte",      RoleRating,     StaffRoles,             0xD),    // 60
    own(   "s_role_tech_dir",   "Diretor Técnico",           RoleRating,     StaffRoles,             0xE),    // 61
    own(   "s_home_rep",        "Reputação Local",           bounded(10000), Reputation,             0xD0),   // 62
    own(   "s_current_rep",     "Reputação Atual",           bounded(10000), Reputation,             0xD2),   // 63
    own(   "s_world_rep",       "Reputação Mundial",         bounded(10000), Reputation,             0xD4),   // 64
    own(   "s_judge_staff",     "Avaliar Funcionários",      ScaledByte,     Knowledge,              0x4A),   // 65
    own(   "s_data_analysis",   "Análise de Dados",          ScaledByte,     Knowledge,              0x44),   // 66
    own(   "s_sports_science",  "Ciência do Esporte",        ScaledByte,     Medical,                0x47),   // 67
    absent("s_versatility",     "Versatilidade",             TacticalStyle),                                  // 68
    absent("s_business",        "Negócios",                  Behaviour),                                      // 69
    absent("s_interference",    "Interferência",             Behaviour),                                      // 70
    absent("s_resources",       "Recursos",                  Behaviour),                                      // 71
    absent("s_weekly_wage",     "Salário Semanal",           Contract),                                       // 72
    absent("s_contract_expiry", "Fim do Contrato",           Contract),                                       // 73
    absent("s_nationality",     "Nacionalidade",             General),                                        // 74
    in(    "s_club",            "Clube",                     Text,           General,        "club", 0xC0),   // 75
});
// The 75 are 67 own rows, 7 absent rows and one in row. The fourteen RoleRating rows, 48 to 61,
// take offsets from 0x0 to 0xE with 0x8 left out, all below 0x18, the lowest offset among the
// other own rows, so keep that kind on them when editing. The eight Personality rows run from
// 0x170 to 0x177 in the same order as the player list's 0x2F0 to 0x2F7: loyalty, the third, is at
// start plus 2 in both, 0x172 here and 0x2F2 there.
static_assert(kFm24StaffFields.size() == 75);

// An offset in this list means something only together with the base its row names. The value 0x8
// appears three times: for c_index as an own row, for c_abbrev2 under "info" and for
// c_transfer_remaining under "budget". These are three different fields and not duplicates, so a
// search for an offset must also compare the base. Finance rows do not share a single base either:
// c_transfer_remaining sits between c_transfer_budget and c_wage_budget, which both use "finance".
// When moving or copying a row, carry its base along with its offset.
constexpr auto kFm24ClubFields = rows(EntityKind::Club, {
    own(   "c_uid",                "UID",                         U16,         General,                0xC),    // 1
    own(   "c_name",               "Nome",                        Text,        General,                0xC8),   // 2
    own(   "c_full_name",          "Nome Completo",               Text,        General,                0xC0),   // 3
    own(   "c_stadium",            "Estádio",                     Pointer,     General,                0xB0),   // 4
    own(   "c_index",              "Índice na Lista",             U16,         General,                0x8),    // 5
    in(    "c_abbrev1",            "Abreviação 1",                Text,        General,     "info",    0x0),    // 6
    in(    "c_abbrev2",            "Abreviação 2",                Text,        General,     "info",    0x8),    // 7
    in(    "c_abbrev3",            "Abreviação 3",                Text,        General,     "info",    0x10),   // 8
    in(    "c_year_founded",       "Ano de Fundação",             U16,         General,     "info",    0xD8),   // 9
    in(    "c_owner_status",       "Situação do Dono",            U16,         General,     "info",    0xDE),   // 10
    in(    "c_season_tickets",     "Ingressos de Temporada",      U16,         General,     "info",    0xC0),   // 11
    in(    "c_social_media",       "Redes Sociais",               U16,         General,     "info",    0xF8),   // 12
    in(    "c_training",           "Treinamento",                 RawByte,     Facilities,  "info",    0x120),  // 13
    in(    "c_youth_fac",          "Estrutura da Base",           RawByte,     Facilities,  "info",    0x12B),  // 14
    in(    "c_youth_improve",      "Evolução da Base",            RawByte,     Facilities,  "info",    0x126),  // 15
    in(    "c_youth_coach",        "Formação na Base",            RawByte,     Facilities,  "info",    0x12C),  // 16
    in(    "c_youth_recruit",      "Captação da Base",            RawByte,     Facilities,  "info",    0x12D),  // 17
    in(    "c_youth_academy",      "Academia de Base",            RawByte,     Facilities,  "info",    0x121),  // 18
    in(    "c_sup_hardcore",       "Fanáticos %",                 RawByte,     General,     "info",    0x106),  // 19
    in(    "c_sup_core",           "Fiéis %",                     RawByte,     General,     "info",    0x107),  // 20
    in(    "c_sup_family",         "Famílias %",                  RawByte,     General,     "info",    0x108),  // 21
    in(    "c_sup_fair_weather",   "Oportunistas %",              RawByte,     General,     "info",    0x109),  // 22
    in(    "c_sup_casual",         "Ocasionais %",                RawByte,     General,     "info",    0x10A),  // 23
    in(    "c_sup_other",          "Outros %",                    RawByte,     General,     "info",    0x10B),  // 24
    in(    "c_sup_loyalty",        "Lealdade",                    RawByte,     General,     "info",    0x114),  // 25
    in(    "c_sup_passion",        "Paixão",                      RawByte,     General,     "info",    0x115),  // 26
    in(    "c_sup_patience",       "Paciência",                   RawByte,     General,     "info",    0x116),  // 27
    in(    "c_sup_affluence",      "Poder Aquisitivo",            RawByte,     General,     "info",    0x117),  // 28
    in(    "c_sup_temperament",    "Temperamento",                RawByte,     General,     "info",    0x118),  // 29
    in(    "c_sup_expectations",   "Expectativas",                RawByte,     General,     "info",    0x119),  // 30
    in(    "c_balance",            "Saldo",                       U16,         Finance,     "finance", 0x14),   // 31
    in(    "c_avg_ticket",         "Preço Médio do Ingresso",     TicketPrice, Finance,     "finance", 0x18),   // 32
    in(    "c_avg_season_ticket",  "Preço Médio do Sócio",        TicketPrice, Finance,     "finance", 0x1C),   // 33
    in(    "c_transfer_budget",    "Orçamento de Transferências", U16,         Finance,     "finance", 0x7CC),  // 34
    in(    "c_transfer_remaining", "Transferências Restantes",    U16,         Finance,     "budget",  0x8),    // 35
    in(    "c_wage_budget",        "Orçamento Salarial",          U16,         Finance,     "finance", 0x810),  // 36
    in(    "c_wage_spend",         "Gasto Salarial",              U16,         Finance,     "finance", 0x81C),  // 37
    in(    "c_next_transfer_min",  "Próximo Orçamento Mín.",      U16,         Finance,     "finance", 0x7D4),  // 38
    in(    "c_avg_attendance",     "Público Médio",               U16,         General,     "stadium", 0x68),   // 39
    in(    "c_min_attendance",     "Público Mínimo",              U16,         General,     "stadium", 0x6C),   // 40
    in(    "c_max_attendance",     "Público Máximo",              U16,         General,     "stadium", 0x70),   // 41
    absent("c_gender",             "Gênero",                      General),                                     // 42
    absent("c_nickname",           "Apelido",                     General),                                     // 43
    absent("c_team_uid",           "UID do Time",                 General),                                     // 44
    absent("c_stadium_entity_ptr", "Centro de Treinamento",       Links),                                       // 45
    absent("c_reputation",         "Reputação",                   General),                                     // 46
    absent("c_nation",             "Nação",                       General),                                     // 47
    absent("c_stand_type_1",       "Tipo de Arquibancada 1",      General),                                     // 48
    absent("c_stand_type_2",       "Tipo de Arquibancada 2",      General),                                     // 49
    absent("c_stand_type_3",       "Tipo de Arquibancada 3",      General),                                     // 50
    absent("c_stand_type_4",       "Tipo de Arquibancada 4",      General),                                     // 51
});
// The 51 are 5 own rows, 36 in rows and 10 absent rows; of the in rows, 25 use "info", 7
// "finance", 3 "stadium" and 1 "budget". Two runs of supporter rows follow their offsets step by
// step. Rows 19 to 24 sit at 0x106 plus the row number less 19, so row 22 is at 0x109; rows 25 to
// 30 sit at 0x114 plus the row number less 25, so row 28 is at 0x117. The facility rows before
// them do not: they go from 0x120 to 0x12B and then back to 0x126.
static_assert(kFm24ClubFields.size() == 51);

// Unlike the other lists, the rows with an offset stand in rising offset order, which makes the
// layout easy to check. From st_capacity on they leave no gap, counting four bytes for a U32,
// eight for a Pointer and two for a U16: five U32 rows start at 0x6C and end at 0x7C + 4 = 0x80,
// where st_club_ptr begins; 0x80 + 8 = 0x88 is the pitch length, and 0x88 + 2 = 0x8A the pitch
// width. Changing a kind or an offset in this stretch therefore makes a field overlap its
// neighbour or opens a hole.
constexpr auto kFm24StadiumFields = rows(EntityKind::Stadium, {
    own(   "st_uid",          "UID",                  U32,     General,  0xC),   // 1
    own(   "st_name",         "Nome",                 Text,    General,  0x38),  // 2
    own(   "st_name2",        "Nome 2",               Text,    General,  0x40),  // 3
    own(   "st_capacity",     "Capacidade",           U32,     General,  0x6C),  // 4
    own(   "st_seated",       "Sentados",             U32,     General,  0x70),  // 5
    own(   "st_used",         "Usado",                U32,     General,  0x74),  // 6
    own(   "st_all_seater",   "Todos Sentados",       U32,     General,  0x78),  // 7
    own(   "st_expansion",    "Expansão",             U32,     General,  0x7C),  // 8
    own(   "st_club_ptr",     "Dono do Clube",        Pointer, Links,    0x80),  // 9
    own(   "st_pitch_length", "Comprimento do Campo", U16,     General,  0x88),  // 10
    own(   "st_pitch_width",  "Largura do Campo",     U16,     General,  0x8A),  // 11
    absent("st_standing",     "Em Pé",                General),                  // 12
    absent("st_environment",  "Ambiente",             General),                  // 13
    absent("st_condition",    "Energia",              General),                  // 14
});
// The 14 are 11 own rows and 3 absent rows, and no row here names a base. An absent row gives a
// key, a label and a section but neither kind nor offset, and it still counts towards the total.
// Turning one into an own row in place therefore leaves this number alone, while deleting one
// means lowering it. For example, giving st_standing a kind and an offset keeps 14, but removing
// its line leaves 13 and the build stops until the number follows.
static_assert(kFm24StadiumFields.size() == 14);

// clang-format on

}  // namespace

// Returns a view of the constexpr array and copies nothing. The array has static storage, so the
// span and references to its elements stay valid for the whole run, and its constant
// initialisation makes the call usable even while other globals are being set up. Span indices
// start at 0 and the trailing numbers at 1: p_ca, numbered 71, is element 70. Do not use an offset
// alone as an identity for these rows, since p_nationality, p_birthplace and p_contract_wage all
// have 0x18 under three different bases.
std::span<const FieldDef> fm24_player_fields() { return kFm24PlayerFields; }
// The four lists have different lengths, 130, 75, 51 and 14, and the span carries its own, so a
// loop should use its size and no fixed count. A loop must not stop at the first absent row
// either: rows 68 to 74 are absent here, yet s_club follows them as row 75. The player list has
// the same shape, with p_morale and p_traits placed after the absent rows 112 to 128. Skip such
// rows one at a time.
std::span<const FieldDef> fm24_staff_fields() { return kFm24StaffFields; }
// The offset 0xC0 of c_full_name is also the one that p_current_club and s_club use under the base
// "club", while c_name is at 0xC8. Compare all three rows when one of them changes, because the
// row counts stay right even if they drift apart. In this list the absent rows come last, 42 to
// 51, after every row that has an offset.
std::span<const FieldDef> fm24_club_fields() { return kFm24ClubFields; }
// Pick pointer rows by kind and not by section. In this list st_club_ptr is the one Pointer and is
// filed under Links, but c_stadium in the club list and s_role_ptr in the staff list are Pointer
// rows filed under General, so a filter on Links would miss both. It would also pick up absent
// rows such as p_squad_ptr and c_stadium_entity_ptr, which are filed there without a kind or an
// offset.
std::span<const FieldDef> fm24_stadium_fields() { return kFm24StadiumFields; }

}  // namespace velquor::fields
