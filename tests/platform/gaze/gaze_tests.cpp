// GazeInput delivery through the input queue, and InstancePool's copies:
// built quietly, handed out and taken back, grown on demand, uniquely named.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/device/input_queue.h"
#include "platform/gaze/gaze_input.h"
#include "platform/gaze/instance_pool.h"
#include "tests/support/alloc_counter.h"

using namespace platform;

namespace {

// Runs GazeInput and InstancePool inside a real scene and checks them through what their
// components record. Touchpad entries go from the InputQueue through GazeInput's events to a
// Listener, which writes a line to the log this pointer names; the fixture points it at its own
// log in SetUp and clears it after the engine is gone. The pool tests build small zombies whose
// Counter components count lifecycle calls, so a copy that runs too early or too often shows up as
// a wrong number. Scenes are filled by a builder passed to Start, and frames advance through
// Engine::Step.
std::vector<std::string>* g_Log = nullptr;

// Subscribes to one GazeInput while enabled and logs what it hears. The input pointer must be set
// before OnEnable, which uses it unchecked.
class Listener : public Component {
public:
    explicit Listener(std::string name) : m_Name(std::move(name)) {}
    GazeInput* input = nullptr;

protected:
    void OnEnable() override {
        input->OnDown.Subscribe<&Listener::Down>(this);
        input->OnUp.Subscribe<&Listener::Up>(this);
        input->OnSwipe.Subscribe<&Listener::Swipe>(this);
    }
    void OnDisable() override {
        input->OnDown.Unsubscribe<&Listener::Down>(this);
        input->OnUp.Unsubscribe<&Listener::Up>(this);
        input->OnSwipe.Unsubscribe<&Listener::Swipe>(this);
    }

private:
    // Lines read "frame name event", for example "1 a down", so they show when an event arrived
    // and at which input.
    void Note(const std::string& what) {
        g_Log->push_back(std::to_string(Time::FrameCount()) + " " + m_Name + " " + what);
    }
    void Down() { Note("down"); }
    void Up() { Note("up"); }
    void Swipe(GazeInput::SwipeDirection d) { Note("swipe" + std::to_string(static_cast<int>(d))); }
    std::string m_Name;
};

class GazeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Log = &log;
        GazeInput::Attach(queue);
        engine = std::make_unique<Engine>();
        engine->AddSystem(queue);
    }
    // The engine goes while the log pointer is still valid, so a component that logs during the
    // scene's teardown has somewhere to write.
    void TearDown() override {
        engine->RemoveSystem(queue);
        engine.reset();
        g_Log = nullptr;
    }
    void Start(SceneBuilder builder) {
        engine->RegisterScene("main", std::move(builder));
        engine->StartScene("main");
    }
    Scene& scene() { return *engine->ActiveScene(); }

    std::vector<std::string> log;
    InputQueue queue;
    std::unique_ptr<Engine> engine;
};

// Sets the listener's input only after AddComponent has returned. That works in a scene builder
// because OnEnable does not run until the scene has been built.
GazeInput& AddInput(Scene& scene, const std::string& name) {
    SceneObject& o = scene.CreateObject(name);
    GazeInput& input = o.AddComponent<GazeInput>();
    o.AddComponent<Listener>(name).input = &input;
    return input;
}

TEST_F(GazeTest, RaisesQueuedEventsOnEveryActiveEnabledInput) {
    GazeInput* disabled = nullptr;
    Start([&](Scene& s) {
        AddInput(s, "a");
        AddInput(s, "b");
        disabled = &AddInput(s, "off");
        AddInput(s, "hidden").GetObject().SetActive(false);
    });
    // The listener on "off" stays enabled and subscribed, so its silence in the log has to come
    // from the disabled GazeInput itself.
    disabled->SetEnabled(false);

    queue.PushDown();
    queue.PushSwipe(InputQueue::Swipe::Right);
    EXPECT_TRUE(log.empty()) << "nothing before the next frame";
    engine->Step(0.1);
    queue.PushUp();
    queue.PushSwipe(InputQueue::Swipe::Up);
    engine->Step(0.1);
    engine->Step(0.1);
    // One event reaches both inputs before the next event is raised, hence "a down", "b down" and
    // then the swipes. The number after "swipe" is the direction: 4 for Right, 1 for Up. The third
    // step finds the queue empty and adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"1 a down", "1 b down", "1 a swipe4", "1 b swipe4", "2 a up",
                                             "2 b up", "2 a swipe1", "2 b swipe1"}));
}

// Both enums number the directions alike, so a value from the queue means the same swipe in
// GazeInput. NONE holds 0, and the four directions lie above it.
TEST_F(GazeTest, SwipeDirectionsKeepTheirNumbers) {
    using D = GazeInput::SwipeDirection;
    EXPECT_EQ(static_cast<int>(D::NONE), 0);
    EXPECT_EQ(static_cast<int>(D::UP), static_cast<int>(InputQueue::Swipe::Up));
    EXPECT_EQ(static_cast<int>(D::DOWN), static_cast<int>(InputQueue::Swipe::Down));
    EXPECT_EQ(static_cast<int>(D::LEFT), static_cast<int>(InputQueue::Swipe::Left));
    EXPECT_EQ(static_cast<int>(D::RIGHT), 4);
}

// ---- InstancePool ----------------------------------------------------------

