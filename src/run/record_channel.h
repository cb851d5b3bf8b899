// Records handed from one thread to another in blocks, in their order: a
// reader that works beside the writer instead of after it. At most a few
// blocks wait, so a slow reader holds the writer back rather than the
// memory growing.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "run/external_sort.h"

namespace docbase {

template <typename Record>
class RecordChannel : public RecordStream<Record> {
 public:
  // budget_bytes: what the waiting, filling and reading blocks hold at most.
  explicit RecordChannel(std::size_t budget_bytes)
      : block_(std::max<std::size_t>(1, budget_bytes / (kWaitingBlocks + 2) / sizeof(Record))) {
    filling_.reserve(block_);
  }

  // The writer's side. A record after a stop is dropped.
  void add(const Record& r) {
    filling_.push_back(r);
    if (filling_.size() >= block_) hand_over();
  }
  // No more records: the reader reads to the end of the last block.
  void close() {
    hand_over();
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  // The writer gives up: the reader's next read ends its stream at once.
  void abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
  }

  // The reader's side.
  bool next(Record& out) override {
    if (at_ == reading_.size() && !take_block()) return false;
    out = reading_[at_++];
    return true;
  }
  // The reader gives up: the writer no longer waits, and its records are
  // dropped.
  void stop_reading() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    waiting_.clear();
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t kWaitingBlocks = 4;

  void hand_over() {
    if (filling_.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopped_ || waiting_.size() < kWaitingBlocks; });
    if (stopped_) {
      filling_.clear();
      return;
    }
    waiting_.push_back(std::move(filling_));
    changed_.notify_all();
    lock.unlock();
    filling_ = {};
    filling_.reserve(block_);
  }

  bool take_block() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return abandoned_ || closed_ || !waiting_.empty(); });
    if (abandoned_ || waiting_.empty()) return false;
    reading_ = std::move(waiting_.front());
    waiting_.pop_front();
    changed_.notify_all();
    at_ = 0;
    return true;
  }

  const std::size_t block_;  // records in a block
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<HeldRecords<Record>> waiting_;
  bool closed_ = false;
  bool abandoned_ = false;
  bool stopped_ = false;
  HeldRecords<Record> filling_;  // the writer's
  HeldRecords<Record> reading_;  // the reader's
  std::size_t at_ = 0;
};

}  // namespace docbase
