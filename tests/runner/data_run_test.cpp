// Runs with a data table and with retries, against a fake local API, the fake driver executable and a fake
// WebDriver server: each profile's steps get its row's values, its secrets never reach a log line or a
// result, a profile without a row is not started, and only profiles that did not start are tried again.
#include "data/data_table.h"
#include "runner/driver_table.h"
#include "runner/runner.h"
#include "support/fake_driver_setup.h"
#include "support/fake_profile_service.h"
#include "support/recording_sleeper.h"

#include "recording_observer.h"
#include "typed_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>

using namespace zelvane;
using namespace zelvane::runner;
using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using Lines = std::vector<std::string>;

namespace {

// Profiles started through the fake driver executable; startsFailing[id] start requests of a profile are
// refused before it starts.
struct DataRun : test::FakeDriverSetup {
    explicit DataRun(const std::string& profiles)
        : FakeDriverSetup(ZELVANE_FAKE_CHROMEDRIVER, std::string(kExecutableSuffix), "zelvane-data-run") {
        installDriver("chromedriver104");
        settings.paths.programDir = programDir;
        settings.FBrennixPort = static_cast<std::uint16_t>(localApi.port());
        test::useTypedList(settings, profiles);
        localApi.onStart([this](const std::string& id) {
            std::lock_guard lock(mutex);
            ++starts[id];
            if (startsFailing[id]-- > 0)
                return FakeResponse{200, R"({"status":"busy"})"};
            return FakeResponse{200, startAnswer()};
        });
    }
    void useTable(const std::string& csv) {
        auto table = data::readDataTable(csv);
        ASSERT_TRUE(table) << table.message();
        settings.data = std::make_shared<const data::DataTable>(std::move(*table));
    }
    void run() {
        TBxZelrunThread runner(settings, observer, strings, sleeper);
        // The pauses' random parts are fixed; the driver port's start is not, so test processes that
        // run side by side do not race for the same port (and type into each other's fake server).
        runner.setRandom([](int bound) {
            static std::mutex mutex;
            static std::mt19937 engine{std::random_device{}()};
            std::lock_guard lock(mutex);
            return bound == 9515 ? static_cast<int>(engine() % 9515) : 0;
        });
        runner.Execute();
    }
    // Every value the WebDriver server was sent to type, joined, per session's requests in order.
    std::string typed() const {
        std::string out;
        for (const auto& r : webDriver.requests())
            if (r.path.ends_with("/value")) {
                const auto body = nlohmann::json::parse(r.body, nullptr, false);
                if (body.is_object() && body.contains("text"))
                    out += body["text"].get<std::string>();
            }
        return out;
    }
    const ProfileResult& result(const std::string& id) const {
        const auto found = std::find_if(observer.profiles.begin(), observer.profiles.end(),
                                        [&](const ProfileResult& p) { return p.profileId == id; });
        EXPECT_NE(found, observer.profiles.end()) << id;
        return *found;
    }

