// Sorting and spooling records within a memory budget.
//
// Records are held in memory up to the budget; above it they go to
// temporary files (run/spill_files.h). A record travels through the files
// by its SpillCodec: fixed-size records as their bytes, lines as their
// length and bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/large_blocks.h"
#include "run/spill_files.h"
#include "run/work_pool.h"

namespace docbase {

// Records held in memory: a sorter's or spool's share of the budget, in
// large blocks once it grows.
template <typename Record>
using HeldRecords = std::vector<Record, LargeBlockAllocator<Record>>;

// A fixed-size record: trivially copyable, it travels as its bytes.
template <typename Record>
struct SpillCodec {
  static_assert(std::is_trivially_copyable_v<Record>);
  static std::size_t held_bytes(const Record&) { return sizeof(Record); }
  static void write_all(SpillWriter& out, const HeldRecords<Record>& records) {
    out.write(records.data(), records.size() * sizeof(Record));
  }
  static void write(SpillWriter& out, const Record& r) { out.write(&r, sizeof(Record)); }
  static bool read(SpillReader& in, Record& r) { return in.read(&r, sizeof(Record)); }
};

// A line: its length, then its bytes.
template <>
struct SpillCodec<std::string> {
  static std::size_t held_bytes(const std::string& line) { return sizeof(std::string) + line.size(); }
  static void write_all(SpillWriter& out, const HeldRecords<std::string>& lines) {
    for (const std::string& line : lines) write(out, line);
  }
  static void write(SpillWriter& out, const std::string& line) {
    const std::uint64_t size = line.size();
    out.write(&size, sizeof size);
    out.write(line.data(), line.size());
  }
  static bool read(SpillReader& in, std::string& line) {
    std::uint64_t size = 0;
    if (!in.read(&size, sizeof size)) return false;
    line.resize(size);
    return in.read(line.data(), line.size());
  }
};

// Makes room for one more record, never beyond limit records (doubling
// would overshoot the budget). Once the records need a large block, the
// block takes the whole limit at once: its pages cost nothing until they
// are touched, where growing by copies would touch twice the memory.
template <typename Record>
void grow_within(HeldRecords<Record>& records, std::size_t limit) {
  if (records.size() < records.capacity()) return;
  std::size_t room = std::min(limit, std::max<std::size_t>(1024, records.capacity() * 2));
  if (room * sizeof(Record) >= kLargeBlockThreshold) room = limit;
  records.reserve(room);
}

// A sequence of records, read once.
template <typename Record>
class RecordStream {
 public:
  virtual ~RecordStream() = default;
  // The next record; false at the end.
  virtual bool next(Record& out) = 0;
};

// Records kept in their order of arrival: in memory up to the budget, then
// in one temporary file as well. Read back as a stream, as often as needed.
template <typename Record>
class Spool : public RecordStream<Record> {
  static_assert(std::is_trivially_copyable_v<Record>);

 public:
  Spool(SpillFiles& files, std::size_t budget_bytes)
      : files_(files), limit_(std::max<std::size_t>(1, budget_bytes / sizeof(Record))) {}
  ~Spool() override {
    if (!name_.empty()) files_.release(name_);
  }

  void add(const Record& r) {
    if (memory_.size() >= limit_) spill();
    grow_within(memory_, limit_);
    memory_.push_back(r);
    ++count_;
  }
  std::uint64_t size() const { return count_; }

  // Starts a reading from the first record; no records may be added after
  // the first.
  void rewind() {
    if (writer_) {
      // All to the file: the budget's memory is free while the records are
      // read back.
      spill();
      HeldRecords<Record>().swap(memory_);
      writer_->close();
      writer_.reset();
    }
    if (!name_.empty()) reader_ = std::make_unique<SpillReader>(files_.fs(), name_, kSpillBlock);
    at_ = 0;
  }

  bool next(Record& out) override {
    if (reader_ && reader_->read(&out, sizeof(Record))) return true;
    if (at_ >= memory_.size()) return false;
    out = memory_[at_++];
    return true;
  }

 private:
  void spill() {
    if (!writer_) {
      name_ = files_.create();
      writer_ = std::make_unique<SpillWriter>(files_.fs(), name_, kSpillBlock);
    }
    writer_->write(memory_.data(), memory_.size() * sizeof(Record));
    memory_.clear();
  }

