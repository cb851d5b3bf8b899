#include "run/external_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace docbase {
namespace {

using testing::TestEnv;

struct Item {
  std::uint32_t key;
  std::uint32_t arrival;
};

struct ByKey {
  bool operator()(const Item& a, const Item& b) const { return a.key < b.key; }
};

std::vector<Item> random_items(std::size_t n, std::uint32_t distinct_keys) {
  std::mt19937 draw(7);
  std::vector<Item> items;
  for (std::uint32_t i = 0; i < n; ++i) items.push_back({static_cast<std::uint32_t>(draw() % distinct_keys), i});
  return items;
}

template <typename Stream>
std::vector<Item> drain(Stream& stream) {
  std::vector<Item> out;
  Item item;
  while (stream.next(item)) out.push_back(item);
  return out;
}

// Threads sort the parts of each run, which are merged as the run is
// written or read: the result is the one stable sort, spilled or not.
TEST(ExternalSorter, PartsSortedSideBySideGiveTheStableSort) {
  const std::vector<Item> items = random_items(50000, 300);
  std::vector<Item> expected = items;
  std::stable_sort(expected.begin(), expected.end(), ByKey());
  for (std::size_t jobs : {2u, 3u, 8u}) {
    WorkPool pool(jobs);
    for (std::size_t budget : {sizeof(Item) * 12000, sizeof(Item) * 60000}) {
      TestEnv env;
      SpillFiles files(*env.fs);
      ExternalSorter<Item, ByKey> sorter(files, budget);
      sorter.share_work(&pool);
      for (const Item& item : items) sorter.add(item);
      sorter.finish();
      EXPECT_EQ(sorter.run_count() > 0, budget < sizeof(Item) * items.size());
      const std::vector<Item> got = drain(sorter);
      ASSERT_EQ(got.size(), expected.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].arrival, expected[i].arrival) << "jobs " << jobs << ", record " << i;
      }
    }
  }
}

// Budgets from a few records (many runs, merged in several rounds) to all
// in memory; many equal keys test that arrival order is kept among them.
TEST(ExternalSorter, GivesTheStableSortAtEveryBudget) {
  for (std::size_t budget : {std::size_t{8}, sizeof(Item) * 3, sizeof(Item) * 100, std::size_t{1} << 20}) {
    for (std::size_t n : {0u, 1u, 999u, 5000u}) {
      if (n * sizeof(Item) / budget > 1000) continue;  // a file per record: slow, and no new case
      TestEnv env;
      const std::vector<Item> items = random_items(n, 50);
      std::vector<Item> expected = items;
      std::stable_sort(expected.begin(), expected.end(), ByKey());
      SpillFiles files(*env.fs);
      std::vector<Item> got;
      {
        ExternalSorter<Item, ByKey> sorter(files, budget);
        for (const Item& item : items) sorter.add(item);
        sorter.finish();
        if (n * sizeof(Item) > budget) {
          EXPECT_GT(sorter.run_count(), 0u);
        }
        const std::size_t fan_in = ExternalSorter<Item, ByKey>::kFanIn;
        EXPECT_LE(sorter.run_count(), fan_in);
        got = drain(sorter);
      }
      ASSERT_EQ(got.size(), expected.size()) << budget << " " << n;
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(got[i].key, expected[i].key);
        EXPECT_EQ(got[i].arrival, expected[i].arrival) << "budget " << budget << " at " << i;
      }
      // Every temporary file is gone once the sorter is.
      EXPECT_EQ(files.live_count(), 0u);
      EXPECT_EQ(env.dir.names(), std::vector<std::string>{});
    }
  }
}

// Without ties (every key distinct) the plain sort serves; spilled or not,
// the merge gives the one order.
TEST(ExternalSorter, WithoutTiesGivesTheSortedOrderAtEveryBudget) {
  for (std::size_t budget : {sizeof(Item) * 5, std::size_t{1} << 20}) {
    TestEnv env;
    std::vector<Item> items = random_items(2000, 1);
    std::mt19937 draw(11);
    for (Item& item : items) item.key = static_cast<std::uint32_t>(draw());
    SpillFiles files(*env.fs);
    ExternalSorter<Item, ByKey, Ties::none> sorter(files, budget);
    for (const Item& item : items) sorter.add(item);
    sorter.finish();
    std::sort(items.begin(), items.end(), ByKey());
    const std::vector<Item> got = drain(sorter);
    ASSERT_EQ(got.size(), items.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].arrival, items[i].arrival);
  }
}

