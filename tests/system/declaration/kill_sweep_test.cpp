// A registration and its first save killed at every call that changes what
// is on the disk, in turn (bench/kill_sweep runs every system call).
#include <gtest/gtest.h>

#include "../../../bench/kill_sweep.hpp"
#include "system/system_fixture.hpp"

namespace qv::declaration::testing {
namespace {

TEST(KillSweep, ARegistrationAndItsFirstSaveKilledAnywhereLoseNothingAndLeaveNoFault) {
    test_support::TempFolder dir("qvsweep");
    bench::sweep::Options o;
    o.dir = dir.path();
    o.data = std::string(QV_SOURCE_DIR) + "/data";
    const bench::sweep::Report r = bench::sweep::run(o);
    if (!r.traced) GTEST_SKIP() << "this system lets no process trace another";
    std::string faults;
    for (const std::string& f : r.faults) faults += f + "\n";
    EXPECT_EQ(faults, "");
    EXPECT_GT(r.kills, 100) << "kill points of the run: " << r.points;
    std::printf("%ld kills, %ld tables checked, %zu faults\n", r.kills, r.tables_checked, r.faults.size());
}

}  // namespace
}  // namespace qv::declaration::testing
