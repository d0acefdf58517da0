/*
 * Works out which release and storefront a running process belongs to and picks the build for
 * them. find_game_processes runs detect_game_build on the process IDs listed for the game
 * executable; that wraps detect, which looks up two modules, selects one and tries its product
 * names before its install path. The report string is passed down by reference and filled as
 * decisions are made. It therefore holds everything up to the point of failure, and
 * detect_game_build can both log it and attach it to the error.
 */
#include "game_identity/detection.hpp"

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "core/text.hpp"
#include "process/memory.hpp"
#include "game_identity/pe_version.hpp"
#include "core/unicode.hpp"

namespace velquor::game_identity {

namespace {

constexpr std::string_view kGameExe = "fm.exe";
constexpr std::string_view kGamePlugin = "game_plugin.dll";
constexpr std::string_view kGameExeLabel = "fm.exe";
constexpr std::string_view kGamePluginLabel = "game_plugin.dll (optional)";
constexpr std::string_view kSourceProductName = "PE ProductName";
constexpr std::string_view kSourceInstallPath = "install-directory fallback";

// A module looked up for the report: what was found and what its version resource said.
struct ModuleLookup {
  std::string_view label;
  Result<process::GameModule> module;
  std::optional<Result<VersionIdentity>> identity;  // set when the module was found
};

// Going through u8string makes the path constructor take the bytes as UTF-8; given a plain char
// string, Windows would apply the active code page.
std::filesystem::path file_path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string module_file_replaced_text(std::string_view name) {
  return fmt::format("the file of {} was replaced on disk after the game started; restart the game",
                     name);
}

ModuleLookup look_up(process::ProcessApi& api, std::uint32_t pid, std::string_view name,
                     std::string_view label) {
  ModuleLookup lookup{label, process::find_module(api, pid, name), std::nullopt};
  // identity stays unset here, so a caller must test module before dereferencing identity, as
  // append_module_report and detect do.
  if (!lookup.module) return lookup;
  // The file on disk is no longer the one running: its version says nothing of the game.
  lookup.identity = lookup.module->file_replaced
                        ? Result<VersionIdentity>(fail(module_file_replaced_text(name)))
                        : read_version_identity(file_path(lookup.module->path));
  return lookup;
}

std::string list_form(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += debug_text(texts[i]);
  }
  out += ']';
  return out;
}

void append_module_report(DetectionReport& report, const ModuleLookup& lookup) {
  if (!lookup.module) {
    report += fmt::format("module {}: discovery failed for this PID: {}\n", lookup.label,
                          lookup.module.error());
    return;
  }
  const process::GameModule& module = *lookup.module;
  report += fmt::format("module {}: path={}, base=0x{:X}, size=0x{:X}\n", lookup.label,
                        debug_text(module.path), module.base, module.size);
  const Result<VersionIdentity>& identity = *lookup.identity;
  if (!identity) {
    report += fmt::format("  PE version resource unavailable: {}\n", identity.error());
    return;
  }
  report += fmt::format("  ProductName: {}\n", list_form(identity->product_names));
  report += fmt::format("  ProductVersion: {}\n", list_form(identity->product_versions));
  report += fmt::format("  FileVersion: {}\n", list_form(identity->file_versions));
}

// The Unicode lower-case form of the text without the characters `drop` picks; bytes that are
// not UTF-8 are kept as they are.
template <class Drop>
std::string lower_case(std::string_view text, Drop drop) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = decode_utf8_at(text, i);
    if (!c) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    i += c->length;
    // drop sees the code point before lower-casing. The index has already moved past the whole
    // sequence, so a dropped character leaves no stray bytes behind.
    if (!drop(c->cp)) append_unicode_lower(out, c->cp);
  }
  return out;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// MicrosoftGame.config beside the file: only Game Pass installs carry one.
bool microsoft_game_config_beside(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) return false;
  // A file right under the root has the root as its folder, not the working directory.
  const std::string_view dir = cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
  std::error_code ec;
  // With ec passed, a missing folder or a failed lookup counts as "no config" instead of throwing.
  return std::filesystem::is_regular_file(file_path(dir) / "MicrosoftGame.config", ec);
}

