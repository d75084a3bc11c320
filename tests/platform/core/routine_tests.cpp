// Routine scheduling through the real frame loop: every wait kind frame by
// frame, ownership and ending, nested waits, and routines sharing an object.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"

using namespace platform;

namespace {

// Records what happened, by frame, so tests can compare whole sequences.
struct Journal {
    std::vector<std::string> lines;
    // The prefix is the frame counter at the moment of the call, so work done before the first
    // Step is stamped "0:" and work during the second Step "2:".
    void Add(const std::string& what) { lines.push_back(std::to_string(Time::FrameCount()) + ":" + what); }
};

// A guard held as a local of a routine. Its destructor runs both when the routine reaches its end
// and when a suspended routine is thrown away, so the journal shows the exact frame in which the
// locals died.
struct Alive {
    Journal* journal;
    std::string name;
    ~Alive() { journal->Add(name + " destroyed"); }
};

class Runner : public Component {
public:
    Journal* journal = nullptr;

    // The name is taken by value because a coroutine keeps its parameters across waits; a
    // reference to the caller's temporary string would dangle after the first one. The guard is
    // built before anything is logged, so "end" precedes "destroyed". With n = 2 the body logs in
    // frames 0, 1 and 2.
    Routine Frames(int n, std::string name) {
        Alive guard{journal, name};
        for (int i = 0; i < n; ++i) {
            journal->Add(name + " " + std::to_string(i));
            co_await NextFrame();
        }
        journal->Add(name + " end");
    }

    Routine Seconds(double s, std::string name) {
        Alive guard{journal, name};
        journal->Add(name + " start");
        co_await WaitSeconds(s);
        journal->Add(name + " end");
    }

    Routine Immediate(std::string name) {
        journal->Add(name + " ran");
        co_return;
    }

    Routine WaitOther(RoutineHandle other, std::string name) {
        journal->Add(name + " waits");
        co_await other;
        journal->Add(name + " resumed");
    }

    Routine StartAndWait(int frames) {
        journal->Add("parent start");
        // The child is started as a routine of its own and the parent waits on its handle, unlike
        // Nested, which awaits the routine object directly without starting it.
        co_await StartRoutine(Frames(frames, "child"));
        journal->Add("parent after child");
    }

    Routine Nested() {
        journal->Add("outer start");
        co_await Frames(2, "inner");
        journal->Add("outer after inner");
        co_await Seconds(0.05, "inner2");
        journal->Add("outer end");
    }

    Routine Forever(std::string name) {
        Alive guard{journal, name};
        for (;;)
            co_await NextFrame();
    }

    Routine DeactivateSelfThenWait() {
        Alive guard{journal, "self"};
        journal->Add("self deactivating");
        // Deactivating the owner from inside the running body must not destroy the routine under
        // its own feet: the next line still uses its locals, and the guard goes when the body
        // reaches its wait.
        GetObject().SetActive(false);
        journal->Add("self still running until its wait");
        co_await NextFrame();
        journal->Add("self must not get here");
    }