// Counts its calls, so a test can see that a pooled copy stays quiet until taken.
class Counter : public Component {
public:
    int creates = 0, enables = 0, disables = 0, updates = 0;
    int wired = 0;  // set by the prefab before anything runs

protected:
    void OnCreate() override {
        ++creates;
        // 7 is the value BuildZombie writes last, so any other value means that OnCreate ran
        // before the prefab was finished.
        EXPECT_EQ(wired, 7) << "OnCreate saw an unwired copy";
    }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void OnUpdate() override { ++updates; }
};

// Sets wired after both Counters have been added. If adding a component to an active object ran
// OnCreate at once, the check there would see 0.
SceneObject& BuildZombie(Scene& scene) {
    // Built active on purpose: the pool's build scope must keep it quiet.
    SceneObject& root = scene.CreateObject("Zombie");
    SceneObject& head = scene.CreateObject("Head", root);
    root.AddComponent<Counter>();
    head.AddComponent<Counter>().wired = 7;
    root.GetComponent<Counter>()->wired = 7;
    return root;
}

TEST_F(GazeTest, PoolHandsOutQuietCopiesAndTakesThemBack) {
    InstancePool* pool = nullptr;
    Start([&](Scene& s) {
        SceneObject& enemies = s.CreateObject("Enemies");
        pool = &enemies.AddComponent<InstancePool>();
        pool->SetPrefab(&BuildZombie, 2);
    });
    // Both copies exist before the first step, so they are built when the scene starts and not on
    // the first Take.
    ASSERT_EQ(pool->CopyCount(), 2u);
    EXPECT_EQ(pool->FreeCount(), 2u);
    engine->Step(0.1);
    // Free copies hang under the pool's own object and are numbered from 1 in the order they were
    // built.
    for (SceneObject* copy : {scene().Find("Enemies/Zombie#1"), scene().Find("Enemies/Zombie#2")}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->ActiveSelf());
        EXPECT_EQ(copy->GetComponent<Counter>()->creates, 0) << "a free copy never ran";
    }

    SceneObject& taken = pool->Take();
    EXPECT_TRUE(taken.ActiveInHierarchy());
    EXPECT_EQ(taken.GetTransform().Parent(), nullptr) << "detached from the pool";
    // The copy built last is handed out first, and its path has no "Enemies/" in front once it is
    // detached.
    EXPECT_EQ(taken.Path(), "Zombie#2");
    Counter& counter = *taken.GetComponent<Counter>();
    // OnCreate and OnEnable have both run by the time Take returns, without waiting for a step.
    EXPECT_EQ(counter.creates, 1);
    EXPECT_EQ(counter.enables, 1);
    engine->Step(0.1);
    EXPECT_EQ(counter.updates, 1);

    pool->GiveBack(taken);
    EXPECT_FALSE(taken.ActiveSelf());
    EXPECT_EQ(counter.disables, 1);
    // Listing the copy a second time would make the free count 3 and let two later calls to Take
    // hand out the same object.
    pool->GiveBack(taken);  // twice is once
    EXPECT_EQ(pool->FreeCount(), 2u);
    engine->Step(0.1);
    EXPECT_EQ(counter.updates, 1) << "a returned copy is quiet";

    // The latest return is the next one out. Its OnCreate count stays at 1 while OnEnable runs
    // again, so state that must be fresh on each use belongs in OnEnable.
    EXPECT_EQ(&pool->Take(), &taken) << "a returned copy is used again";
    EXPECT_EQ(counter.creates, 1);
    EXPECT_EQ(counter.enables, 2);
}

TEST_F(GazeTest, PoolGrowsWhenEmptyWithUniqueNames) {
    InstancePool* pool = nullptr;
    Start([&](Scene& s) {
        pool = &s.CreateObject("Pool").AddComponent<InstancePool>();
        // Without a count nothing is built ahead, and each Take below has to build its own copy
        // because none is given back.
        pool->SetPrefab(&BuildZombie);
    });
    EXPECT_EQ(pool->CopyCount(), 0u);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(pool->Take().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Zombie#1", "Zombie#2", "Zombie#3"}));
    EXPECT_EQ(pool->CopyCount(), 3u);
    EXPECT_EQ(pool->FreeCount(), 0u);
    // The child woke together with its root: OnCreate has run on the head as well.
    EXPECT_EQ(scene().Find("Zombie#3/Head")->GetComponent<Counter>()->creates, 1);

    SceneObject& stranger = scene().CreateObject("Stranger");
    pool->GiveBack(stranger);
    EXPECT_TRUE(stranger.ActiveSelf()) << "not ours: left alone";
}

TEST_F(GazeTest, TakingAFreeCopyAllocatesNothing) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    InstancePool* pool = nullptr;
    Start([&](Scene& s) {
        pool = &s.CreateObject("Pool").AddComponent<InstancePool>();
        pool->SetPrefab(&BuildZombie, 4);
    });
    // One round trip first: the scene's lists reach their size.
    std::vector<SceneObject*> taken;
    // Reserved up front so that push_back does not allocate inside the measured part; clear()
    // further down keeps this capacity.
    taken.reserve(4);
    for (int i = 0; i < 4; ++i)
        taken.push_back(&pool->Take());
    for (SceneObject* o : taken)
        pool->GiveBack(*o);
    engine->Step(0.1);
    taken.clear();

    // Four takes and four returns lie between the two readings, so an allocation in either
    // direction fails the check.
    const long before = AllocationCount();
    for (int i = 0; i < 4; ++i)
        taken.push_back(&pool->Take());
    for (SceneObject* o : taken)
        pool->GiveBack(*o);
    EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