// A budget of one record makes a run of every record: the runs merge while
// they come, so that the files alive at once stay a few per run size, and
// the order is still the stable one.
TEST(ExternalSorter, KeepsFewFilesAliveHoweverManyRuns) {
  TestEnv env;
  const std::size_t n = 5000;  // three sizes of runs: 1, 32 and 1024 records
  const std::vector<Item> items = random_items(n, 20);
  std::vector<Item> expected = items;
  std::stable_sort(expected.begin(), expected.end(), ByKey());
  SpillFiles files(*env.fs);
  ExternalSorter<Item, ByKey> sorter(files, sizeof(Item));
  const std::size_t fan_in = ExternalSorter<Item, ByKey>::kFanIn;
  std::size_t most_alive = 0;
  for (const Item& item : items) {
    sorter.add(item);
    most_alive = std::max(most_alive, files.live_count());
  }
  sorter.finish();
  EXPECT_LE(most_alive, 3 * (fan_in - 1) + 1);
  EXPECT_LE(files.live_count(), fan_in);
  const std::vector<Item> got = drain(sorter);
  ASSERT_EQ(got.size(), n);
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(got[i].arrival, expected[i].arrival) << i;
}

TEST(Spool, GivesBackTheRecordsInOrderWhetherSpilledOrNotAndAsOftenAsRead) {
  for (std::size_t budget : {sizeof(Item), sizeof(Item) * 7, std::size_t{1} << 20}) {
    TestEnv env;
    const std::vector<Item> items = random_items(1000, 1000);
    SpillFiles files(*env.fs);
    {
      Spool<Item> spool(files, budget);
      for (const Item& item : items) spool.add(item);
      EXPECT_EQ(spool.size(), items.size());
      EXPECT_EQ(files.live_count(), budget < (std::size_t{1} << 20) ? 1u : 0u);
      // Read twice, the second time from a reading stopped half-way.
      spool.rewind();
      Item first_half;
      for (std::size_t i = 0; i < items.size() / 2; ++i) ASSERT_TRUE(spool.next(first_half));
      spool.rewind();
      const std::vector<Item> got = drain(spool);
      ASSERT_EQ(got.size(), items.size());
      for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].arrival, items[i].arrival);
    }
    EXPECT_EQ(files.live_count(), 0u);
  }
}

// Lines of any length travel through the runs whole: empty ones, long
// ones, and bytes of every value.
TEST(ExternalSorter, SortsLinesAtEveryBudget) {
  std::mt19937 draw(11);
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    std::string line(draw() % 7 == 0 ? draw() % 5000 : draw() % 12, '\0');
    for (char& c : line) c = static_cast<char>(draw() % 256);
    lines.push_back(line);
  }
  std::vector<std::string> expected = lines;
  std::sort(expected.begin(), expected.end());
  for (std::size_t budget : {std::size_t{1}, std::size_t{4096}, std::size_t{1} << 16,
                             std::size_t{1} << 24}) {
    TestEnv env;
    SpillFiles files(*env.fs);
    std::vector<std::string> got;
    {
      ExternalSorter<std::string, std::less<>, Ties::none> sorter(files, budget);
      for (const std::string& line : lines) sorter.add(line);
      sorter.finish();
      EXPECT_EQ(sorter.run_count() > 0, budget < (std::size_t{1} << 24)) << budget;
      std::string line;
      while (sorter.next(line)) got.push_back(line);
    }
    EXPECT_TRUE(got == expected) << "budget " << budget;
    EXPECT_EQ(files.live_count(), 0u);
  }
}

// Files a stage still held when it was left half-way go with the run.
TEST(SpillFiles, RemovesWhatIsLeftWhenItDies) {
  TestEnv env;
  {
    SpillFiles files(*env.fs);
    const std::string name = files.create();
    SpillWriter writer(*env.fs, name, kSpillBlock);
    writer.write("abc", 3);
    writer.close();
    EXPECT_EQ(name, "docbase_1:tmp");
    EXPECT_TRUE(env.dir.exists(name));
    // No listing shows it.
    std::vector<DirEntry> listed;
    ASSERT_EQ(env.fs->list("", &listed), FsStatus::ok);
    EXPECT_TRUE(listed.empty());
  }
  EXPECT_FALSE(env.dir.exists("docbase_1:tmp"));
}

// A name whose file is there, another owner's, is passed over.
TEST(SpillFiles, PassesOverTheNamesOfFilesThatAreThere) {
  TestEnv env;
  env.dir.write("docbase_1:tmp", "another owner's");
  {
    SpillFiles files(*env.fs);
    EXPECT_EQ(files.create(), "docbase_2:tmp");
    EXPECT_EQ(files.create(), "docbase_3:tmp");
  }
  EXPECT_EQ(env.dir.read("docbase_1:tmp"), "another owner's");
}

}  // namespace
}  // namespace docbase
