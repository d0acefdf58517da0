// The FM27 field lists in list order, one definition a line; the trailing number is the
// position in the list.
#include "fields/catalogue.hpp"
#include "fields/catalogue_rows.hpp"

namespace velquor::fields {

namespace {

using namespace catalogue_rows;
using enum ValueKind;
using enum FieldSection;

// clang-format off
constexpr auto kFm27PlayerFields = rows(EntityKind::Player, {
    own(   "crossing",          "Cruzamentos",               ScaledByte, Technical,                  0x15F),  // 1
    own(   "dribbling",         "Drible",                    ScaledByte, Technical,                  0x160),  // 2
    own(   "finishing",         "Finalização",               ScaledByte, Technical,                  0x161),  // 3
    own(   "heading",           "Cabeceio",                  ScaledByte, Technical,                  0x162),  // 4
    own(   "long_shots",        "Chutes de Longe",           ScaledByte, Technical,                  0x163),  // 5
    own(   "marking",           "Marcação",                  ScaledByte, Technical,                  0x164),  // 6
    own(   "passing",           "Passe",                     ScaledByte, Technical,                  0x166),  // 7
    own(   "tackling",          "Desarme",                   ScaledByte, Technical,                  0x168),  // 8
    own(   "technique",         "Técnica",                   ScaledByte, Technical,                  0x176),  // 9
    own(   "first_touch",       "Primeiro Toque",            ScaledByte, Technical,                  0x175),  // 10
    own(   "corners",           "Escanteios",                ScaledByte, SetPieces,                  0x17A),  // 11
    own(   "free_kicks",        "Faltas",                    ScaledByte, SetPieces,                  0x182),  // 12
    own(   "long_throws",       "Arremessos Longos",         ScaledByte, SetPieces,                  0x17D),  // 13
    own(   "penalty_taking",    "Cobrança de Pênalti",       ScaledByte, SetPieces,                  0x167),  // 14
    own(   "aggression",        "Agressividade",             ScaledByte, Mental,                     0x18C),  // 15
    own(   "anticipation",      "Antecipação",               ScaledByte, Mental,                     0x170),  // 16
    own(   "bravery",           "Bravura",                   ScaledByte, Mental,                     0x18A),  // 17
    own(   "composure",         "Compostura",                ScaledByte, Mental,                     0x193),  // 18
    own(   "concentration",     "Concentração",              ScaledByte, Mental,                     0x194),  // 19
    own(   "decisions",         "Decisões",                  ScaledByte, Mental,                     0x171),  // 20
    own(   "flair",             "Genialidade",               ScaledByte, Mental,                     0x179),  // 21
    own(   "leadership",        "Liderança",                 ScaledByte, Mental,                     0x187),  // 22
    own(   "off_the_ball",      "Movimentação",              ScaledByte, Mental,                     0x165),  // 23
    own(   "positioning",       "Posicionamento",            ScaledByte, Mental,                     0x173),  // 24
    own(   "teamwork",          "Trabalho em Equipe",        ScaledByte, Mental,                     0x17B),  // 25
    own(   "vision",            "Visão",                     ScaledByte, Mental,                     0x169),  // 26
    own(   "work_rate",         "Dedicação",                 ScaledByte, Mental,                     0x17C),  // 27
    own(   "determination",     "Determinação",              ScaledByte, Mental,                     0x192),  // 28
    own(   "acceleration",      "Aceleração",                ScaledByte, Physical,                   0x181),  // 29
    own(   "agility",           "Agilidade",                 ScaledByte, Physical,                   0x18D),  // 30
    own(   "balance",           "Equilíbrio",                ScaledByte, Physical,                   0x189),  // 31
    own(   "jumping_reach",     "Impulsão",                  ScaledByte, Physical,                   0x186),  // 32
    own(   "natural_fitness",   "Condição Física Natural",   ScaledByte, Physical,                   0x191),  // 33
    own(   "pace",              "Velocidade",                ScaledByte, Physical,                   0x185),  // 34
    own(   "stamina",           "Resistência",               ScaledByte, Physical,                   0x184),  // 35
    own(   "strength",          "Força",                     ScaledByte, Physical,                   0x183),  // 36
    own(   "handling",          "Manuseio",                  ScaledByte, Goalkeeping,                0x16A),  // 37
    own(   "aerial_reach",      "Alcance Aéreo",             ScaledByte, Goalkeeping,                0x16B),  // 38
    own(   "command_of_area",   "Comando da Área",           ScaledByte, Goalkeeping,                0x16C),  // 39
    own(   "communication",     "Comunicação",               ScaledByte, Goalkeeping,                0x16D),  // 40
    own(   "kicking",           "Chute",                     ScaledByte, Goalkeeping,                0x16E),  // 41
    own(   "throwing",          "Arremesso",                 ScaledByte, Goalkeeping,                0x16F),  // 42
    own(   "one_on_ones",       "Um contra Um",              ScaledByte, Goalkeeping,                0x172),  // 43
    own(   "reflexes",          "Reflexos",                  ScaledByte, Goalkeeping,                0x174),  // 44
    own(   "eccentricity",      "Excentricidade",            ScaledByte, Goalkeeping,                0x17E),  // 45
    own(   "rushing_out",       "Saídas do Gol",             ScaledByte, Goalkeeping,                0x17F),  // 46
    own(   "punching",          "Socos",                     ScaledByte, Goalkeeping,                0x180),  // 47
    own(   "left_foot",         "Pé Esquerdo",               ScaledByte, Feet,                       0x177),  // 48
    own(   "right_foot",        "Pé Direito",                ScaledByte, Feet,                       0x178),  // 49
    own(   "consistency",       "Consistência",              ScaledByte, Hidden,                     0x18B),  // 50
    own(   "injury_proneness",  "Propensão a Lesões",        ScaledByte, Hidden,                     0x18F),  // 51
    own(   "important_matches", "Jogos Importantes",         ScaledByte, Hidden,                     0x18E),  // 52
    own(   "p_dirtiness",       "Jogo Sujo",                 ScaledByte, Hidden,                     0x188),  // 53
    own(   "p_versatility",     "Versatilidade",             ScaledByte, Hidden,                     0x190),  // 54
    absent("p_sharpness",       "Ritmo de Jogo",             Condition),                                      // 55
    absent("p_fitness",         "Condicionamento",           Condition),                                      // 56
    absent("p_fatigue",         "Cansaço",                   Condition),                                      // 57
    own(   "p_adaptability",    "Adaptabilidade",            RawByte,    Personality,                0x2F8),  // 58
    own(   "p_ambition",        "Ambição",                   RawByte,    Personality,                0x2F9),  // 59
    own(   "p_loyalty",         "Lealdade",                  RawByte,    Personality,                0x2FA),  // 60
    own(   "p_pressure",        "Pressão",                   RawByte,    Personality,                0x2FB),  // 61
    own(   "p_professionalism", "Profissionalismo",          RawByte,    Personality,                0x2FC),  // 62
    own(   "p_sportsmanship",   "Espírito Esportivo",        RawByte,    Personality,                0x2FD),  // 63
    own(   "p_temperament",     "Temperamento",              RawByte,    Personality,                0x2FE),  // 64
    own(   "p_controversy",     "Controvérsia",              RawByte,    Personality,                0x2FF),  // 65
    own(   "p_name",            "Nome",                      Text,       General,                    0x2C8),  // 66
    own(   "p_name_first_sub",  "Nome (sub)",                Pointer,    Links,                      0x2D8),  // 67
    own(   "p_name_last_sub",   "Sobrenome (sub)",           Pointer,    Links,                      0x2E0),  // 68
    own(   "p_name_common_sub", "Nome Popular (sub)",        Pointer,    Links,                      0x2E8),  // 69
    absent("p_name2",           "Nome (secundário)",         Links),                                          // 70
    absent("p_name2_first_sub", "Nome 2 (sub)",              Links),                                          // 71
    absent("p_name2_last_sub",  "Sobrenome 2 (sub)",         Links),                                          // 72
    own(   "p_height",          "Altura",                    U16,        General,                    0x22E),  // 73
    own(   "p_value",           "Valor de Mercado",          U32,        General,                    0x234),  // 74
    absent("p_weekly_wage",     "Salário Semanal",           General),                                        // 75
    own(   "p_dob",             "Data de Nascimento",        Date,       General,                    0x310),  // 76
    absent("p_senior_apps",     "Jogos (Profissional)",      General),                                        // 77
    absent("p_senior_goals",    "Gols (Profissional)",       General),                                        // 78
    own(   "p_intl_caps",       "Jogos pela Seleção",        U16,        General,                    0x3BC),  // 79
    own(   "p_intl_goals",      "Gols pela Seleção",         U16,        General,                    0x3BE),  // 80
    own(   "p_u21_caps",        "Jogos Sub-21",              RawByte,    General,                    0x3C0),  // 81
    own(   "p_u21_goals",       "Gols Sub-21",               RawByte,    General,                    0x3C1),  // 82
    own(   "p_prev_club",       "Clube Anterior",            Pointer,    General,                    0x390),  // 83
    own(   "p_transfer_date",   "Data da Transferência",     Date,       General,                    0x204),  // 84
    own(   "p_contract_start",  "Início do Contrato",        Date,       Contract,                   0x250),  // 85
    own(   "p_join_date",       "Entrada no Clube",          Date,       Contract,                   0x3A4),  // 86
    own(   "p_debut_date",      "Estreia no Profissional",   Date,       General,                    0x3A8),  // 87
    own(   "p_listing_date",    "Data da Listagem",          Date,       Contract,                   0x3B4),  // 88
    own(   "p_nation_ptr",      "Nação",                     Pointer,    Links,                      0x2F0),  // 89
    own(   "p_contract_ptr",    "Contrato",                  Pointer,    Links,                      0x330),  // 90
    own(   "p_squad_ptr",       "Registro do Elenco",        Pointer,    Links,                      0x378),  // 91
    absent("p_club_ptr",        "Entidade do Clube",         Links),                                          // 92
    own(   "p_team_ptr",        "Time",                      Pointer,    Links,                      0x130),  // 93
    in(    "p_contract_wage",   "Salário (semanal)",         U32,        Contract,     "contract",   0x20),   // 94
    in(    "p_squad_status",    "Status no Elenco",          RawByte,    Contract,     "contract",   0x54),   // 95
    absent("p_contract_type",   "Tipo de Contrato",          Contract),                                       // 96
    in(    "p_contract_signed", "Contrato Assinado",         Date,       Contract,     "contract",   0x44),   // 97
    in(    "p_contract_expiry", "Fim do Contrato",           Date,       Contract,     "contract",   0x48),   // 98
    in(    "p_squad_number",    "Número da Camisa",          RawByte,    Contract,     "contract",   0x5D),   // 99
    in(    "p_list_flags",      "Sinalizadores da Listagem", RawByte,    Contract,     "contract",   0x57),   // 100
    in(    "p_list_date",       "À Venda Desde",             Date,       Contract,     "contract",   0x50),   // 101
    in(    "p_list_code",       "Código da Listagem",        RawByte,    Contract,     "contract",   0x58),   // 102
    own(   "p_asking_price",    "Preço Exigido",             U32,        Contract,                   0x238),  // 103
    in(    "p_current_club",    "Clube",                     Text,       General,      "club",       0xC0),   // 104
    in(    "p_nationality",     "Nacionalidade",             Text,       General,      "nation",     0x18),   // 105
    in(    "p_birthplace",      "Local de Nascimento",       Text,       General,      "birth_city", 0x18),   // 106
    own(   "p_ethnicity",       "Etnia",                     RawByte,    General,                    0x315),  // 107
    own(   "p_hair_colour",     "Cor do Cabelo",             RawByte,    General,                    0x316),  // 108
    own(   "p_hair_length",     "Comprimento do Cabelo",     RawByte,    General,                    0x317),  // 109
    own(   "p_skin_tone",       "Tom de Pele",               RawByte,    General,                    0x318),  // 110
    own(   "p_ca",              "Capacidade Atual (CA)",     U16,        Ability,                    0x264),  // 111
    own(   "p_pa",              "Capacidade Potencial (CP)", U16,        Ability,                    0x266),  // 112
    own(   "p_morale",          "Moral",                     RawByte,    Condition,                  0x26C),  // 113
    own(   "p_home_rep",        "Reputação Local",           U16,        Reputation,                 0x25E),  // 114
    own(   "p_current_rep",     "Reputação Atual",           U16,        Reputation,                 0x260),  // 115
    own(   "p_world_rep",       "Reputação Mundial",         U16,        Reputation,                 0x262),  // 116
    own(   "pos_gk",            "GL",                        RawByte,    Positions,                  0x150),  // 117
    own(   "pos_sw",            "LIB",                       RawByte,    Positions,                  0x151),  // 118
    own(   "pos_dl",            "LE",                        RawByte,    Positions,                  0x152),  // 119
    own(   "pos_dc",            "ZAG",                       RawByte,    Positions,                  0x153),  // 120
    own(   "pos_dr",            "LD",                        RawByte,    Positions,                  0x154),  // 121
    own(   "pos_dm",            "VOL",                       RawByte,    Positions,                  0x155),  // 122
    own(   "pos_ml",            "ME",                        RawByte,    Positions,                  0x156),  // 123
    own(   "pos_mc",            "MC",                        RawByte,    Positions,                  0x157),  // 124
    own(   "pos_mr",            "MD",                        RawByte,    Positions,                  0x158),  // 125
    own(   "pos_aml",           "PE",                        RawByte,    Positions,                  0x159),  // 126
    own(   "pos_amc",           "MEI",                       RawByte,    Positions,                  0x15A),  // 127
    own(   "pos_amr",           "PD",                        RawByte,    Positions,                  0x15B),  // 128
    own(   "pos_st",            "ATA",                       RawByte,    Positions,                  0x15C),  // 129
    own(   "pos_wbl",           "ALE",                       RawByte,    Positions,                  0x15D),  // 130
    own(   "pos_wbr",           "ALD",                       RawByte,    Positions,                  0x15E),  // 131
    own(   "p_uid",             "UID",                       U32,        General,                    0x294),  // 132
    own(   "p_traits",          "Características (PPMs)",    U16,        Traits,                     0x348),  // 133
});
// The total is known at compile time because the list is constexpr, so a lost or extra row stops
// the build. The 133 rows include 11 absent ones, which carry a key, a label and a section but no
// kind and no offset; the other 122 have a place to read from. Turning a row into absent keeps
// every later position, while deleting it shifts them: without p_sharpness at 55, p_fitness would
// move from 56 to 55. This assertion tests only the total, so two swapped rows or a mistyped
// offset still pass it, and the trailing numbers must be kept in step by hand.
static_assert(kFm27PlayerFields.size() == 133);

// The entity kind is passed once for the whole list, so no row repeats it. Part of this layout
// mirrors the player list, with each offset 0x188 lower: the name is at 0x140 here and 0x2C8
// there, the date of birth at 0x188 and 0x310, and the eight personality bytes at 0x170 to 0x177
// and 0x2F8 to 0x2FF. If one side of that block moves, compare the other. Ability and reputation
// rows pass bounded(200) and bounded(10000) where the player list passes plain U16, so the limits
// are stated for staff only. The RoleRating rows use 0x0 to 0xE without 0x8, and not in list
// order.
constexpr auto kFm27StaffFields = rows(EntityKind::Staff, {
    own("s_goalkeeping",     "Goleiros",                  ScaledByte,     Coaching,                     0x2B),   // 1
    own("s_attacking",       "Ataque",                    ScaledByte,     Coaching,                     0x32),   // 2
    own("s_defending",       "Defesa",                    ScaledByte,     Coaching,                     0x33),   // 3
    own("s_fitness",         "Condicionamento",           ScaledByte,     Coaching,                     0x34),   // 4
    own("s_possession",      "Posse de Bola",             ScaledByte,     Coaching,                     0x35),   // 5
    own("s_tactical",        "Tático",                    ScaledByte,     Coaching,                     0x37),   // 6
    own("s_technical",       "Técnicos",                  ScaledByte,     Coaching,                     0x36),   // 7
    own("s_set_pieces",      "Bolas Paradas",             ScaledByte,     Coaching,                     0x43),   // 8
    own("s_youngsters",      "Jovens",                    RawByte,        Coaching,                     0x1C),   // 9
    own("s_authority",       "Autoridade",                RawByte,        Mental,                       0x14),   // 10
    own("s_determination",   "Determinação",              ScaledByte,     Mental,                       0x1D),   // 11
    own("s_motivating",      "Motivação",                 ScaledByte,     Mental,                       0x2F),   // 12
    own("s_people_mgmt",     "Gestão de Pessoas",         ScaledByte,     Mental,                       0x2E),   // 13
    own("s_judge_ability",   "Avaliar Capacidade",        ScaledByte,     Knowledge,                    0x2C),   // 14
    own("s_judge_potential", "Avaliar Potencial",         ScaledByte,     Knowledge,                    0x2D),   // 15
    own("s_judge_staff",     "Avaliar Funcionários",      ScaledByte,     Knowledge,                    0x42),   // 16
    own("s_negotiating",     "Negociação",                ScaledByte,     Knowledge,                    0x41),   // 17
    own("s_tactical_knowl",  "Conhecimento Tático",       ScaledByte,     Knowledge,                    0x31),   // 18
    own("s_data_analysis",   "Análise de Dados",          ScaledByte,     Knowledge,                    0x3C),   // 19
    own("s_physiotherapy",   "Fisioterapia",              ScaledByte,     Medical,                      0x30),   // 20
    own("s_sports_science",  "Ciência do Esporte",        ScaledByte,     Medical,                      0x3F),   // 21
    own("s_ts_attacking",    "Ataque",                    RawByte,        TacticalStyle,                0x10),   // 22
    own("s_def_line",        "Linha Defensiva",           RawByte,        TacticalStyle,                0x23),   // 23
    own("s_directness",      "Jogo Direto",               RawByte,        TacticalStyle,                0x13),   // 24
    own("s_flexibility",     "Flexibilidade",             RawByte,        TacticalStyle,                0x25),   // 25
    own("s_tempo",           "Ritmo",                     RawByte,        TacticalStyle,                0x28),   // 26
    own("s_width",           "Largura",                   RawByte,        TacticalStyle,                0x29),   // 27
    own("s_trigger_press",   "Gatilho de Pressão",        RawByte,        TacticalStyle,                0x1A),   // 28
    own("s_rotation",        "Rotação do Elenco",         RawByte,        TacticalStyle,                0x27),   // 29
    own("s_hardness",        "Intensidade do Treino",     RawByte,        TacticalStyle,                0x26),   // 30
    own("s_dirtiness",       "Jogo Sujo",                 ScaledByte,     TacticalStyle,                0x38),   // 31
    own("s_versatility",     "Versatilidade",             ScaledByte,     TacticalStyle,                0x3B),   // 32
    own("s_buying_players",  "Compra de Jogadores",       RawByte,        Behaviour,                    0x1E),   // 33
    own("s_business",        "Negócios",                  RawByte,        Behaviour,                    0x11),   // 34
    own("s_interference",    "Interferência",             RawByte,        Behaviour,                    0x16),   // 35
    own("s_mind_games",      "Jogos Mentais",             RawByte,        Behaviour,                    0x1F),   // 36
    own("s_patience",        "Paciência",                 RawByte,        Behaviour,                    0x19),   // 37
    own("s_resources",       "Recursos",                  RawByte,        Behaviour,                    0x1B),   // 38
    own("s_adaptability",    "Adaptabilidade",            RawByte,        Personality,                  0x170),  // 39
    own("s_ambition",        "Ambição",                   RawByte,        Personality,                  0x171),  // 40
    own("s_loyalty",         "Lealdade",                  RawByte,        Personality,                  0x172),  // 41
    own("s_pressure",        "Pressão",                   RawByte,        Personality,                  0x173),  // 42
    own("s_professionalism", "Profissionalismo",          RawByte,        Personality,                  0x174),  // 43
    own("s_sportsmanship",   "Espírito Esportivo",        RawByte,        Personality,                  0x175),  // 44
    own("s_temperament",     "Temperamento",              RawByte,        Personality,                  0x176),  // 45
    own("s_controversy",     "Controvérsia",              RawByte,        Personality,                  0x177),  // 46
    in( "s_weekly_wage",     "Salário (semanal)",         U32,            Contract,       "contract",   0x20),   // 47
    in( "s_contract_expiry", "Fim do Contrato",           Date,           Contract,       "contract",   0x48),   // 48
    in( "s_job",             "Função",                    RawByte,        Contract,       "contract",   0x26),   // 49
    in( "s_nationality",     "Nacionalidade",             Text,           General,        "nation",     0x18),   // 50
    in( "s_birthplace",      "Local de Nascimento",       Text,           General,        "birth_city", 0x18),   // 51
    in( "s_club",            "Clube",                     Text,           General,        "club",       0xC0),   // 52
    own("s_name",            "Nome",                      Text,           General,                      0x140),  // 53
    own("s_name_first_sub",  "Nome (sub)",                Pointer,        Links,                        0x150),  // 54
    own("s_name_last_sub",   "Sobrenome (sub)",           Pointer,        Links,                        0x158),  // 55
    own("s_name_common_sub", "Nome Popular (sub)",        Pointer,        Links,                        0x160),  // 56
    own("s_ca",              "Capacidade Atual (CA)",     bounded(200),   Ability,                      0xDA),   // 57
    own("s_pa",              "Capacidade Potencial (CP)", bounded(200),   Ability,                      0xDC),   // 58
    own("s_id",              "ID do Funcionário",         U16,            General,                      0x10C),  // 59
    own("s_dob",             "Data de Nascimento",        Date,           General,                      0x188),  // 60
    own("s_role_ptr",        "Avaliação por Função",      Pointer,        General,                      0x1D0),  // 61
    own("s_licence",         "Licença de Treinador",      RawByte,        Links,                        0x23C),  // 62
    own("s_formation_in",    "Formação (com a bola)",     RawByte,        Links,                        0xDF),   // 63
    own("s_formation_out",   "Formação (sem a bola)",     RawByte,        Links,                        0xE3),   // 64
    own("s_role_manager",    "Técnico",                   RoleRating,     StaffRoles,                   0x0),    // 65
    own("s_role_asst_mgr",   "Auxiliar Técnico",          RoleRating,     StaffRoles,                   0x1),    // 66
    own("s_role_coach",      "Treinador",                 RoleRating,     StaffRoles,                   0x2),    // 67
    own("s_role_gk_coach",   "Treinador de Goleiros",     RoleRating,     StaffRoles,                   0x5),    // 68
    own("s_role_fit_coach",  "Preparador Físico",         RoleRating,     StaffRoles,                   0x6),    // 69
    own("s_role_sp_coach",   "Treinador de Bola Parada",  RoleRating,     StaffRoles,                   0x7),    // 70
    own("s_role_scout",      "Olheiro",                   RoleRating,     StaffRoles,                   0x4),    // 71
    own("s_role_youth_dev",  "Chefe da Base",             RoleRating,     StaffRoles,                   0xA),    // 72
    own("s_role_data",       "Analista de Dados",         RoleRating,     StaffRoles,                   0xC),    // 73
    own("s_role_loan",       "Gestor de Empréstimos",     RoleRating,     StaffRoles,                   0xB),    // 74
    own("s_role_dof",        "Dir. de Futebol",           RoleRating,     StaffRoles,                   0x9),    // 75
    own("s_role_physio",     "Fisioterapeuta",            RoleRating,     StaffRoles,                   0x3),    // 76
    own("s_role_sports_sci", "Cientista do Esporte",      RoleRating,     StaffRoles,                   0xD),    // 77
    own("s_role_tech_dir",   "Diretor Técnico",           RoleRating,     StaffRoles,                   0xE),    // 78
    own("s_home_rep",        "Reputação Local",           bounded(10000), Reputation,                   0xD4),   // 79
    own("s_current_rep",     "Reputação Atual",           bounded(10000), Reputation,                   0xD6),   // 80
    own("s_world_rep",       "Reputação Mundial",         bounded(10000), Reputation,                   0xD8),   // 81
});
// All 81 staff rows have an offset, as this list has no absent entries. Six of them go through
// another object: three through contract and one each through nation, birth_city and club. Their
// offsets repeat those in the player list, for example contract 0x20 for the wage and 0x48 for the
// expiry date, so a change in one of those objects has to be made in both lists. Labels do not
// identify a row, since s_attacking and s_ts_attacking both show "Ataque"; the key does. When a
// row is added, update this number and the trailing positions after it together.
static_assert(kFm27StaffFields.size() == 81);

// Most club rows are reached through another object, so the base name and the offset have to be
// read and changed as a pair. The same number means different places under different bases: 0xC is
// the club's own UID but the balance under finance, and 0xC0 is the full name but the season
// tickets under info. Player and staff rows that show a club read 0xC0 through club, the same
// offset as c_full_name here, not 0xC8 of c_name. The two reserve team pointers are the start and
// end of one range and belong together.
constexpr auto kFm27ClubFields = rows(EntityKind::Club, {
    own(   "c_reserve_teams_begin", "Times reservas (início)",               Pointer,     Links,                      0x30),   // 1
    own(   "c_reserve_teams_end",   "Times reservas (fim)",                  Pointer,     Links,                      0x38),   // 2
    own(   "c_uid",                 "UID",                                   U16,         General,                    0xC),    // 3
    own(   "c_name",                "Nome",                                  Text,        General,                    0xC8),   // 4
    own(   "c_full_name",           "Nome Completo",                         Text,        General,                    0xC0),   // 5
    own(   "c_gender",              "Gênero",                                U16,         General,                    0xB9),   // 6
    own(   "c_stadium",             "Estádio",                               Pointer,     General,                    0xB0),   // 7
    own(   "c_index",               "Índice na Lista",                       U16,         General,                    0x8),    // 8
    in(    "c_nickname",            "Apelido",                               Text,        General,     "stadium",     0x90),   // 9
    in(    "c_abbrev1",             "Abreviação 1",                          Text,        General,     "info",        0x0),    // 10
    in(    "c_abbrev2",             "Abreviação 2",                          Text,        General,     "info",        0x8),    // 11
    in(    "c_abbrev3",             "Abreviação 3",                          Text,        General,     "info",        0x10),   // 12
    own(   "c_team_uid",            "UID do Time",                           U32,         General,                    0x17C),  // 13
    own(   "c_stadium_entity_ptr",  "Centro de Treinamento",                 Pointer,     Links,                      0x140),  // 14
    in(    "c_reputation",          "Reputação",                             U16,         General,     "senior_team", 0xA8),   // 15
    in(    "c_nation",              "Nação",                                 Text,        General,     "nation",      0x18),   // 16
    in(    "c_year_founded",        "Ano de Fundação",                       U16,         General,     "info",        0xD8),   // 17
    absent("c_owner_status",        "Situação do Dono",                      General),                                         // 18
    in(    "c_season_tickets",      "Ingressos de Temporada",                U16,         General,     "info",        0xC0),   // 19
    in(    "c_social_media",        "Redes Sociais",                         U16,         General,     "info",        0xF8),   // 20
    in(    "c_training",            "Treinamento",                           RawByte,     Facilities,  "info",        0x120),  // 21
    in(    "c_youth_fac",           "Estrutura da Base",                     RawByte,     Facilities,  "info",        0x12B),  // 22
    absent("c_youth_improve",       "Evolução da Base",                      Facilities),                                      // 23
    in(    "c_youth_coach",         "Formação na Base",                      RawByte,     Facilities,  "info",        0x12C),  // 24
    in(    "c_youth_recruit",       "Captação da Base",                      RawByte,     Facilities,  "info",        0x12D),  // 25
    in(    "c_youth_coach_fin",     "Formação na Base (cópia das finanças)", RawByte,     Links,       "finance",     0x8A6),  // 26
    in(    "c_youth_recruit_fin",   "Captação da Base (cópia das finanças)", RawByte,     Links,       "finance",     0x8A7),  // 27
    in(    "c_corporate",           "Corporativas",                          RawByte,     Facilities,  "finance",     0x8A9),  // 28
    absent("c_youth_academy",       "Academia de Base",                      Facilities),                                      // 29
    in(    "c_sup_hardcore",        "Fanáticos %",                           RawByte,     General,     "info",        0x106),  // 30
    in(    "c_sup_core",            "Fiéis %",                               RawByte,     General,     "info",        0x107),  // 31
    in(    "c_sup_family",          "Famílias %",                            RawByte,     General,     "info",        0x108),  // 32
    in(    "c_sup_fair_weather",    "Oportunistas %",                        RawByte,     General,     "info",        0x109),  // 33
    in(    "c_sup_casual",          "Ocasionais %",                          RawByte,     General,     "info",        0x10A),  // 34
    in(    "c_sup_other",           "Outros %",                              RawByte,     General,     "info",        0x10B),  // 35
    in(    "c_sup_loyalty",         "Lealdade",                              RawByte,     General,     "info",        0x114),  // 36
    in(    "c_sup_passion",         "Paixão",                                RawByte,     General,     "info",        0x115),  // 37
    in(    "c_sup_patience",        "Paciência",                             RawByte,     General,     "info",        0x116),  // 38
    in(    "c_sup_affluence",       "Poder Aquisitivo",                      RawByte,     General,     "info",        0x117),  // 39
    in(    "c_sup_temperament",     "Temperamento",                          RawByte,     General,     "info",        0x118),  // 40
    in(    "c_sup_expectations",    "Expectativas",                          RawByte,     General,     "info",        0x119),  // 41
    in(    "c_balance",             "Saldo",                                 U16,         Finance,     "finance",     0xC),    // 42
    in(    "c_avg_ticket",          "Preço Médio do Ingresso",               TicketPrice, Finance,     "finance",     0x864),  // 43
    absent("c_avg_season_ticket",   "Preço Médio do Sócio",                  Finance),                                         // 44
    in(    "c_transfer_budget",     "Orçamento de Transferências",           U16,         Finance,     "finance",     0x7C4),  // 45
    absent("c_transfer_remaining",  "Transferências Restantes",              Finance),                                         // 46
    absent("c_wage_budget",         "Orçamento Salarial",                    Finance),                                         // 47
    in(    "c_wage_spend",          "Folha Salarial Atual",                  U16,         Finance,     "finance",     0x814),  // 48
    in(    "c_wage_total",          "Orçamento Salarial",                    U16,         Finance,     "finance",     0x808),  // 49
    in(    "c_youth_grant",         "Receita de Subsídio da Base",           U16,         Finance,     "finance",     0x7DC),  // 50
    in(    "c_avg_attendance",      "Público Médio",                         U16,         General,     "stadium",     0x68),   // 51
    in(    "c_min_attendance",      "Público Mínimo",                        U16,         General,     "stadium",     0x6C),   // 52
    in(    "c_max_attendance",      "Público Máximo",                        U16,         General,     "stadium",     0x70),   // 53
    in(    "c_stand_type_1",        "Tipo de Arquibancada 1",                RawByte,     General,     "stadium",     0x74),   // 54
    in(    "c_stand_type_2",        "Tipo de Arquibancada 2",                RawByte,     General,     "stadium",     0x75),   // 55
    in(    "c_stand_type_3",        "Tipo de Arquibancada 3",                RawByte,     General,     "stadium",     0x76),   // 56
    in(    "c_stand_type_4",        "Tipo de Arquibancada 4",                RawByte,     General,     "stadium",     0x77),   // 57
});
// The 57 rows are 10 read from the club itself, 41 read through another object and 6 absent ones
// that only hold their position. Two rows share the label "Orçamento Salarial": c_wage_budget is
// absent and c_wage_total has the offset, so a lookup by label would be ambiguous. The youth
// coaching and recruitment ratings are listed twice on purpose of place, under info in Facilities
// and as the finance copies in Links, and both pairs count towards the total. Replacing a row with
// absent leaves this number alone; removing it does not.
static_assert(kFm27ClubFields.size() == 57);

// No stadium row goes through another object; each one that has an offset is read from the stadium
// itself. The offsets can be checked against the widths of the kinds: the five U32 values from
// st_capacity to st_expansion step by four from 0x7C to 0x8C, the next free byte is 0x90, where
// the club pointer sits, and eight bytes later, at 0x98, come the two U16 pitch sizes, two bytes
// apart. List order is not offset order, as the pointer at 0x90 is row 12, after the pitch width
// at 0x9A, so do not sort the rows by offset.
constexpr auto kFm27StadiumFields = rows(EntityKind::Stadium, {
    own(   "st_uid",          "UID",                  U32,     General,  0xC),   // 1
    own(   "st_name",         "Nome",                 Text,    General,  0x40),  // 2
    own(   "st_name2",        "Nome 2",               Text,    General,  0x48),  // 3
    own(   "st_capacity",     "Capacidade",           U32,     General,  0x7C),  // 4
    own(   "st_seated",       "Sentados",             U32,     General,  0x80),  // 5
    own(   "st_used",         "Usado",                U32,     General,  0x84),  // 6
    own(   "st_all_seater",   "Todos Sentados",       U32,     General,  0x88),  // 7
    own(   "st_expansion",    "Expansão",             U32,     General,  0x8C),  // 8
    absent("st_standing",     "Em Pé",                General),                  // 9
    own(   "st_pitch_length", "Comprimento do Campo", U16,     General,  0x98),  // 10
    own(   "st_pitch_width",  "Largura do Campo",     U16,     General,  0x9A),  // 11
    own(   "st_club_ptr",     "Dono do Clube",        Pointer, Links,    0x90),  // 12
    absent("st_environment",  "Ambiente",             General),                  // 13
    absent("st_condition",    "Energia",              General),                  // 14
});
// Of the 14 rows, 11 have an offset and 3 are absent: st_standing at 9, then st_environment and
// st_condition at the end. The closing pair would be easy to drop as empty, but that would make
// the size 12 and fail here. If an offset is found for one of them, swap absent for own in the
// same row and add the kind and the offset; the size and the positions stay as they are.
static_assert(kFm27StadiumFields.size() == 14);

// clang-format on

}  // namespace

// The span points straight at the constexpr table, so nothing is copied or allocated, and it stays
// valid for the whole run because the table has static storage. The elements are const, so callers
// can read but not edit them. The table is built at compile time, which also makes this call
// usable from the initialisers of other static objects. Positions in the list count from 1 and
// span indexes from 0: crossing is index 0, p_sharpness at position 55 is index 54, and p_traits
// at 133 is index 132, the last one.
std::span<const FieldDef> fm27_player_fields() { return kFm27PlayerFields; }
// The length travels with the span, so callers should take it from size() instead of writing 81
// again; a new row then reaches them without a change on their side. The table itself sits in the
// unnamed namespace and has no name outside this source file, which leaves this function as the
// way to it. An index is only good within the staff list: index 0 is s_goalkeeping here and
// crossing in the player span.
std::span<const FieldDef> fm27_staff_fields() { return kFm27StaffFields; }
// The rows come back unfiltered, so the six absent ones are in the span and a caller has to tell
// them apart from rows with an offset before reading a value. For the 41 rows that go through
// another object, the offset alone is not enough: the base named in the row, such as info or
// finance, must be found first and the offset applied there. Applied to the club instead, info 0x8
// for c_abbrev2 would land on c_index.
std::span<const FieldDef> fm27_club_fields() { return kFm27ClubFields; }
// This works like the other three: a read-only view of static data, cheap to call repeatedly and
// to pass by value. The span covers 14 rows, and its last two are absent, so a loop that stops at
// the first absent row would end at index 8, st_standing, and miss the pitch sizes and the club
// pointer after it. Skip such rows and carry on to size().
std::span<const FieldDef> fm27_stadium_fields() { return kFm27StadiumFields; }

}  // namespace velquor::fields
