// Files the program holds stay the user's: while each of its readers holds a picture (the
// cells' and the prefetch's decode, the viewer's, a whole-file read, an identity lookup),
// another program renames, saves and deletes it, and each of those succeeds. (Linux never
// refuses them; on Windows they depend on the sharing the program's handles allow.)
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "launcher_fixture.h"
#include "picture_files.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Takes every row, reserves whatever it is asked.
class TakeAll final : public platform::PictureRowSink {
 public:
  void WantRows(std::uint32_t, std::uint32_t height, std::vector<std::uint32_t>& rows,
                std::vector<std::uint32_t>&) override {
    for (std::uint32_t row = 0; row < height; ++row) rows.push_back(row);
  }
  void TakeRow(std::uint32_t, const std::uint8_t*) override {}
  bool Cancelled() const override { return false; }
  bool Reserve(std::uint64_t) override { return true; }
};

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

using SharedFileTest = LauncherTest;

TEST_F(SharedFileTest, AFileHeldByAReaderCanBeRenamedSavedAndDeleted) {
  const struct {
    const char* what;
    bool lookup;  // held at the identity lookup rather than at the read
    std::function<void(const std::string&)> read;
  } readers[] = {
      {"a cell's decode", false,
       [](const std::string& path) {
         TakeAll sink;
         platform::DecodePictureRows(path.c_str(), 1'000'000, sink);
       }},
      {"the viewer's decode", false,
       [](const std::string& path) {
         platform::PixelStore pixels;
         std::uint32_t width = 0, height = 0;
         platform::DecodePictureFile(path.c_str(), 1'000'000, pixels, width, height);
       }},
      {"a whole-file read", false,
       [](const std::string& path) {
         std::vector<std::uint8_t> bytes;
         platform::ReadRegularFile(path.c_str(), 1 << 20, bytes);
       }},
      {"an identity lookup", true,
       [](const std::string& path) {
         platform::FileIdentity identity;
         platform::GetFileIdentity(path.c_str(), identity);
       }},
  };
  const struct {
    const char* what;
    std::function<bool(const fs::path&)> act;
  } others[] = {
      {"renamed",
       [](const fs::path& file) {
         std::error_code error;
         fs::rename(file, fs::path(file).replace_extension(".moved"), error);
         return !error;
       }},
      {"saved",
       [](const fs::path& file) {
         std::fstream editor(file, std::ios::binary | std::ios::in | std::ios::out);
         editor << "saved by an editor";
         editor.flush();
         return editor.good();
       }},
      {"deleted",
       [](const fs::path& file) {
         std::error_code error;
         return fs::remove(file, error) && !error;
       }},
  };
  const TestPicture picture = MakePicture(16, 8, [](int x, int) {
    return Rgb{static_cast<std::uint8_t>(x * 10), 40, 80};
  });
  int number = 0;
  for (const auto& reader : readers) {
    for (const auto& other : others) {
      SCOPED_TRACE(std::string(reader.what) + ", " + other.what);
      const std::string name = "held" + std::to_string(++number) + ".bmp";
      const fs::path file = folder_ / name;
      WriteBmp(file, picture, 24, false);
      if (reader.lookup) {
        scripted::HoldMetadataCalls(name);
      } else {
        scripted::HoldFileReads(name);
      }
      std::thread thread(reader.read, file.string());
      const bool held = WaitFor([&] {
        return (reader.lookup ? scripted::HeldMetadataCalls() : scripted::HeldReaders()) == 1;
      });
      EXPECT_TRUE(held);
      EXPECT_TRUE(other.act(file));
      scripted::ReleaseFileReads();
      scripted::ReleaseMetadataCalls();
      thread.join();
    }
  }
}

}  // namespace
