/*
 * Checks the rules for lending the database connection to another thread: lending is refused
 * inside a transaction, and while a lease is out, other threads' writes and lends wait. Each
 * borrower thread receives the lease by move and ends it by moving it into a local variable that
 * dies with the thread's function body.
 */
#include "database_test_support.h"

#include "domain/errors/state_error.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace vantiro {
namespace {

using testing_support::DatabaseTest;

class ConnectionLeaseTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        db().exec("CREATE TABLE marks (name TEXT NOT NULL)");
    }

    void mark(const std::string& name) {
        auto insert = manager->statement("INSERT INTO marks (name) VALUES (?)");
        insert->bind(1, name);
        insert->exec();
    }

    long long marks(const std::string& name) { return scalar("SELECT COUNT(*) FROM marks WHERE name = ?", name); }
};

TEST_F(ConnectionLeaseTest, LendingInsideATransaction_ThrowsAndTheTransactionGoesOn) {
    manager->transaction([&] {
        // The refusal must not disturb the open transaction: the row written after it still
        // commits.
        EXPECT_THROW(static_cast<void>(manager->lendConnection()), StateError);
        mark("inside");
    });
    EXPECT_EQ(marks("inside"), 1);
}

TEST_F(ConnectionLeaseTest, WhileLent_TheLendersWriteWaitsAndIsNotPartOfTheBorrowersRollback) {
    std::atomic<bool> inside{false};
    // The lease is taken on this thread while the lambda is being built, so it is already held
    // before the borrower starts. The lambda is mutable because the lease is later moved out of
    // it.
    std::thread borrower([this, &inside, lease = manager->lendConnection()]() mutable {
        try {
            manager->transaction([&] {
                mark("borrower");
                inside = true;
                // Gives the lender time to ask for the connection while this transaction is open.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                throw std::runtime_error("borrower fails");
            });
        } catch (const std::runtime_error&) {
        }
        DatabaseManager::ConnectionLease ended = std::move(lease);
    });
    // Goes on once the borrower has written its row and its transaction is open, so that the
    // lender's write really meets one.
    while (!inside) {
        std::this_thread::yield();
    }
    mark("lender"); // waits for the lease, then commits on its own
    borrower.join();

    EXPECT_EQ(marks("borrower"), 0);
    EXPECT_EQ(marks("lender"), 1);
    EXPECT_FALSE(manager->inTransaction());
}

TEST_F(ConnectionLeaseTest, ASecondLend_WaitsForTheFirstLeaseToEnd) {
    std::atomic<bool> firstEnded{false};
    std::thread borrower([&firstEnded, lease = manager->lendConnection()]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        firstEnded = true;
        DatabaseManager::ConnectionLease ended = std::move(lease);
    });
    DatabaseManager::ConnectionLease second = manager->lendConnection();
    // The flag is set just before the first lease ends. A second lend that did not wait would get
    // here during the 50 ms sleep and find it false.
    EXPECT_TRUE(firstEnded);
    borrower.join();
}

} // namespace
} // namespace vantiro
