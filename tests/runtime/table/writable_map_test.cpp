// A writable mapping that grows with its file, the way an index file grows
// under a long run of appends: every byte written through it, before and
// after each growth, is in the file.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/table/file_map.hpp"
#include "table_test_util.hpp"

namespace qv::rt::table::test {
namespace {

TEST(WritableMapTest, WritesBeforeAndAfterEachGrowthOfTheFileAllReachIt) {
    TempDir dir;
    const std::string path = dir.file("GROW.cdx");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    WritableMap map;
    std::uint64_t size = 0;
    std::vector<std::pair<std::uint64_t, char>> written;
    const std::vector<char> block(512 * 1024, '\0');
    // The file grows by half a megabyte at a time to 8 MB: the mapping,
    // made for the size first seen and some room, has to grow many times.
    for (int step = 0; step < 16; ++step) {
        ASSERT_EQ(::pwrite(fd, block.data(), block.size(), static_cast<off_t>(size)),
                  static_cast<ssize_t>(block.size()));
        size += block.size();
        for (int k = 0; k < 40; ++k) {
            const std::uint64_t off = (size / 40) * static_cast<std::uint64_t>(k) + static_cast<std::uint64_t>(step);
            const char c = static_cast<char>('A' + (step + k) % 26);
            if (!map.write(fd, size, off, &c, 1)) {
                ASSERT_EQ(::pwrite(fd, &c, 1, static_cast<off_t>(off)), 1);
            }
            written.emplace_back(off, c);
        }
    }
    map.reset();
    // Later writes of the same byte win: check each offset's last value.
    for (std::size_t i = 0; i < written.size(); ++i) {
        bool later = false;
        for (std::size_t j = i + 1; j < written.size() && !later; ++j) later = written[j].first == written[i].first;
        if (later) continue;
        char got = 0;
        ASSERT_EQ(::pread(fd, &got, 1, static_cast<off_t>(written[i].first)), 1);
        EXPECT_EQ(got, written[i].second) << "offset " << written[i].first;
    }
    ::close(fd);
}

}  // namespace
}  // namespace qv::rt::table::test
