// The slow mirror itself: what it shows is the source's, nothing can be written through it,
// its delays are really waited, and a reader killed in the middle of a read never holds up the
// unmount. Skipped where FUSE mounts cannot be made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "slow_mirror.h"
#include "test_folder.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 16);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class SlowMirrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = SlowMirror::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    source_ = MakeTemporaryFolder("tundralux-mirror-source");
    ASSERT_FALSE(source_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    if (!source_.empty()) std::filesystem::remove_all(source_, ignored);
  }
  // The mirror of source_, or a skip when the system refuses the mount.
  std::unique_ptr<SlowMirror> Mount(SlowMirrorOptions options) {
    auto mirror = std::make_unique<SlowMirror>(TUNDRALUX_SLOW_MIRROR, source_, options);
    if (!mirror->Mounted()) {
      if (mirror->Refused()) {
        refused_ = "the system refused the FUSE mount: " + mirror->Problem();
      } else {
        ADD_FAILURE() << "the slow mirror did not mount: " << mirror->Problem();
      }
      return nullptr;
    }
    return mirror;
  }
  std::filesystem::path source_;
  std::string refused_;
};

TEST_F(SlowMirrorTest, ShowsTheSourceAndRefusesWrites) {
  WriteBytes(source_ / "photo.jpg", 300 * 1024 + 17, 1);  // several reads, a ragged end
  std::ofstream(source_ / "empty.txt").close();
  std::filesystem::create_directory(source_ / "album");
  WriteBytes(source_ / "album" / "inner.bmp", 5000, 2);
  std::filesystem::create_symlink("photo.jpg", source_ / "link.jpg");
  auto mirror = Mount({.readDelayMs = 1, .metaDelayMs = 0});
  if (!refused_.empty()) GTEST_SKIP() << refused_;
  ASSERT_TRUE(mirror);
  const std::filesystem::path seen = mirror->MountPoint();

  EXPECT_EQ(Names(seen), Names(source_));
  for (const char* name : {"photo.jpg", "empty.txt", "album/inner.bmp", "link.jpg"}) {
    EXPECT_EQ(Bytes(seen / name), Bytes(source_ / name)) << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(seen / "link.jpg"));
  EXPECT_EQ(std::filesystem::read_symlink(seen / "link.jpg"), "photo.jpg");
  EXPECT_TRUE(std::filesystem::is_directory(seen / "album"));
  EXPECT_EQ(std::filesystem::file_size(seen / "photo.jpg"), 300 * 1024 + 17);
  // Reads from any offset, as a decoder that seeks does.
  const int file = open((seen / "photo.jpg").c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  std::string middle(70000, '\0');
  EXPECT_EQ(pread(file, middle.data(), middle.size(), 100000), 70000);
  close(file);
  EXPECT_EQ(middle, Bytes(source_ / "photo.jpg").substr(100000, 70000));

  struct Write {
    const char* what;
    std::function<int()> attempt;
  };
  const Write writes[] = {
      {"open for writing", [&] { return open((seen / "photo.jpg").c_str(), O_WRONLY); }},
      {"create", [&] { return open((seen / "new.txt").c_str(), O_WRONLY | O_CREAT, 0644); }},
      {"mkdir", [&] { return mkdir((seen / "new").c_str(), 0755); }},
      {"unlink", [&] { return unlink((seen / "empty.txt").c_str()); }},
  };
  for (const Write& write : writes) {
    errno = 0;
    const int result = write.attempt();
    if (result >= 0 && std::string(write.what) != "mkdir" && std::string(write.what) != "unlink") {
      close(result);
    }
    EXPECT_LT(result, 0) << write.what;
    EXPECT_EQ(errno, EROFS) << write.what;
  }
  EXPECT_EQ(Names(source_).size(), 4u);
  EXPECT_TRUE(mirror->Unmount());
  EXPECT_FALSE(FuseMountedAt(seen));
}

// The delays are the mirror's purpose: a lower bound, which waiting guarantees.
TEST_F(SlowMirrorTest, WaitsOnEveryReadOfAtMost64KiBAndOnMetadata) {
  WriteBytes(source_ / "big.jpg", 1024 * 1024, 3);
  auto mirror = Mount({.readDelayMs = 20, .metaDelayMs = 30});
  if (!refused_.empty()) GTEST_SKIP() << refused_;
  ASSERT_TRUE(mirror);

  const Clock::time_point statStart = Clock::now();
  struct stat info {};
  ASSERT_EQ(stat((mirror->MountPoint() / "big.jpg").c_str(), &info), 0);
  EXPECT_GE(Clock::now() - statStart, 30ms);

  const int file = open((mirror->MountPoint() / "big.jpg").c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  std::string bytes(1024 * 1024, '\0');
  const Clock::time_point readStart = Clock::now();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = read(file, bytes.data() + done, bytes.size() - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  const auto readTime = Clock::now() - readStart;
  close(file);
  EXPECT_EQ(done, bytes.size());
  // 1 MiB in pieces of at most 64 KiB, 20 ms each.
  EXPECT_GE(readTime, 16 * 20ms);
  // A second read of the same file is as slow: nothing is kept by the kernel.
  const Clock::time_point againStart = Clock::now();
  EXPECT_EQ(Bytes(mirror->MountPoint() / "big.jpg").size(), bytes.size());
  EXPECT_GE(Clock::now() - againStart, 16 * 20ms);
}

// A reader killed while it waits for a read that would take a minute: it ends at once, and the
// mount goes without waiting for the read. The limits only catch a hang.
TEST_F(SlowMirrorTest, AKilledReaderDoesNotHoldUpTheUnmount) {
  WriteBytes(source_ / "big.jpg", 512 * 1024, 4);
  auto mirror = Mount({.readDelayMs = 60000, .metaDelayMs = 0});
  if (!refused_.empty()) GTEST_SKIP() << refused_;
  ASSERT_TRUE(mirror);
  ChildOptions options;
  options.arguments = {"/bin/cat", (mirror->MountPoint() / "big.jpg").string()};
  options.logPath = "/dev/null";
  ChildProcess reader(options);
  ASSERT_TRUE(reader.Started());
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(reader.Running()) << "the read should still be waiting";
  reader.Signal(SIGKILL);
  EXPECT_TRUE(reader.WaitForExit(20s)) << "the killed reader hangs in its read";
  const std::filesystem::path mountPoint = mirror->MountPoint();
  EXPECT_TRUE(mirror->Unmount());
  EXPECT_FALSE(FuseMountedAt(mountPoint));
}

TEST(SlowMirrorUsage, RefusesWrongArguments) {
  const std::filesystem::path folder = MakeTemporaryFolder("tundralux-mirror-usage");
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {{}, 2},
      {{folder.string()}, 2},
      {{folder.string(), folder.string(), "--read-delay-ms"}, 2},
      {{folder.string(), folder.string(), "--read-delay-ms", "-5"}, 2},
      {{folder.string(), folder.string(), "--meta-delay-ms", "12x"}, 2},
      {{folder.string(), folder.string(), "--fast"}, 2},
      {{(folder / "missing").string(), folder.string()}, 1},
  };
  for (const Case& c : cases) {
    ChildOptions options;
    options.arguments = {TUNDRALUX_SLOW_MIRROR};
    options.arguments.insert(options.arguments.end(), c.arguments.begin(), c.arguments.end());
    options.logPath = (folder / "log").string();
    ChildProcess daemon(options);
    EXPECT_EQ(daemon.WaitForExit(10s), c.status) << testing::PrintToString(c.arguments);
  }
  EXPECT_FALSE(FuseMountedAt(folder));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace e2e