  SpillFiles& files_;
  std::size_t limit_;
  HeldRecords<Record> memory_;
  std::uint64_t count_ = 0;
  std::string name_;
  std::unique_ptr<SpillWriter> writer_;
  std::unique_ptr<SpillReader> reader_;
  std::size_t at_ = 0;
};

// An external sort: runs of at most the budget sorted in memory, spilled to
// temporary files, and merged as one stream. Stable (records that compare
// equal keep their order of arrival) unless told that no two records
// compare equal, which spares the stable sort's extra buffer.
//
// The runs are merged while they come, so that few files are alive at
// once whatever the input: kFanIn runs of one size become one run of the
// next, a run of each size takes kFanIn times the records of the size
// below, and at most kFanIn - 1 runs of each size wait. Every record is
// read and written once per size it passes through.
enum class Ties { keep_arrival_order, none };

template <typename Record, typename Less, Ties ties = Ties::keep_arrival_order>
class ExternalSorter : public RecordStream<Record> {
  using Codec = SpillCodec<Record>;

 public:
  static constexpr std::size_t kFanIn = 32;

  ExternalSorter(SpillFiles& files, std::size_t budget_bytes, Less less = Less())
      : files_(files),
        less_(std::move(less)),
        budget_(budget_bytes),
        limit_(std::max<std::size_t>(1, budget_bytes / sizeof(Record))) {}
  ~ExternalSorter() override {
    merge_.reset();
    for (const Run& run : runs_) files_.release(run.name);
  }
  ExternalSorter(const ExternalSorter&) = delete;
  ExternalSorter& operator=(const ExternalSorter&) = delete;

  void add(Record r) {
    const std::size_t bytes = Codec::held_bytes(r);
    if (!memory_.empty() && held_ + bytes > budget_) spill();
    grow_within(memory_, limit_);
    memory_.push_back(std::move(r));
    held_ += bytes;
  }

  // Ends the adding and starts the merge; no records may be added after it.
  void finish() {
    if (runs_.empty()) {
      sort_memory();
      return;
    }
    if (!memory_.empty()) spill();
    HeldRecords<Record>().swap(memory_);
    // The last runs first, they are the smallest; consecutive runs, so that
    // records of equal keys stay in their order of arrival.
    while (runs_.size() > kFanIn) merge_last(std::min(kFanIn, runs_.size() - kFanIn + 1));
    std::vector<std::string> names;
    for (const Run& run : runs_) names.push_back(run.name);
    merge_ = std::make_unique<Merge>(files_.fs(), names, less_);
  }

  bool next(Record& out) override {
    if (merge_) return merge_->next(out);
    return next_in_memory(out);
  }

  std::size_t run_count() const { return runs_.size(); }

  // Threads that may sort parts of each run side by side; the parts are
  // merged as the run is written or read, so no record is held twice.
  void share_work(WorkPool* pool) { pool_ = pool; }

 private:
  // A k-way merge of sorted runs; ties go to the earlier run.
  class Merge {
   public:
    Merge(FileSystem& fs, const std::vector<std::string>& runs, const Less& less)
        : less_(less), heads_(runs.size()) {
      for (const std::string& run : runs) {
        readers_.push_back(std::make_unique<SpillReader>(fs, run, kSpillBlock));
      }
      for (std::size_t i = 0; i < runs.size(); ++i) {
        if (Codec::read(*readers_[i], heads_[i])) heap_.push_back(i);
      }
      std::make_heap(heap_.begin(), heap_.end(), later());
    }

    bool next(Record& out) {
      if (heap_.empty()) return false;
      std::pop_heap(heap_.begin(), heap_.end(), later());
      const std::size_t i = heap_.back();
      out = std::move(heads_[i]);
      if (Codec::read(*readers_[i], heads_[i])) {
        std::push_heap(heap_.begin(), heap_.end(), later());
      } else {
        heap_.pop_back();
      }
      return true;
    }

   private:
    // The heap's order: the greatest element is the one to take next.
    auto later() const {
      return [this](std::size_t a, std::size_t b) {
        if (less_(heads_[a], heads_[b])) return false;
        if (less_(heads_[b], heads_[a])) return true;
        return a > b;
      };
    }

