// The native platform half: messages go to standard error, there is no cursor,
// files are made and moved with the POSIX calls.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace tesk::platform_impl {

int showMessageBox(void*, const std::string& text, const std::string& caption, unsigned style) {
  std::string title = caption;
  // Captions carry blanks for the window title bar; they mean nothing here.
  while (!title.empty() && title.front() == ' ') title.erase(title.begin());
  while (!title.empty() && title.back() == ' ') title.pop_back();
  std::string body = text;
  for (char& c : body)
    if (c == '\n') c = ' ';
  std::fprintf(stderr, "%s: %s\n", title.empty() ? "tesk" : title.c_str(), body.c_str());
  // Nobody is there to answer a question: take the answer that changes nothing.
  return quietAnswer(style);
}

CursorToken setWaitCursor() { return nullptr; }
void setCursor(CursorToken) {}

bool moveReplacing(const std::string& from, const std::string& to, std::string& why) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  why = std::strerror(errno);
  return false;
}

std::FILE* createNewFile(const std::string& path, unsigned mode, bool& taken, std::string& why) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    taken = errno == EEXIST;
    why = std::strerror(errno);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    why = std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
  }
  return file;
}

}  // namespace tesk::platform_impl
