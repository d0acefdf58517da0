#pragma once
// The system's folder picker behind a port. The dialog runs beside the window: the window keeps
// drawing while it is open and takes the answer from `poll` once it closes.

#include <optional>
#include <string>

namespace velquor::ui {

struct FolderChoice {
  std::optional<std::string> folder;  // none: cancelled or no picker
  std::string status;                 // what to tell the user when there is no folder
};

inline constexpr const char* kFolderPickCancelled = "Nenhuma pasta foi escolhida.";
inline constexpr const char* kFolderPickerMissing =
    "O seletor de pastas não está disponível: instale o zenity.";

class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  // Opens the dialog; false (and nothing happens) while one is already open.
  virtual bool start() = 0;
  virtual bool is_open() const = 0;
  // The answer once the dialog has closed (given once), none while it is open or none was
  // started.
  virtual std::optional<FolderChoice> poll() = 0;
};

}  // namespace velquor::ui
