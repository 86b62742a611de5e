// A picture whose rows are still being read on a thread of its own: its
// planes have their size, and rows fill in from the top while the caller
// goes on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tesk {

class RowFeed {
 public:
  // The reading: it tells `rowsDone` of each band of rows it finishes, from
  // the top, and returns false when the file turns out broken.
  using Reading = std::function<bool(const std::function<void(int32_t)>& rowsDone)>;

  // Runs `read` on a thread of its own; null when no thread can be started.
  static std::unique_ptr<RowFeed> start(Reading read);

  ~RowFeed();  // waits for the reading to end

  // Waits until the first `rows` rows are there; false once the file has
  // turned out broken (its planes are then not to be used).
  bool waitFor(int32_t rows);

 private:
  RowFeed() = default;
  void publish(int32_t rows);

  std::mutex lock_;
  std::condition_variable changed_;
  int32_t ready_ = 0;  // rows there, -1 when broken
  std::thread thread_;
};

}  // namespace tesk
