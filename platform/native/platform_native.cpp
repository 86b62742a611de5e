// The native platform half: messages go to standard error, there is no cursor.
#include <cstdio>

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

bool moveReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace tesk::platform_impl
