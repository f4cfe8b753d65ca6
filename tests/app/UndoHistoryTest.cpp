// The history's bound and its saved step, on steps of chosen sizes.

#include <gtest/gtest.h>

#include <functional>

#include "UndoHistory.h"

namespace {

// A step whose before and after together are bytes long, named by tag.
UndoHistory::Step stepOf(std::size_t bytes, const std::string& tag) {
    // Before takes the lower half and after the rest, so the two always sum to bytes even when it
    // is odd: 101 gives 50 'b' and 51 'a'.
    return {tag, std::string(bytes / 2, 'b'), std::string(bytes - bytes / 2, 'a')};
}

}  // namespace

TEST(UndoHistory, FiveHundredStepsOfAQuarterMegabyteAllStay) {
    UndoHistory history;
    // A step counts its data, its tag and kStepOverhead, as the byte check in the pending-after
    // test shows. With a tag of at most three characters, each of these steps stays under 256 KiB,
    // and all 500 staying shows kByteLimit admits them.
    const std::size_t size = (std::size_t(256) << 10) - UndoHistory::kStepOverhead - 4;
    for (int i = 0; i < 500; ++i)
        history.push(stepOf(size, std::to_string(i)));
    EXPECT_EQ(history.undoCount(), 500u);
    EXPECT_LE(history.bytes(), UndoHistory::kByteLimit);
}

TEST(UndoHistory, TheOldestStepsGoOnceTheBoundIsPassed) {
    UndoHistory history;
    const std::size_t size = std::size_t(1) << 20;
    for (int i = 0; i < 400; ++i)
        history.push(stepOf(size, std::to_string(i)));
    EXPECT_LE(history.bytes(), UndoHistory::kByteLimit);
    const std::size_t kept = history.undoCount();
    // Kept between 200 and 400 ties the bound to between about 200 and 400 one-megabyte steps
    // without naming its value.
    EXPECT_GT(kept, 200u);
    EXPECT_LT(kept, 400u);
    // Newest first, down to the oldest kept.
    std::string last;
    for (std::size_t i = 0; i < kept; ++i) {
        const UndoHistory::Step* step = history.undo();
        ASSERT_NE(step, nullptr);
        if (i == 0) EXPECT_EQ(step->unit, "399");
        last = step->unit;
    }
    // Dropping takes the oldest, so the last undone is the first kept: kept 300 leaves "100" last.
    EXPECT_EQ(last, std::to_string(400 - kept));
    EXPECT_EQ(history.undo(), nullptr);
}

TEST(UndoHistory, AStepLargerThanTheBoundIsKeptAlone) {
    UndoHistory history;
    history.push(stepOf(100, "small"));
    // Pushing this step must drop "small" to come under the bound, yet the oversized step itself
    // stays as the only one.
    history.push(stepOf(UndoHistory::kByteLimit + 1, "large"));
    EXPECT_EQ(history.undoCount(), 1u);
    ASSERT_NE(history.undo(), nullptr);
    EXPECT_TRUE(history.canRedo());
}

TEST(UndoHistory, ANewStepDropsTheRedoneOnes) {
    UndoHistory history;
    for (const char* tag : {"a", "b", "c"})
        history.push(stepOf(10, tag));
    history.undo();
    history.undo();
    ASSERT_EQ(history.redoCount(), 2u);
    // Only a is left to undo, so b and c sat on the redo side; pushing d discards them, leaving a
    // then d.
    history.push(stepOf(10, "d"));
    EXPECT_EQ(history.redoCount(), 0u);
    EXPECT_EQ(history.undo()->unit, "d");
    EXPECT_EQ(history.undo()->unit, "a");
    EXPECT_EQ(history.redo()->unit, "a");
    EXPECT_EQ(history.redo()->unit, "d");
    EXPECT_EQ(history.redo(), nullptr);
}

TEST(UndoHistory, TheSavedStepIsFoundAgainUntilItIsGone) {
    struct Case {
        const char* what;
        std::function<void(UndoHistory&)> moves;
        bool atSaved;
    };
    // Each case starts from a, b, c pushed and the history saved after b.
    const std::vector<Case> cases = {
        {"standing at it", [](UndoHistory&) {}, true},
        {"one step on", [](UndoHistory& h) { h.redo(); }, false},
        {"back past it and forth",
         [](UndoHistory& h) {
             h.undo();
             h.redo();
         },
         true},
        {"an edit after it", [](UndoHistory& h) { h.push(stepOf(10, "d")); }, false},
        {"an edit made before it, then back",
         [](UndoHistory& h) {
             h.undo();
             // This push drops b and c, so the step the save sat after no longer exists.
             h.push(stepOf(10, "d"));
             h.undo();
         },
         false},
        {"the steps before it dropped",
         [](UndoHistory& h) {
             h.redo();
             // With c redone, this nearly bound-sized step forces older steps out; the undos below
             // reach as far back as what remains, and the save must not be found there.
             h.push(stepOf(UndoHistory::kByteLimit - 100, "big"));
             h.undo();
             h.undo();
             h.undo();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UndoHistory history;
        for (const char* tag : {"a", "b", "c"})
            history.push(stepOf(10, tag));
        history.undo();
        // Undoing c first puts the save between b and c with c left to redo, so each case can move
        // either way from it.
        history.markSaved();
        c.moves(history);
        EXPECT_EQ(history.atSaved(), c.atSaved);
    }
    UndoHistory fresh;
    EXPECT_TRUE(fresh.atSaved()) << "an empty set is as saved";
}

TEST(UndoHistory, AStepsPendingAfterIsTakenOnceAtItsFirstUndoAndCounted) {
    UndoHistory history;
    // An empty unit and an empty after, with the last field true, make a step whose after is still
    // to come; the history's size with only it is kept as pending.
    history.push({"", "before", std::string(), true});
    const std::size_t pending = history.bytes();
    history.push(stepOf(100, "later"));
    // Only the step an undo would hand back asks for it.
    EXPECT_FALSE(history.undoWantsAfter());
    // Ignored: the next undo hands back "later", whose after is already there, so the bytes below
    // gain nothing from it.
    history.takeAfter("wrong");
    ASSERT_NE(history.undo(), nullptr);
    EXPECT_EQ(history.bytes(), pending + 100 + 5 + UndoHistory::kStepOverhead);

    ASSERT_TRUE(history.undoWantsAfter());
    history.takeAfter("after!");
    EXPECT_FALSE(history.undoWantsAfter());
    // A second take is ignored: only the six bytes of "after!" are added below.
    history.takeAfter("again");
    EXPECT_EQ(history.bytes(), pending + 6 + 100 + 5 + UndoHistory::kStepOverhead);
    const UndoHistory::Step* undone = history.undo();
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->before, "before");
    const UndoHistory::Step* redone = history.redo();
    ASSERT_NE(redone, nullptr);
    EXPECT_EQ(redone->after, "after!");
    EXPECT_EQ(history.redo()->unit, "later");
}
