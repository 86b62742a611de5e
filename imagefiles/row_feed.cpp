/*
 * Runs a reading on its own thread that publishes how many top rows are done; waitFor blocks until
 * enough are, or until -1 marks the file broken.
 */
#include "imagefiles/row_feed.h"

#include <system_error>
#include <utility>

namespace tesk {

std::unique_ptr<RowFeed> RowFeed::start(Reading read) {
  std::unique_ptr<RowFeed> feed(new RowFeed);
  RowFeed* raw = feed.get();
  try {
    feed->thread_ = std::thread([raw, read = std::move(read)] {
      // A failed reading publishes -1, which wakes every waiter and makes waitFor return false.
      if (!read([raw](int32_t rows) { raw->publish(rows); })) raw->publish(-1);
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return feed;
}

RowFeed::~RowFeed() {
  // Joining keeps the raw pointer the thread holds to this feed valid until the reading ends.
  if (thread_.joinable()) thread_.join();
}

bool RowFeed::waitFor(int32_t rows) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return ready_ < 0 || ready_ >= rows; });
  return ready_ >= 0;
}

void RowFeed::publish(int32_t rows) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ready_ = rows;
  }
  changed_.notify_all();
}

}  // namespace tesk
