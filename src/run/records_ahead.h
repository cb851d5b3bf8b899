// Records taken some way ahead of their use. The tables a record names
// (per word, per spelling) are far larger than the cache, and reading them
// one record after the other waits on memory for each; fetched ahead, the
// waits of several records overlap.
#pragma once

#include <cstddef>

#include "run/external_sort.h"

namespace docbase {

// fetch.early(record) is called as a record comes in, fetch.late(record)
// half the look-ahead later, for what the early fetches lead to (a text
// behind a reference).
template <typename Record, typename Fetch>
class RecordsAhead : public RecordStream<Record> {
 public:
  RecordsAhead(RecordStream<Record>& source, Fetch fetch) : source_(source), fetch_(fetch) {}

  bool next(Record& out) override {
    while (!ended_ && count_ < kAhead) {
      Record& in = ring_[(first_ + count_) % kAhead];
      if (!source_.next(in)) {
        ended_ = true;
        break;
      }
      fetch_.early(in);
      ++count_;
    }
    if (count_ == 0) return false;
    out = ring_[first_];
    first_ = (first_ + 1) % kAhead;
    --count_;
    if (count_ > kAhead / 2) fetch_.late(ring_[(first_ + kAhead / 2) % kAhead]);
    return true;
  }

 private:
  static constexpr std::size_t kAhead = 16;
  RecordStream<Record>& source_;
  Fetch fetch_;
  Record ring_[kAhead];
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  bool ended_ = false;
};

// A hint that the memory at address will be read soon.
template <typename T>
void fetch_soon(const T* address) {
  __builtin_prefetch(address);
}

}  // namespace docbase
