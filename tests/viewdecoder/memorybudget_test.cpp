/*
 * Tests the memory budget from the machine's default limit, through single reservations, to the
 * decoder's reads. The counter in use is shared by the whole process, so the fixture installs a
 * small one before each of its tests and restores the earlier one afterwards. Reservations hold
 * their share for as long as they live, and the tests use scopes and resets to decide when shares
 * return.
 */
#include "viewdecoder/memorybudget.h"

#include "viewdecoder/atomicmemorycounter.h"
#include "viewdecoder/budgetreservation.h"
#include "viewdecoder/viewdecoder.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The second field of statm is the resident size in pages: 2000 pages of 4096 bytes give
// 8,192,000. If the file cannot be opened the result is 0.
std::uint64_t residentNow() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long size = 0, resident = 0;
    if (statm) {
        EXPECT_EQ(std::fscanf(statm, "%llu %llu", &size, &resident), 2);
        std::fclose(statm);
    }
    return resident * std::uint64_t(::sysconf(_SC_PAGE_SIZE));
}

TEST(MemoryBudgetTest, TheDefaultLimitIsThreeQuartersOfTheMachineLessWhatTheProcessHeld) {
    // Dividing before multiplying keeps the intermediate value within the memory size; 16 GB gives
    // 12 GB.
    const std::uint64_t share =
        std::uint64_t(::sysconf(_SC_PHYS_PAGES)) * std::uint64_t(::sysconf(_SC_PAGE_SIZE)) / 4 * 3;
    // The lower bound below takes off at most half the share, so the unsigned subtraction cannot
    // wrap in a process larger than the share.
    const std::uint64_t limit = MemoryBudget::defaultBytes();
    EXPECT_LT(limit, share) << "the process holds some memory already";
    // The process held no more when the limit was first asked than now.
    EXPECT_GE(limit, share - std::min(residentNow(), share / 2));
    EXPECT_EQ(MemoryBudget::defaultBytes(), limit) << "asked once for the process";
    EXPECT_EQ(MemoryBudget::bytes(), limit) << "the budget's own counter has it";
}

// Installs a counter of its own for the test, and the previous one back after it.
class MemoryBudgetCounter : public testing::Test {
protected:
    void SetUp() override { MemoryBudget::setCounter(m_counter); }
    void TearDown() override { MemoryBudget::setCounter(m_previous); }

    // Read while the fixture is constructed, before SetUp replaces the counter; later it would
    // name the test's own.
    const std::shared_ptr<MemoryCounter> m_previous = MemoryBudget::counter();
    const std::shared_ptr<AtomicMemoryCounter> m_counter = std::make_shared<AtomicMemoryCounter>(100);
};

TEST_F(MemoryBudgetCounter, ReservationsSideBySideAddUpAgainstOneLimit) {
    EXPECT_EQ(MemoryBudget::bytes(), 100u);
    auto first = std::make_unique<BudgetReservation>(60);
    EXPECT_TRUE(first->isGranted());
    {
        // 60 + 41 passes the limit by one, while 60 + 40 fills it exactly. The second is granted
        // only if the refused 41 left nothing behind.
        const BudgetReservation over(41);
        EXPECT_FALSE(over.isGranted());
        const BudgetReservation rest(40);
        EXPECT_TRUE(rest.isGranted());
        EXPECT_EQ(m_counter->held(), 100u);
        EXPECT_FALSE(BudgetReservation(1).isGranted());
    }
    EXPECT_EQ(m_counter->held(), 60u) << "a refused share counts nothing";
    first.reset();
    EXPECT_EQ(m_counter->held(), 0u);
    // The temporaries live for one statement, so the full 100 is free again on the next line.
    EXPECT_FALSE(BudgetReservation(101).isGranted());
    EXPECT_TRUE(BudgetReservation(100).isGranted());
}

TEST_F(MemoryBudgetCounter, AShareIsReleasedToTheCounterThatGrantedIt) {
    auto share = std::make_unique<BudgetReservation>(70);
    ASSERT_TRUE(share->isGranted());
    const auto next = std::make_shared<AtomicMemoryCounter>(50);
    // Changes the counter while 70 is still held on the first. Returning that share to the new one
    // would disturb the 50 checked at the end.
    MemoryBudget::setCounter(next);
    EXPECT_EQ(MemoryBudget::bytes(), 50u);
    const BudgetReservation drawn(50);
    EXPECT_TRUE(drawn.isGranted()) << "the next counter holds nothing of the first";
    share.reset();
    EXPECT_EQ(m_counter->held(), 0u);
    EXPECT_EQ(next->held(), 50u);
}

// The decoder's reads reserve from the counter in use and are refused with its limit.
TEST_F(MemoryBudgetCounter, ReadsDrawOnTheCounterInUseAndNameItsLimit) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("view.png");
    QImage picture(1000, 1000, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 230));
    ASSERT_TRUE(picture.save(path, "PNG"));

    // Large enough for either read alone, which the messages below put at 5 MB and 7 MB.
    m_counter->setLimit(8'000'000);
    EXPECT_TRUE(ViewDecoder::readImage(path).has_value());
    EXPECT_TRUE(ViewDecoder::readRgb16(path).has_value());
    EXPECT_EQ(m_counter->held(), 0u) << "a read holds its share while it reads";
    // Leaves 4.5 MB, too little for either full read. The messages still name the whole 8 MB
    // limit, not the remainder.
    const BudgetReservation held(3'500'000);
    ASSERT_TRUE(held.isGranted());
    const auto whole = ViewDecoder::readImage(path);
    ASSERT_FALSE(whole.has_value());
    EXPECT_EQ(whole.error(), "it declares 1000 x 1000 pixels, which need 5 MB, more than the 8 MB that views "
                             "may use (three quarters of this machine's memory)");
    const auto print = ViewDecoder::readRgb16(path);
    ASSERT_FALSE(print.has_value());
    EXPECT_EQ(print.error(), "it declares 1000 x 1000 pixels, which need 7 MB, more than the 8 MB that views "
                             "may use (three quarters of this machine's memory)");
    // The reduced read fits in what is left, so its need follows the requested size.
    const auto reduced = ViewDecoder::readImage(path, QSize(100, 100));
    ASSERT_TRUE(reduced.has_value()) << reduced.error().toStdString();
    EXPECT_EQ(reduced->size(), QSize(100, 100));
}

} // namespace
