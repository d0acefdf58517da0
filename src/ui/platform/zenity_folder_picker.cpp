/*
 * Runs an outside program to pick a folder and turns its output and exit code into a FolderChoice.
 * `start` spawns the child with its stdout on a pipe; `poll` then drains that pipe and checks on
 * the child without blocking, and builds the answer once the child has ended. A start that fails
 * also returns true and leaves its error in `answer_`, so the caller receives it from `poll` like
 * any other answer.
 */
#include "ui/platform/zenity_folder_picker.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/unicode.hpp"

extern char** environ;

namespace velquor::ui {
namespace {

// The picked path as text: the line break zenity ends it with goes, and bytes that are not
// UTF-8 become U+FFFD.
std::string folder_text(std::string_view raw) {
  while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.remove_suffix(1);
  std::string out;
  for (std::size_t at = 0; at < raw.size();) {
    if (const auto c = decode_utf8_at(raw, at)) {
      out.append(raw.substr(at, c->length));
      at += c->length;
    } else {
      out.append("\xEF\xBF\xBD");
      // Stepping over one byte lets decoding resume at the next valid character: "a", 0xFF, "b"
      // becomes "a", U+FFFD, "b".
      ++at;
    }
  }
  return out;
}

}  // namespace

ZenityFolderPicker::ZenityFolderPicker(std::string program) : program_(std::move(program)) {}

ZenityFolderPicker::~ZenityFolderPicker() {
  if (child_ > 0) {
    ::kill(child_, SIGTERM);
    int status = 0;
    // Reaps the child so that it does not stay behind as a zombie; a wait cut short by a signal is
    // repeated.
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close_pipe();
}

void ZenityFolderPicker::close_pipe() {
  if (pipe_ >= 0) ::close(pipe_);
  pipe_ = -1;
}

bool ZenityFolderPicker::start() {
  if (child_ > 0) return false;
  answer_.reset();
  output_.clear();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    answer_ = FolderChoice{std::nullopt,
                           fmt::format("O seletor de pastas falhou: {}", std::strerror(errno))};
    return true;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made by dup2 does not inherit close-on-exec, so stdout stays open in the child while
  // the original pipe ends close.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::string a0 = program_, a1 = "--file-selection", a2 = "--directory";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  pid_t pid = -1;
  const int rc = program_.find('/') == std::string::npos
                     ? ::posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv, environ)
                     : ::posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    answer_ = FolderChoice{std::nullopt,
                           rc == ENOENT
                               ? std::string(kFolderPickerMissing)
                               : fmt::format("O seletor de pastas falhou: {}", std::strerror(rc))};
    return true;
  }
  child_ = pid;
  pipe_ = fds[0];
  ::fcntl(pipe_, F_SETFL, ::fcntl(pipe_, F_GETFL) | O_NONBLOCK);
  return true;
}

void ZenityFolderPicker::drain() {
  char buffer[4096];
  while (pipe_ >= 0) {
    const ssize_t n = ::read(pipe_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // end of output, or nothing more for now
    }
  }
}

std::optional<FolderChoice> ZenityFolderPicker::poll() {
  if (child_ > 0) {
    drain();
    int status = 0;
    const pid_t done = ::waitpid(child_, &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR)) return std::nullopt;
    child_ = -1;
    // What the child wrote between the first drain and its exit is still in the pipe and must be
    // read before it closes.
    drain();
    close_pipe();
    // -1 covers a child ended by a signal and a failed wait; both end in the message with the
    // code.
    const int code = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string folder = folder_text(output_);
    if (code == 0 && !folder.empty()) {
      answer_ = FolderChoice{folder, ""};
    } else if (code == 1 || code == 0) {
      answer_ = FolderChoice{std::nullopt, kFolderPickCancelled};
    } else if (code == 127) {
      answer_ = FolderChoice{std::nullopt, kFolderPickerMissing};
    } else {
      answer_ = FolderChoice{std::nullopt,
                             fmt::format("O seletor de pastas terminou com o código {}.", code)};
    }
  }
  auto answer = std::move(answer_);
  // A moved-from optional still holds a value, so without the reset the next `poll` would return a
  // hollow answer.
  answer_.reset();
  return answer;
}

}  // namespace velquor::ui
