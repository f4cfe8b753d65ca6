// The message log on its own: what the line shows as entries come and the
// user acts, the bound on the entries, and entries posted from other
// threads while the main thread collects.

#include "MessageLog.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

namespace {

// One step of a script: post an entry, act, or only move the clock; then
// the line is read at that time.
struct Step {
    // A step either posts, acts or waits. It posts at level and text, then shows the expected line
    // text, or null when no line should show, and the expected opacity.
    enum Kind { post, act, wait } kind;
    ofLogLevel level = OF_LOG_NOTICE;
    const char* text = "";
    uint64_t ms = 0;    // the clock moves by this before the step
    const char* shown;  // the line's text after the step; null: no line
    float opacity = 1;
};

}  // namespace

TEST(MessageLog, TheLineFadesForNoticesAndWarningsAndAnErrorStaysUntilTheUserActs) {
    // hold and fade come from MessageLog itself, so the scripts keep working if those times
    // change.
    constexpr uint64_t hold = MessageLog::holdMs, fade = MessageLog::fadeMs;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // For example, a notice posted at 100000 shows at full opacity through hold ms. After fade/2
    // more its opacity is 0.5, and after a further fade/2 it is gone.
    const std::vector<Case> cases = {
        {"a notice shows, holds, fades and goes",
         {{Step::post, OF_LOG_NOTICE, "saved", 0, "saved"},
          {Step::wait, {}, "", hold, "saved"},
          {Step::wait, {}, "", fade / 2, "saved", 0.5f},
          {Step::wait, {}, "", fade / 2, nullptr}}},
        {"a warning fades the same way, whatever the user does",
         {{Step::post, OF_LOG_WARNING, "no ports", 0, "no ports"},
          {Step::act, {}, "", 10, "no ports"},
          {Step::wait, {}, "", hold + fade, nullptr}}},
        {"an error stands past the fading time and fades once the user acted",
         {{Step::post, OF_LOG_ERROR, "bad set", 0, "bad set"},
          {Step::wait, {}, "", 60000, "bad set"},
          {Step::act, {}, "", 0, "bad set"},
          {Step::wait, {}, "", fade / 2, "bad set", 0.5f},
          {Step::wait, {}, "", fade / 2, nullptr}}},
        {"a notice after a standing error leaves the error on the line",
         {{Step::post, OF_LOG_ERROR, "bad set", 0, "bad set"},
          {Step::post, OF_LOG_WARNING, "later warning", 5, "bad set"},
          {Step::post, OF_LOG_ERROR, "second error", 5, "second error"}}},
        {"once acted on, the error gives way to the next entry",
         {{Step::post, OF_LOG_ERROR, "bad set", 0, "bad set"},
          {Step::act, {}, "", 5, "bad set"},
          {Step::post, OF_LOG_NOTICE, "loaded", 5, "loaded"}}},
        {"a newer notice takes the line and starts its time anew",
         {{Step::post, OF_LOG_NOTICE, "first", 0, "first"},
          {Step::post, OF_LOG_NOTICE, "second", hold, "second"},
          {Step::wait, {}, "", hold, "second"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog log;
        // The clock starts well above zero, and an empty log must show no line before any step.
        uint64_t now = 100000;
        log.collect(now);
        EXPECT_FALSE(log.line(now)) << "nothing yet";
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            now += step.ms;
            // Posting and acting come first, then collect, as a frame would, and only then is the
            // line read at the same time.
            if (step.kind == Step::post) log.post(step.level, "test", step.text);
            if (step.kind == Step::act) log.userActed(now);
            log.collect(now);
            std::optional<MessageLog::Line> line = log.line(now);
            if (!step.shown) {
                // The streamed text is evaluated only when the expectation fails, that is, when a
                // line is there.
                EXPECT_FALSE(line) << line->entry.text;
                continue;
            }
            ASSERT_TRUE(line);
            EXPECT_EQ(line->entry.text, step.shown);
            // Opacity is compared within 0.01.
            EXPECT_NEAR(line->opacity, step.opacity, 0.01f);
        }
    }
}

TEST(MessageLog, KeepsTheNewestEntriesUpToItsBoundEachWithItsTime) {
    MessageLog log;
    // Twenty warnings more than the log holds are posted, so the first twenty, "0" to "19", must
    // be dropped.
    const std::size_t n = MessageLog::capacity + 20;
    for (std::size_t i = 0; i < n; ++i) {
        log.post(OF_LOG_WARNING, "src", std::to_string(i));
        // Collected now and then, as frames come.
        if (i % 7 == 0) log.collect(0);
    }
    log.collect(0);
    ASSERT_EQ(log.entries().size(), MessageLog::capacity);
    EXPECT_EQ(log.entries().front().text, "20") << "the oldest went first";
    EXPECT_EQ(log.entries().back().text, std::to_string(n - 1));
    // Timed text is the clock time, the level name, the source with a colon, then the text.
    EXPECT_TRUE(std::regex_match(log.entries().back().timedText(),
                                 std::regex(R"(\d\d:\d\d:\d\d warning src: \d+)")))
        << log.entries().back().timedText();
    // With an empty source, the timed text leaves out both the source and its colon.
    MessageEntry bare{{}, OF_LOG_ERROR, "", "no source"};
    EXPECT_TRUE(std::regex_match(bare.timedText(), std::regex(R"(\d\d:\d\d:\d\d error no source)")))
        << bare.timedText();
}

// Four threads post 100 notices each while the main thread keeps collecting; once joined and
// collected again, all 400 must be there.
TEST(MessageLog, EntriesFromOtherThreadsArriveWholeAndInTheirOrder) {
    MessageLog log;
    constexpr int threads = 4, each = 100;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&log, t] {
            for (int i = 0; i < each; ++i)
                log.post(OF_LOG_NOTICE, "thread" + std::to_string(t), std::to_string(i));
        });
    // The main thread collects while they post, never waiting on them.
    for (int i = 0; i < 2000; ++i)
        log.collect(0);
    for (std::thread& t : posters)
        t.join();
    log.collect(0);
    ASSERT_EQ(log.entries().size(), std::size_t(threads * each));
    std::vector<int> next(threads, 0);
    for (const MessageEntry& e : log.entries()) {
        // substr(6) skips the "thread" prefix, leaving the poster's number.
        const int t = std::stoi(e.source.substr(6));
        // next counts each poster's entries, so every source's texts must come in the order
        // posted, whatever the interleaving between threads.
        EXPECT_EQ(e.text, std::to_string(next[std::size_t(t)]++)) << e.source;
    }
}
