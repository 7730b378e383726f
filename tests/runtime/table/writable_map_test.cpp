// A writable mapping that grows with its file, the way an index file grows
// under a long run of appends: every byte written through it, before and
// after each growth, is in the file.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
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
    std::map<std::uint64_t, char> written;   // the last byte written at each offset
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
            written[off] = c;
        }
    }
    map.reset();
    for (const auto& [off, c] : written) {
        char got = 0;
        ASSERT_EQ(::pread(fd, &got, 1, static_cast<off_t>(off)), 1);
        EXPECT_EQ(got, c) << "offset " << off;
    }
    ::close(fd);
}

}  // namespace
}  // namespace qv::rt::table::test
