#include <windows.h>

#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/command.h"
#include "platform/files/wide_path_win32.h"
#include "platform/process/environment.h"

namespace zam::platform {

namespace {

// While the interpreter runs, Ctrl+C and Ctrl+Break are its own: the console
// sends them to every process attached to it, and they must not end us.
BOOL WINAPI ignore_interrupts(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

std::string command_interpreter() {
  if (std::optional<std::string> comspec = get_non_empty_env("COMSPEC")) {
    return *comspec;
  }
  return "cmd.exe";
}

bool interpreter_from_comspec() {
  return true;  // COMSPEC or cmd.exe: a DOS-style interpreter either way
}

// COMSPEC is the system's own setting on Windows, a native path: it is not
// mapped through ZAM_DRIVE_<letter> as a DOS path from GT's files is.
CommandOutcome run_command_interpreter(std::string_view first_line) {
  const std::string program = command_interpreter();

  Backend& terminal = backend();
  terminal.flush();
  if (!terminal.suspend(first_line)) {
    return CommandOutcome::no_terminal;
  }

  // A bare name is searched for as CreateProcess searches: the program's
  // folder, the current folder, the system folders, then PATH.
  std::wstring command_line = L"\"" + wide_path(program) + L"\"";
  std::vector<wchar_t> writable(command_line.begin(), command_line.end());
  writable.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  SetConsoleCtrlHandler(ignore_interrupts, TRUE);
  CommandOutcome outcome = CommandOutcome::not_started;
  if (CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &child) != 0) {
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    outcome = CommandOutcome::finished;
  }
  SetConsoleCtrlHandler(ignore_interrupts, FALSE);
  terminal.resume();
  return outcome;
}

}  // namespace zam::platform
