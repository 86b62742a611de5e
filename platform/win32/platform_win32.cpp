// The Win32 platform half: MessageBoxA, the system wait cursor, CreateFileA
// with CREATE_NEW and MoveFileExA.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>

#include "platform/platform.h"

namespace tesk::platform_impl {

// The portable constants go straight to MessageBoxA and come straight back from it, so these
// checks stop the build if they ever differ from the Win32 values.
static_assert(kMsgYesNo == MB_YESNO && kIconWarning == MB_ICONWARNING && kIconQuestion == MB_ICONQUESTION &&
              kIconError == MB_ICONERROR && kIconInformation == MB_ICONINFORMATION);
static_assert(kAnswerOk == IDOK && kAnswerYes == IDYES && kAnswerNo == IDNO && kAnswerCancel == IDCANCEL);

namespace {

// The system's own text for an error code, without its trailing line break.
std::string systemText(DWORD code) {
  char* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and writes its address into `buffer`, hence
  // the cast of its address; LocalFree releases it.
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  // A code with no system text becomes "error " followed by the decimal code.
  std::string text = length && buffer ? std::string(buffer, length) : "error " + std::to_string(code);
  if (buffer) LocalFree(buffer);
  // Trailing line breaks, blanks and full stops are trimmed, so "Some text.\r\n" becomes "Some
  // text".
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

}  // namespace

int showMessageBox(void* owner, const std::string& text, const std::string& caption, unsigned style) {
  return MessageBoxA(static_cast<HWND>(owner), text.c_str(), caption.c_str(), style);
}

CursorToken setWaitCursor() { return SetCursor(LoadCursor(nullptr, IDC_WAIT)); }

void setCursor(CursorToken cursor) { SetCursor(static_cast<HCURSOR>(cursor)); }

bool moveReplacing(const std::string& from, const std::string& to, std::string& why) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  why = systemText(GetLastError());
  return false;
}

// The permission mode has no use here and is ignored.
std::FILE* createNewFile(const std::string& path, unsigned, bool& taken, std::string& why) {
  // CREATE_NEW fails when the name exists, and share mode 0 lets no other open succeed while this
  // handle is held.
  const HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // Either code counts as the name being in use; any other failure leaves `taken` false.
    taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    why = systemText(code);
    return nullptr;
  }
  // On success the CRT descriptor takes over the handle, so from here on closing the descriptor
  // also closes the handle.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    why = "can't open the new file";
    CloseHandle(handle);
    // The file was already created, so it is deleted rather than left behind empty.
    DeleteFileA(path.c_str());
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) {
    why = "can't open the new file";
    // The descriptor, and with it the unshared handle, is closed before the delete.
    _close(fd);
    DeleteFileA(path.c_str());
  }
  return file;
}

}  // namespace tesk::platform_impl