    int counter = 0;
    // Reached through Invoke in the ownership test, where the delay has not run out when the owner
    // goes, so a "tick" line there would mean that a delayed call outlived its component.
    void Tick() { journal->Add("tick " + std::to_string(++counter)); }
};

class CountdownWait : public CustomWait {
public:
    CountdownWait(int* asks, int until) : m_Asks(asks), m_Until(until) {}
    // Counts the question before answering it. With a limit of 3 the first two answers are true
    // and the third is false, which ends the wait.
    bool keepWaiting() override { return ++*m_Asks < m_Until; }

private:
    // The count lives with the caller because the wait object is a temporary of the co_await
    // expression and is gone once the wait is over.
    int* m_Asks;
    int m_Until;
};

class CustomRunner : public Component {
public:
    Journal* journal = nullptr;
    int asks = 0;
    Routine Run() {
        journal->Add("custom start");
        co_await CountdownWait(&asks, 3);
        journal->Add("custom end");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    // Tests with several cases call this again for a fresh start. The old engine goes first, so
    // that guards of routines still suspended write their last lines before the journal is
    // cleared, and so that two engines do not exist side by side.
    void SetUp() override {
        engine.reset();
        journal.lines.clear();
        engine = std::make_unique<Engine>();
        // The builder runs again when the scene is reloaded, which points object and runner at the
        // new scene's instances; pointers copied elsewhere before that are stale.
        engine->RegisterScene("test", [this](Scene& s) {
            object = &s.CreateObject("Runner");
            runner = &object->AddComponent<Runner>();
            runner->journal = &journal;
        });
        engine->StartScene("test");
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine->Step(dt);
    }

    // At sixty steps per second frame n lies at n/60 seconds, which is how the expected frame
    // numbers below are found.
    const double dt = 1.0 / 60.0;
    // Declared before the engine so that it is destroyed after it: tearing down the engine can end
    // suspended routines, and their guards still write here.
    Journal journal;
    std::unique_ptr<Engine> engine;
    SceneObject* object = nullptr;
    Runner* runner = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(RoutineTest, StartRunsAtOnceAndNextFrameResumesOncePerFrame) {
    runner->StartRoutine(runner->Frames(2, "a"));
    EXPECT_EQ(journal.lines, (Lines{"0:a 0"}));
    Step(3);
    EXPECT_EQ(journal.lines, (Lines{"0:a 0", "1:a 1", "2:a end", "2:a destroyed"}));
}

TEST_F(RoutineTest, SecondsWaitEndsOnTheFirstFrameAtOrAfterTheDueTime) {
    struct Case {
        double seconds;
        std::uint64_t resumeFrame;
    };
    // A wait of zero still gives up the current frame and ends in frame 1. Exact multiples of the
    // step, such as 0.5 s = 30 frames, check that rounding does not cost an extra frame, while
    // 0.51 s = 30.6 frames must round up to 31.
    for (const Case c : {Case{0.0, 1}, Case{1.0 / 60.0, 1}, Case{0.5, 30}, Case{0.51, 31}, Case{2.0, 120}}) {
        SetUp();
        runner->StartRoutine(runner->Seconds(c.seconds, "s"));
        std::uint64_t ended = 0;
        // The limit of 200 frames lies beyond the longest case, 120, and keeps a wait that does
        // not end from hanging the test; ended then stays 0 and the comparison fails.
        for (int i = 0; i < 200 && ended == 0; ++i) {
            Step();
            const std::string endLine = std::to_string(Time::FrameCount()) + ":s end";
            if (std::find(journal.lines.begin(), journal.lines.end(), endLine) != journal.lines.end())
                ended = Time::FrameCount();
        }
        EXPECT_EQ(ended, c.resumeFrame) << "wait of " << c.seconds << " s";
    }
}

// Frames(2) finishes in frame 2, and its locals are destroyed before the parent continues in that
// same frame. Waiting on a handle therefore costs no extra frame.
TEST_F(RoutineTest, WaitingForARoutineResumesInTheFrameItFinishes) {
    runner->StartRoutine(runner->StartAndWait(2));
    Step(3);
    EXPECT_EQ(journal.lines, (Lines{"0:parent start", "0:child 0", "1:child 1", "2:child end",
                                    "2:child destroyed", "2:parent after child"}));
}

TEST_F(RoutineTest, WaitingForAFinishedRoutineContinuesAtOnce) {
    // The body has no wait, so it is already over when StartRoutine returns. Awaiting such a
    // handle must not suspend, which is why all three lines carry frame 0.
    const RoutineHandle done = runner->StartRoutine(runner->Immediate("quick"));
    EXPECT_TRUE(done.IsDone());
    runner->StartRoutine(runner->WaitOther(done, "waiter"));
    EXPECT_EQ(journal.lines, (Lines{"0:quick ran", "0:waiter waits", "0:waiter resumed"}));
}

TEST_F(RoutineTest, AWaiterEarlierInTheListStillResumesInTheSameFrame) {
    // The waiter is started (and so scanned) before the routine it waits for.
    RoutineHandle later;
    struct Holder : Component {
        Journal* journal;
        // A pointer to the handle, not a copy: the handle is assigned after Wait has started, and
        // the routine reads it one frame later.
        RoutineHandle* target;
        Routine Wait() {
            co_await NextFrame();  // by now the target exists
            journal->Add("waiter waits");
            co_await *target;
            journal->Add("waiter resumed");
        }
    };
    auto& holder = object->AddComponent<Holder>();
    holder.journal = &journal;
    holder.target = &later;
    holder.StartRoutine(holder.Wait());
    // Must come after the waiter's start, or the list order under test would be reversed. In frame
    // 3 the waiter is looked at while "t" is still running, yet it has to resume in that frame
    // once "t" ends.
    later = runner->StartRoutine(runner->Frames(3, "t"));
    Step(4);
    EXPECT_EQ(journal.lines, (Lines{"0:t 0", "1:waiter waits", "1:t 1", "2:t 2", "3:t end", "3:t destroyed",
                                    "3:waiter resumed"}));
}

TEST_F(RoutineTest, NestedRoutineRunsAsPartOfItsParent) {
    runner->StartRoutine(runner->Nested());
    Step(8);
    // The inner routine runs its first part at once, in frame 0, and "inner2" begins in the frame
    // in which "inner" ends. Its 0.05 s are three frames, so it is due in frame 2 + 3 = 5, and the
    // parent finishes there too.
    EXPECT_EQ(journal.lines, (Lines{"0:outer start", "0:inner 0", "1:inner 1", "2:inner end",
                                    "2:inner destroyed", "2:outer after inner", "2:inner2 start",
                                    "5:inner2 end", "5:inner2 destroyed", "5:outer end"}));
    EXPECT_EQ(engine->ActiveScene()->Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, CustomWaitIsAskedOncePerFrameFromTheNextFrame) {
    auto& custom = object->AddComponent<CustomRunner>();
    custom.journal = &journal;
    custom.StartRoutine(custom.Run());
    // Starting the routine reaches the wait but does not ask it anything. Frames 1 and 2 then ask
    // once each, and the third question, in frame 3, ends the wait and resumes the body in that
    // frame.
    EXPECT_EQ(custom.asks, 0);
    Step(2);
    EXPECT_EQ(custom.asks, 2);
    EXPECT_EQ(journal.lines.back(), "0:custom start");
    Step();
    EXPECT_EQ(custom.asks, 3);
    EXPECT_EQ(journal.lines.back(), "3:custom end");
}

TEST_F(RoutineTest, RoutinesEndWithTheirOwner) {
    for (const char* how : {"deactivate self", "deactivate parent", "destroy component", "destroy object"}) {
        SetUp();
        SceneObject& parent = engine->ActiveScene()->CreateObject("Parent");
        object->GetTransform().SetParent(&parent.GetTransform());
        runner->StartRoutine(runner->Forever("loop"));
        // Due in frame 3, while the owner goes after frame 1. Running on to frame 6 passes the due
        // time, so the missing "tick 1" shows that the call was dropped together with the routine.
        runner->Invoke<&Runner::Tick>(0.05);
        Step();
        const std::string h = how;
        // All four ways must leave the same journal: the guard's line stamped with frame 1, with
        // no routine and no delayed call left behind.
        if (h == "deactivate self") object->SetActive(false);
        if (h == "deactivate parent") parent.SetActive(false);
        if (h == "destroy component") engine->ActiveScene()->Destroy(*runner);
        if (h == "destroy object") engine->ActiveScene()->Destroy(*object);
        Step(5);
        EXPECT_EQ(journal.lines, (Lines{"1:loop destroyed"})) << how;
        EXPECT_EQ(engine->ActiveScene()->Routines().ActiveCount(), 0u) << how;
        EXPECT_EQ(engine->ActiveScene()->Routines().PendingInvokeCount(), 0u) << how;
    }
}

TEST_F(RoutineTest, ARoutineOwnedByAnotherComponentSurvivesItsTargetsDeactivation) {
    // The routine acts on `other` but belongs to `runner`.
    SceneObject& other = engine->ActiveScene()->CreateObject("Other");
    auto& otherRunner = other.AddComponent<Runner>();
    otherRunner.journal = &journal;
    // The component on which StartRoutine is called becomes the owner, whichever object the
    // coroutine method itself belongs to. All three waits therefore run out and the guard dies in
    // frame 3.
    runner->StartRoutine(otherRunner.Frames(3, "borrowed"));
    other.SetActive(false);
    Step(3);
    EXPECT_EQ(journal.lines.back(), "3:borrowed destroyed");
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    object->SetActive(false);
    // Calling Frames merely creates the routine; its body would begin on the start. The refusal
    // discards it unrun, so not even the guard writes a line, and the handle counts as done.
    const RoutineHandle h = runner->StartRoutine(runner->Frames(1, "never"));
    EXPECT_TRUE(h.IsDone());
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    // Everything happens inside this call: the body runs on past the deactivation and is destroyed
    // at its wait, still in frame 0. The two steps confirm that nothing resumes it later.
    runner->StartRoutine(runner->DeactivateSelfThenWait());
    Step(2);
    EXPECT_EQ(journal.lines,
              (Lines{"0:self deactivating", "0:self still running until its wait", "0:self destroyed"}));
}

TEST_F(RoutineTest, AStoppedRoutineCountsAsFinishedForItsWaiters) {
    SceneObject& other = engine->ActiveScene()->CreateObject("Other");
    auto& otherRunner = other.AddComponent<Runner>();
    otherRunner.journal = &journal;
    const RoutineHandle loop = otherRunner.StartRoutine(otherRunner.Forever("loop"));
    runner->StartRoutine(runner->WaitOther(loop, "waiter"));
    Step();
    // The loop is cut off between frames, so its guard is stamped 1, and the waiter notices in the
    // next step, frame 2. Without this rule a waiter on a stopped routine would hang.
    other.SetActive(false);
    Step();
    EXPECT_EQ(journal.lines, (Lines{"0:waiter waits", "1:loop destroyed", "2:waiter resumed"}));
}

TEST_F(RoutineTest, SceneReloadEndsTheOldScenesRoutinesAndDestroysTheirLocals) {
    runner->StartRoutine(runner->Seconds(10, "old"));
    runner->StartRoutine(runner->Forever("old loop"));
    Step();
    engine->LoadScene("test");  // outside a frame: switches at once
    // Both routines are suspended, one with most of its ten seconds left. The switch destroys
    // their locals without resuming them, so "old end" does not appear.
    EXPECT_EQ(journal.lines, (Lines{"0:old start", "1:old destroyed", "1:old loop destroyed"}));
    Step(2);
    EXPECT_EQ(engine->ActiveScene()->Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, LoadRequestedByARoutineSwitchesAtTheEndOfTheFrame) {
    struct Loader : Component {
        Journal* journal;
        Routine Run() {
            Alive guard{journal, "loader"};
            co_await NextFrame();
            // Inside a frame the request is merely noted, so the body goes on to its next wait.
            // The switch at the end of frame 1 then destroys the suspended routine.
            Engine::Current()->LoadScene("test");
            journal->Add("asked for load");
            co_await NextFrame();
            journal->Add("loader must not resume");
        }
    };
    int builds = 0;
    // Replaces the fixture's builder after the first scene was built, so builds counts the reload
    // alone. This builder does not reassign object and runner, which must not be used once the
    // switch has happened.
    engine->RegisterScene("test", [&](Scene& s) {
        ++builds;
        s.CreateObject("Fresh");
    });
    auto& loader = object->AddComponent<Loader>();
    loader.journal = &journal;
    loader.StartRoutine(loader.Run());
    Step(3);
    EXPECT_EQ(journal.lines, (Lines{"1:asked for load", "1:loader destroyed"}));
    EXPECT_EQ(builds, 1);
    EXPECT_NE(engine->ActiveScene()->Find("Fresh"), nullptr);
}

TEST_F(RoutineTest, TwoRoutinesOnOneObjectInOneFrameRunInStartOrderAndTheLastLeavesItsState) {
    struct Mover : Component {
        Routine MoveTo(float x, int frames) {
            for (int i = 0; i < frames; ++i)
                co_await NextFrame();
            GetTransform().SetLocalPosition({x, 0, 0});
        }
    };
    auto& mover = object->AddComponent<Mover>();
    // Both moves finish in frame 2. They resume in start order, so the second one writes last and
    // x ends at 2.
    mover.StartRoutine(mover.MoveTo(1, 2));
    mover.StartRoutine(mover.MoveTo(2, 2));
    Step(2);
    EXPECT_EQ(object->GetTransform().LocalPosition().x, 2.0f);
    // Here the finishing frame decides and not the start order: the later routine writes 4 after
    // one frame, and the earlier one overwrites it with 3 two frames after that.
    mover.StartRoutine(mover.MoveTo(3, 3));
    mover.StartRoutine(mover.MoveTo(4, 1));
    Step(3);
    EXPECT_EQ(object->GetTransform().LocalPosition().x, 3.0f);
}

TEST_F(RoutineTest, DelayedCallsRunAfterTheirTimeAndCanRescheduleThemselves) {
    struct Repeater : Component {
        Journal* journal;
        int shells = 0;
        void Reload() {
            journal->Add("shell " + std::to_string(++shells));
            // Schedules itself from inside its own delayed call. The direct call logs in frame 0,
            // and each delay of 0.5 s adds 30 frames; the ten steps after frame 60 show that no
            // fourth call follows.
            if (shells < 3) Invoke<&Repeater::Reload>(0.5);
        }
    };
    auto& r = object->AddComponent<Repeater>();
    r.journal = &journal;
    r.Reload();
    Step(70);
    EXPECT_EQ(journal.lines, (Lines{"0:shell 1", "30:shell 2", "60:shell 3"}));
}

TEST_F(RoutineTest, RoutinesResumeAfterThePerFrameCalls) {
    struct Order : Component {
        Journal* journal;
        void OnUpdate() override { journal->Add("update"); }
        Routine Run() {
            for (;;) {
                // Waiting before logging keeps frame 0 out of the journal, so each frame
                // contributes exactly one update and one routine line to compare.
                co_await NextFrame();
                journal->Add("routine");
            }
        }
    };
    auto& order = object->AddComponent<Order>();
    order.journal = &journal;
    order.StartRoutine(order.Run());
    Step(2);
    EXPECT_EQ(journal.lines, (Lines{"1:update", "1:routine", "2:update", "2:routine"}));
}

}  // namespace
