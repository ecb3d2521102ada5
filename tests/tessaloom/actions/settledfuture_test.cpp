#include "tessaloom/actions/settledfuture.h"

#include <gtest/gtest.h>

#include <QPromise>

#include <memory>
#include <stdexcept>
#include <string>

namespace {
using Outcome = std::expected<int, QString>;

std::string text(const Outcome& outcome) {
    return outcome ? std::to_string(*outcome) : "error: " + outcome.error().toStdString();
}

TEST(SettledFutureTest, EveryEndingCarriesAResult) {
    struct Case {
        const char* name;
        void (*end)(QPromise<Outcome>&);
        Outcome expected;
    };
    const Case cases[] = {
        {"value",
         [](QPromise<Outcome>& p) {
             p.addResult(Outcome(4));
             p.finish();
         },
         Outcome(4)},
        {"error",
         [](QPromise<Outcome>& p) {
             p.addResult(Outcome(std::unexpected(QString("no"))));
             p.finish();
         },
         Outcome(std::unexpected(QString("no")))},
        {"exception",
         [](QPromise<Outcome>& p) {
             p.setException(std::make_exception_ptr(std::runtime_error("boom")));
             p.finish();
         },
         Outcome(std::unexpected(QString("Stage failed: boom")))},
        {"cancelled",
         [](QPromise<Outcome>& p) {
             p.future().cancel();
             p.finish();
         },
         Outcome(std::unexpected(QString("Stage was cancelled")))},
        {"dropped unfinished", [](QPromise<Outcome>&) {},
         Outcome(std::unexpected(QString("Stage was cancelled")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto promise = std::make_unique<QPromise<Outcome>>();
        promise->start();
        QFuture<Outcome> settled = SettledFuture::settle(promise->future(), "Stage");
        c.end(*promise);
        promise.reset();
        ASSERT_TRUE(settled.isFinished());
        ASSERT_EQ(settled.resultCount(), 1);
        EXPECT_EQ(text(settled.result()), text(c.expected));
    }
}
} // namespace