// Game Pass is tested before Epic, and Steam is the answer when nothing matches, not a positive
// finding. The slashes around the words make them match whole folder names:
// "D:\XboxGames\FM\fm.exe" becomes "d:/xboxgames/fm/fm.exe" and matches, while a folder called
// "MyXboxGames" does not.
Storefront storefront_of(std::string_view hint_path, bool config_present) {
  std::string normalised = lower_case(hint_path, [](char32_t) { return false; });
  for (char& c : normalised) {
    if (c == '\\') c = '/';
  }
  const auto has = [&](std::string_view word) {
    return normalised.find(word) != std::string::npos;
  };
  if (config_present || has("/xboxgames/") || has("/windowsapps/")) return Storefront::GamePass;
  if (has("/epic games/")) return Storefront::Epic;
  return Storefront::Steam;
}

// The first folder or file name along the path that names a release.
std::optional<GameRelease> release_from_path(std::string_view path) {
  // Names here must be in the form normalise_for_match returns, since the pieces are compared with
  // them for equality.
  static constexpr std::array<std::pair<std::string_view, GameRelease>, 6> kNames{{
      {"footballmanager2024", GameRelease::Fm24},
      {"footballmanager2026", GameRelease::Fm26},
      {"footballmanager2027", GameRelease::Fm27},
      {"footballmanager24", GameRelease::Fm24},
      {"footballmanager26", GameRelease::Fm26},
      {"footballmanager27", GameRelease::Fm27},
  }};
  std::size_t start = 0;
  // For "C:\Games\Football Manager 2024\fm.exe" the pieces are "c:", "games" and
  // "footballmanager2024", which returns Fm24 before the file name is looked at. Doubled or
  // trailing separators give empty pieces, which match no name. After the last piece start becomes
  // path.size() + 1, which ends the loop.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string piece = normalise_for_match(path.substr(start, end - start));
    for (const auto& [name, release] : kNames) {
      if (piece == name) return release;
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The report's verdict on the version resource of the selected module.
std::string identity_line(std::string_view first, std::string_view second) {
  return fmt::format("PE identity unavailable or unsupported: {}; resource error: {}\n", first,
                     second);
}

// On failure the report is left as far as it got and detect_game_build adds the closing result
// line; on success that line is written here.
Result<GameBuild> detect(std::uint32_t pid, process::ProcessApi& api, DetectionReport& report) {
  const ModuleLookup exe = look_up(api, pid, kGameExe, kGameExeLabel);
  const ModuleLookup plugin = look_up(api, pid, kGamePlugin, kGamePluginLabel);
  report += fmt::format("FM build detection: PID {}\n", pid);
  append_module_report(report, exe);
  append_module_report(report, plugin);
  if (!exe.module && !plugin.module) {
    return fail(
        "não foi possível identificar o jogo: nem o módulo nem o executável foram encontrados");
  }

  // The plugin wins when both modules are found. If its version resource cannot be read, detection
  // goes on to the plugin's path and does not turn to the resource of the executable.
  const ModuleLookup& selected = plugin.module ? plugin : exe;
  const std::string& selected_path = selected.module->path;
  report += fmt::format("selected module: {} ({})\n", selected.label, debug_text(selected_path));

  // The storefront is judged from the executable's path whenever there is one, even with the
  // plugin selected, so the config file is looked for in the executable's folder.
  const std::string& hint_path = exe.module ? exe.module->path : selected_path;
  const bool config_present = microsoft_game_config_beside(hint_path);
  const Storefront store = storefront_of(hint_path, config_present);
  report += fmt::format("storefront hint: {}; path={}; MicrosoftGame.config present={}\n",
                        store_label(store), debug_text(hint_path), config_present);

  std::optional<GameRelease> release;
  std::string_view source;
  std::string version_text;
  const Result<VersionIdentity>& identity = *selected.identity;
  if (!identity) {
    report += identity_line("None", fmt::format("Some({})", debug_text(identity.error())));
    // An unreadable resource does not end detection; its error is kept for the message below in
    // case the install path names no release either.
    version_text = identity.error();
  } else {
    // Three outcomes: an error ends detection, a release settles it, and an empty optional leaves
    // release unset so that the install path is tried.
    const auto named = release_from_product_names(identity->product_names);
    if (!named) {
      report += identity_line(fmt::format("Some(Err({}))", debug_text(named.error())), "None");
      // A product name the editor cannot serve is never overruled by the install path.
      return fail(fmt::format("{} ({})", named.error(), selected_path));
    }
    if (*named) {
      release = *named;
      source = kSourceProductName;
    } else {
      report += identity_line("Some(Ok(None))", "None");
      version_text = fmt::format(
          "no Football Manager product identity (product names: {}, product versions: {}, file "
          "versions: {})",
          list_form(identity->product_names), list_form(identity->product_versions),
          list_form(identity->file_versions));
    }
  }
  if (!release) {
    release = release_from_path(selected_path);
    source = kSourceInstallPath;
    if (!release) {
      return fail(fmt::format(
          "cannot determine game version from module path: {}; version resource: {}",
          selected_path, version_text));
    }
  }
  report += fmt::format("release: {}; source: {}\n", release_label(*release), source);

  auto build = detected_build_for(*release, store);
  // This test has to come before the report line, which dereferences the build.
  if (!build) return build;
  report += fmt::format(
      "result: selected {} schema {}; layout compatibility still requires attachment validation\n",
      display_name(*build), build->recorded->name);
  return build;
}

}  // namespace

// "Football Manager_2024" and "football-manager 2024" both give "footballmanager2024", so the
// spelling of the folder does not matter to release_from_path.
std::string normalise_for_match(std::string_view text) {
  return lower_case(text, [](char32_t cp) {
    return is_unicode_white_space(cp) || cp == '-' || cp == '_';
  });
}

Result<std::optional<GameRelease>> release_from_product_names(
    std::span<const std::string> names) {
  static constexpr std::string_view kPrefix = "football manager ";
  static constexpr std::array<std::pair<std::string_view, GameRelease>, 6> kProducts{{
      {"football manager 2024", GameRelease::Fm24},
      {"football manager 2026", GameRelease::Fm26},
      {"football manager 2027", GameRelease::Fm27},
      {"football manager 24", GameRelease::Fm24},
      {"football manager 26", GameRelease::Fm26},
      {"football manager 27", GameRelease::Fm27},
  }};
  std::optional<GameRelease> found;
  for (const std::string& name : names) {
    const std::string lowered = to_lower_ascii(trim_white_space(name));
    // The prefix is 17 characters long with its final space. A bare "Football Manager" is 16 after
    // trimming and is skipped as naming no release, as is a name that starts differently.
    if (lowered.size() <= 16 || !lowered.starts_with(kPrefix)) continue;
    std::optional<GameRelease> release;
    for (const auto& [product, r] : kProducts) {
      if (lowered == product) release = r;
    }
    // Past the prefix test the name must be in the table: "Football Manager 2025" is an error
    // here, not a reason to look at the next name.
    if (!release) return fail(fmt::format("unsupported Football Manager product: {}", name));
    // Releases are compared, not spellings: "Football Manager 2024" beside "Football Manager 24"
    // agrees on Fm24, while 2024 beside 2026 is a conflict.
    if (found && *found != *release) {
      return fail("conflicting Football Manager product names in version resource");
    }
    found = release;
  }
  return found;
}

Result<GameBuild> detect_game_build(std::uint32_t pid, process::ProcessApi& api,
                                    DetectionLog& log) {
  DetectionReport report;
  auto build = detect(pid, api, report);
  // The failure line has to be added before the write below, so that the logged report and the one
  // inside the error are the same text.
  if (!build) report += fmt::format("result: {}\n", build.error());
  log.write(pid, report);
  if (!build) return fail(fmt::format("{}\n{}", build.error(), report));
  return build;
}

Result<std::vector<AttachCandidate>> find_game_processes(process::ProcessApi& api,
                                                         DetectionLog& log) {
  auto pids = process::list_processes_by_name(api, kGameExe);
  if (!pids) return fail(std::move(pids.error()));
  if (pids->empty()) return fail("O fm.exe não está aberto");
  std::vector<AttachCandidate> candidates;
  std::string failures;
  // One process that cannot be identified does not stop the others. Its error is returned only if
  // no candidate is found; otherwise the detection log is where it can be read.
  for (const std::uint32_t pid : *pids) {
    auto build = detect_game_build(pid, api, log);
    if (build) {
      candidates.push_back(AttachCandidate{*build, pid});
      continue;
    }
    if (!failures.empty()) failures += "\n\n";
    failures += fmt::format("pid {}: {}", pid, build.error());
  }
  if (candidates.empty()) return fail(std::move(failures));
  return candidates;
}

}  // namespace velquor::game_identity