    const Less& less_;
    std::vector<std::unique_ptr<SpillReader>> readers_;
    std::vector<Record> heads_;
    std::vector<std::size_t> heap_;
  };

  // Sorts the records in memory: in parts side by side when threads are
  // given and the records are many, each part a stretch of the arrival
  // order, so that taking equal records from the earlier part first keeps
  // them stable.
  void sort_memory() {
    const std::size_t count = memory_.size();
    std::size_t parts = 1;
    if (pool_ != nullptr && count >= kSmallestPart * 2) {
      parts = std::min({pool_->jobs(), kMostParts, count / kSmallestPart});
    }
    part_end_.clear();
    part_at_.clear();
    for (std::size_t p = 0; p < parts; ++p) {
      part_at_.push_back(count * p / parts);
      part_end_.push_back(count * (p + 1) / parts);
    }
    const auto sort_part = [this](std::size_t p) {
      const auto from = memory_.begin() + static_cast<std::ptrdiff_t>(part_at_[p]);
      const auto to = memory_.begin() + static_cast<std::ptrdiff_t>(part_end_[p]);
      if constexpr (ties == Ties::none) {
        std::sort(from, to, less_);
      } else {
        std::stable_sort(from, to, less_);
      }
    };
    if (parts == 1) {
      sort_part(0);
    } else {
      pool_->run(parts, sort_part);
    }
  }

  // The next record of the sorted parts in memory; ties go to the earlier
  // part.
  bool next_in_memory(Record& out) {
    std::size_t best = part_at_.size();
    for (std::size_t p = 0; p < part_at_.size(); ++p) {
      if (part_at_[p] == part_end_[p]) continue;
      if (best == part_at_.size() || less_(memory_[part_at_[p]], memory_[part_at_[best]])) best = p;
    }
    if (best == part_at_.size()) return false;
    out = std::move(memory_[part_at_[best]++]);
    return true;
  }

  void spill() {
    sort_memory();
    const std::string name = files_.create();
    SpillWriter writer(files_.fs(), name, kSpillBlock);
    if (part_at_.size() == 1) {
      Codec::write_all(writer, memory_);
    } else {
      Record r;
      while (next_in_memory(r)) Codec::write(writer, r);
    }
    writer.close();
    runs_.push_back({name, 0});
    memory_.clear();
    held_ = 0;
    // The sizes fall from the first run to the last, so the last kFanIn
    // runs are of one size when they are of the last one's.
    while (runs_.size() >= kFanIn && runs_[runs_.size() - kFanIn].size == runs_.back().size) {
      merge_last(kFanIn);
    }
  }

  // Merges the last count runs into one.
  void merge_last(std::size_t count) {
    const auto from = runs_.end() - static_cast<std::ptrdiff_t>(count);
    std::vector<std::string> names;
    for (auto run = from; run != runs_.end(); ++run) names.push_back(run->name);
    const Run merged{files_.create(), from->size + 1};
    {
      Merge merge(files_.fs(), names, less_);
      SpillWriter writer(files_.fs(), merged.name, kSpillBlock);
      Record r;
      while (merge.next(r)) Codec::write(writer, r);
      writer.close();
    }
    for (const std::string& name : names) files_.release(name);
    runs_.erase(from, runs_.end());
    runs_.push_back(merged);
  }

  // A sorted run in its temporary file; size: the merges it went through.
  struct Run {
    std::string name;
    int size = 0;
  };

  // A part sorted on a thread of its own is at least this long.
  static constexpr std::size_t kSmallestPart = 4096;
  static constexpr std::size_t kMostParts = 8;

  SpillFiles& files_;
  Less less_;
  std::size_t budget_;
  std::size_t limit_;  // records held at most
  HeldRecords<Record> memory_;
  std::size_t held_ = 0;  // bytes the held records take
  // The sorted parts of memory_: where each goes on, and where it ends.
  std::vector<std::size_t> part_at_, part_end_;
  std::vector<Run> runs_;  // in order of arrival
  std::unique_ptr<Merge> merge_;
  WorkPool* pool_ = nullptr;
};

}  // namespace docbase