    test::FakeProfileService localApi;
    std::mutex mutex;
    std::map<std::string, int> starts, startsFailing;
    RunSettings settings;
    test::RecordingObserver observer;
    test::RecordingSleeper sleeper;
    StringTable strings{Language::English};
};

bool anyLineHolds(const Lines& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

} // namespace

TEST(DataRun, EachProfileTypesItsRowsValuesAndItsSecretIsMaskedEverywhere) {
    DataRun run("a;b;z");
    run.useTable("profile_id,field,secret_password\na,kw,pw-alpha\nb,kw2,pw-beta\n");
    run.settings.FactionList = R"([{"content":"${field}","type":4},{"content":"${secret_password}/${profile_id}","type":6},)"
                               R"({"content":"x${field}missing","type":4}])";
    run.run();

    EXPECT_EQ(run.typed(), "pw-alpha/apw-beta/b");
    for (const char* secret : {"pw-alpha", "pw-beta"})
        EXPECT_FALSE(anyLineHolds(run.observer.lines, secret)) << secret;
    EXPECT_TRUE(anyLineHolds(run.observer.lines, "FindElementByID :kw2"));
    EXPECT_EQ(std::count(run.observer.lines.begin(), run.observer.lines.end(), "SendKey :***/a"), 1);
    EXPECT_EQ(std::count(run.observer.lines.begin(), run.observer.lines.end(), "Can't find :xkwmissing"), 1);

    const auto& a = run.result("a");
    EXPECT_TRUE(a.started);
    ASSERT_EQ(a.steps.size(), 3u);
    EXPECT_EQ(a.steps[1].content, "${secret_password}/${profile_id}"); // as written
    EXPECT_EQ(a.data, (std::vector<std::pair<std::string, std::string>>{
                          {"profile_id", "a"}, {"field", "kw"}, {"secret_password", "***"}}));
    // A profile the table has no row for (and no defaults row) is not started.
    const auto& z = run.result("z");
    EXPECT_FALSE(z.started);
    EXPECT_EQ(z.error, Reason(ReasonId::NoDataRow));
    EXPECT_EQ(run.starts.count("z"), 0u);
}

TEST(DataRun, ASecretInAReasonIsMaskedAndTheReasonStaysTyped) {
    DataRun run("a");
    run.useTable("profile_id,secret_width\na,pw-alpha\n");
    run.settings.FactionList = R"([{"content":"${secret_width}x600","type":1}])";
    run.run();

    const auto& a = run.result("a");
    ASSERT_EQ(a.steps.size(), 1u);
    // The secret was a detail: the detail is masked, the reason is still the runner's own, in any language.
    EXPECT_EQ(a.steps[0].error, Reason(ReasonId::NotWholeNumber, {"***"}));
    EXPECT_EQ(a.steps[0].error.text(Language::SimplifiedChinese), "“***”不是有效的整数");
    EXPECT_FALSE(anyLineHolds(run.observer.lines, "pw-alpha"));
}

TEST(DataRun, WithoutATableAVariableIsTypedAsWritten) {
    DataRun run("a");
    run.settings.FactionList = R"([{"content":"kw","type":4},{"content":"${x} $${y}","type":6}])";
    run.run();
    EXPECT_EQ(run.typed(), "${x} $${y}");
    EXPECT_TRUE(anyLineHolds(run.observer.lines, "SendKey :${x} $${y}"));
    EXPECT_TRUE(run.result("a").data.empty());
}

TEST(DataRun, OnlyProfilesThatDidNotStartAreTriedAgainAfterTheOthers) {
    DataRun run("late;bad;never;good");
    run.settings.retries = 2;
    run.startsFailing = {{"late", 1}, {"never", 99}};
    // The window size "x" ends the script with a failure: that profile started and is never tried again.
    run.settings.FactionList = R"([{"content":"x,1","type":1}])";
    run.run();

    EXPECT_EQ(run.starts, (std::map<std::string, int>{{"bad", 1}, {"good", 1}, {"late", 2}, {"never", 3}}));
    Lines order;
    for (const auto& p : run.observer.profiles)
        order.push_back(p.profileId);
    EXPECT_EQ(order, (Lines{"bad", "good", "late", "never"}));

    const auto& late = run.result("late");
    EXPECT_TRUE(late.started);
    EXPECT_EQ(late.failedAttempts, (std::vector<Reason>{Reason(ReasonId::ProfileNotStarted, {"busy"})}));
    const auto& never = run.result("never");
    EXPECT_FALSE(never.started);
    EXPECT_EQ(never.failedAttempts.size(), 2u);
    EXPECT_EQ(never.error, Reason(ReasonId::ProfileNotStarted, {"busy"}));
    EXPECT_TRUE(run.result("bad").failedAttempts.empty());
    EXPECT_FALSE(run.result("bad").error.empty());

    EXPECT_TRUE(anyLineHolds(run.observer.lines, "Attempt 2 of 3 to start profile late"));
    EXPECT_TRUE(anyLineHolds(run.observer.lines, "Attempt 3 of 3 to start profile never"));
    EXPECT_FALSE(anyLineHolds(run.observer.lines, "to start profile bad"));
    // Each further attempt waits its pause first (in pieces, for Stop): three attempts, 5 s each.
    const auto pauses = run.sleeper.pauses();
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 200), 3 * kRetryPauseMs / 200);
}
