// Scene objects, transforms and the component life cycle through the real
// frame loop, including structural changes made from inside calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"

using namespace platform;

namespace {

// Components are created inside scene builders, so they reach the current test's log through this
// pointer. It has to be set for as long as any of them lives, since they write through it without
// checking for null.
std::vector<std::string>* g_Log = nullptr;

// Writes one line for each life-cycle call, prefixed with its own name, so that the order of calls
// across several objects can be compared as one sequence.
class Probe : public Component {
public:
    explicit Probe(std::string name) : m_Name(std::move(name)) {}
    std::string m_Name;
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const char* what) { g_Log->push_back(m_Name + " " + what); }
};

using Lines = std::vector<std::string>;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Log = &log;
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        // The engine goes before the pointer is cleared: destroying its scene may call OnDisable
        // and OnDestroy on live probes, which write through g_Log.
        engine.reset();
        g_Log = nullptr;
    }
    // The builder has run by the time this returns, so pointers it stored in the test's variables
    // can be used at once. The returned scene is valid until the engine switches to another.
    Scene& Start(SceneBuilder builder) {
        engine->RegisterScene("s", std::move(builder));
        engine->StartScene("s");
        return *engine->ActiveScene();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine->Step(1.0 / 60.0);
    }
    Lines log;
    std::unique_ptr<Engine> engine;
};

TEST_F(SceneTest, BuildCreatesAllBeforeEnablingAndStartsBeforeTheFirstUpdate) {
    Start([](Scene& s) {
        auto& a = s.CreateObject("A");
        a.AddComponent<Probe>("a");
        auto& hidden = s.CreateObject("Hidden");
        // Inactive before its component is added, so the probe on it gets no call at all, not even
        // OnCreate.
        hidden.SetActive(false);
        hidden.AddComponent<Probe>("hidden");
        s.CreateObject("B", a).AddComponent<Probe>("b");
    });
    // Every creation comes before the first enabling, so OnEnable can rely on other active
    // components having been created. B is a child of A and follows it in both rounds. OnStart is
    // held back until the first step, where all starts precede all updates.
    EXPECT_EQ(log, (Lines{"a create", "b create", "a enable", "b enable"}));
    log.clear();
    Step();
    EXPECT_EQ(log, (Lines{"a start", "b start", "a update", "b update"}));
}

TEST_F(SceneTest, ActivityFollowsParentsAndCreatesOnFirstActivation) {
    SceneObject* parent = nullptr;
    SceneObject* child = nullptr;
    Start([&](Scene& s) {
        parent = &s.CreateObject("P");
        parent->SetActive(false);
        child = &s.CreateObject("C", *parent);
        child->AddComponent<Probe>("c");
    });
    // The child's own flag stays set under an inactive parent; the hierarchy flag combines it with
    // those of its ancestors, and that one decides whether life-cycle calls are made.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    EXPECT_EQ(log, (Lines{"c create", "c enable"}));
    // Creation happens once. Switching the parent off and on again adds a disable and an enable
    // but no second "c create".
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(log, (Lines{"c create", "c enable", "c disable", "c enable"}));
    child->SetActive(false);
    parent->SetActive(false);
    parent->SetActive(true);  // child stays inactive: nothing happens to it
    EXPECT_EQ(log.back(), "c disable");
}

TEST_F(SceneTest, ComponentEnabledFlagIsSeparateFromTheObject) {
    Probe* probe = nullptr;
    Start([&](Scene& s) { probe = &s.CreateObject("A").AddComponent<Probe>("a"); });
    log.clear();
    // Disabled before the first frame, so OnStart has not run yet. The step passes without a start
    // or an update, and the start follows in the first step after enabling.
    probe->SetEnabled(false);
    Step();
    probe->SetEnabled(true);
    Step();
    EXPECT_EQ(log, (Lines{"a disable", "a enable", "a start", "a update"}));
}

// A component that changes the scene from inside its calls.
class Mutator : public Component {
public:
    std::vector<SceneObject*> targets;
    int frames = 0;
    void OnUpdate() override {
        // Acts in the second update and no other, which leaves the first step free for the starts
        // and lets the test clear the log before the interesting frame.
        if (++frames != 2) return;
        g_Log->push_back("mutate");
        Scene& s = GetScene();
        s.CreateObject("New").AddComponent<Probe>("new");  // updated from the next frame
        targets[0]->SetActive(false);                      // later in the walk: skipped
        s.Destroy(*targets[1]);                            // still updated this frame, gone after
    }
};

TEST_F(SceneTest, StructuralChangesDuringTheUpdateWalkAreSafe) {
    Start([](Scene& s) {
        auto& m = s.CreateObject("M").AddComponent<Mutator>();
        auto& x = s.CreateObject("X");
        x.AddComponent<Probe>("x");
        auto& y = s.CreateObject("Y");
        y.AddComponent<Probe>("y");
        // Set after the component was added, since the objects do not exist earlier. That is soon
        // enough, because updates begin with the first step.
        m.targets = {&x, &y};
    });
    Step();  // starts and a first quiet update
    log.clear();
    Step();
    // Creating an object during the walk creates and enables it at once, but its start waits for
    // the next frame. X is disabled before its turn and gets no update. Y keeps its turn although
    // Destroy was called first, and is disabled and destroyed after the walk.
    EXPECT_EQ(log, (Lines{"mutate", "new create", "new enable", "x disable", "y update", "y disable",
                          "y destroy"}));
    log.clear();
    Step();
    EXPECT_EQ(log, (Lines{"new start", "new update"}));
    EXPECT_EQ(engine->ActiveScene()->Find("Y"), nullptr);
}

TEST_F(SceneTest, EnableHandlersThatDeactivateTheirObjectAreCalledConsistently) {
    struct SelfOff : Component {
        void OnEnable() override {
            g_Log->push_back("on");
            // Switches the object off while its components are still being enabled, so the
            // enabling round has to notice the change halfway through.
            GetObject().SetActive(false);
        }
        void OnDisable() override { g_Log->push_back("off"); }
    };
    SceneObject* o = nullptr;
    Start([&](Scene& s) {
        o = &s.CreateObject("O");
        o->SetActive(false);
        // Added before the probe on purpose: components are enabled in the order they were added,
        // so the object is already off when the probe's turn comes.
        o->AddComponent<SelfOff>();
        o->AddComponent<Probe>("p");
    });
    o->SetActive(true);
    // Creation is finished for the whole object before any enabling, hence "p create" first. The
    // probe is not enabled and so gets no disable either: the two calls stay paired.
    EXPECT_EQ(log, (Lines{"p create", "on", "off"}));
    EXPECT_FALSE(o->ActiveInHierarchy());
}

TEST_F(SceneTest, RefsReadEmptyAfterDestructionAndSceneSwitch) {
    Ref<SceneObject> object;
    Ref<Probe> probe;
    Start([&](Scene& s) {
        auto& a = s.CreateObject("A");
        probe = &a.AddComponent<Probe>("a");
        object = &a;
    });
    ASSERT_TRUE(object);
    // Destruction is deferred even when asked for between frames, so the reference still reads as
    // set until the next step. The probe's reference empties along with its object although only
    // the object was named.
    engine->ActiveScene()->Destroy(*object.Get());
    EXPECT_TRUE(object);  // until the end of the frame
    Step();
    EXPECT_FALSE(object);
    EXPECT_FALSE(probe);
}

TEST_F(SceneTest, SceneSwitchUnloadsTheOldSceneAndRaisesActivation) {
    Start([](Scene& s) { s.CreateObject("Old").AddComponent<Probe>("old"); });
    std::vector<std::string> activated;
    struct Listener {
        std::vector<std::string>* names;
        void On(Scene& s) { names->push_back(s.Name()); }
    } listener{&activated};
    // Subscribed after the first scene was activated, so "s" is missing from the list and the
    // switch alone is recorded.
    engine->SceneActivated.Subscribe<&Listener::On>(&listener);
    engine->RegisterScene("other", [](Scene& s) { s.CreateObject("New").AddComponent<Probe>("new"); });
    Step();
    log.clear();
    engine->LoadScene("other");
    // The old scene is fully taken down before the new one is built, so components of the two do
    // not exist side by side during the switch.
    EXPECT_EQ(log, (Lines{"old disable", "old destroy", "new create", "new enable"}));
    EXPECT_EQ(activated, (std::vector<std::string>{"other"}));
}

TEST_F(SceneTest, AsyncLoadCompletesOneFrameLaterAndCanBeAwaited) {
    struct Loader : Component {
        // Shared ownership lets the operation outlive this component, which is destroyed by the
        // very load it asked for.
        std::shared_ptr<SceneLoadOperation> op;
        void OnStart() override { StartRoutine(Run()); }
        Routine Run() {
            op = Engine::Current()->LoadSceneAsync("other");
            // The routine is destroyed with the old scene when the load completes, so the line
            // after this wait is not reached; the empty log at the end of the test checks that.
            co_await *op;
            g_Log->push_back("never: the scene is gone before this resumes");
        }
    };
    Loader* loader = nullptr;
    Start([&](Scene& s) { loader = &s.CreateObject("L").AddComponent<Loader>(); });
    engine->RegisterScene("other", [](Scene& s) { s.CreateObject("New"); });
    Step();  // the loader asks during this frame
    // Copied out while the loader still exists. After the next step the loader pointer dangles,
    // and the result can be read only through this copy.
    std::shared_ptr<SceneLoadOperation> op = loader->op;
    ASSERT_TRUE(op);
    // The request was made in the frame just finished and does not complete in it: the old scene
    // stays active until the following step.
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(engine->ActiveScene()->Name(), "s");
    Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(engine->ActiveScene()->Name(), "other");
    EXPECT_TRUE(log.empty());
}

TEST_F(SceneTest, LookupByTypeAndPath) {
    Start([](Scene& s) {
        auto& root = s.CreateObject("Root");
        auto& inner = s.CreateObject("Inner", root);
        inner.SetActive(false);
        s.CreateObject("Leaf", inner).AddComponent<Probe>("leaf");
    });
    Scene& s = *engine->ActiveScene();
    // The leaf is switched on itself but sits below an inactive object. Searching the scene by
    // type includes such components unless false is passed.
    EXPECT_NE(s.FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(s.FindObjectOfType<Probe>(false), nullptr);
    SceneObject* leaf = s.Find("Root/Inner/Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->Path(), "Root/Inner/Leaf");
    EXPECT_EQ(s.Find("Root/Missing"), nullptr);
    // The default is the other way round here: a search below an object skips inactive children
    // unless true is passed.
    EXPECT_EQ(s.Find("Root")->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(s.Find("Root")->GetComponentInChildren<Probe>(true), nullptr);
}

// Compares each component separately with an absolute tolerance, since rotations leave small
// rounding errors in values that are exact on paper.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(SceneTest, TransformsComposeThroughParents) {
    SceneObject *parent = nullptr, *child = nullptr;
    Start([&](Scene& s) {
        parent = &s.CreateObject("P");
        child = &s.CreateObject("C", *parent);
    });
    Transform& p = parent->GetTransform();
    Transform& c = child->GetTransform();
    p.SetPosition({1, 2, 3});
    p.SetEulerAngles({0, 90, 0});
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 1});
    // Yaw 90 turns forward (+z) to +x; scale 2 doubles the offset.
    ExpectNear(c.Position(), {3, 2, 3});
    ExpectNear(c.Forward(), {1, 0, 0});
    // The world offset from the parent becomes (0, 0, 2). Undoing the yaw turns +z into -x and
    // undoing the scale halves it, which gives the local position (-1, 0, 0).
    c.SetPosition({1, 2, 5});
    ExpectNear(c.LocalPosition(), {-1, 0, 0});
    // Reparenting keeps the world pose.
    c.SetParent(nullptr);
    ExpectNear(c.Position(), {1, 2, 5});
    ExpectNear(c.Forward(), {1, 0, 0});
    // With no parent left, the scale once inherited has to be held locally for the world pose to
    // stay the same.
    ExpectNear(c.LocalScale(), {2, 2, 2});
}

// World poses are cached between changes: every kind of change to any
// ancestor must show in a pose read just before it.
TEST_F(SceneTest, WorldPosesFollowEveryChangeOfAnAncestor) {
    SceneObject *root = nullptr, *middle = nullptr, *leaf = nullptr, *other = nullptr;
    Start([&](Scene& s) {
        root = &s.CreateObject("R");
        middle = &s.CreateObject("M", *root);
        leaf = &s.CreateObject("L", *middle);
        other = &s.CreateObject("O");
    });
    Transform& l = leaf->GetTransform();
    l.SetLocalPosition({0, 0, 1});
    ExpectNear(l.Position(), {0, 0, 1});
    root->GetTransform().SetLocalPosition({5, 0, 0});
    ExpectNear(l.Position(), {5, 0, 1});
    // The leaf's offset of 1 along z now points along x, so it moves from (5, 0, 1) to (5 + 1, 0,
    // 0). The change is in the direct parent, while the one before was two levels up.
    middle->GetTransform().SetLocalEulerAngles({0, 90, 0});
    ExpectNear(l.Position(), {6, 0, 0});
    ExpectNear(l.Forward(), {1, 0, 0});
    // Doubles the leaf's offset from the root's position from 1 to 2, hence x = 5 + 2 = 7.
    root->GetTransform().SetLocalScale({2, 2, 2});
    ExpectNear(l.Position(), {7, 0, 0});
    // The two yaws of 90 add up to 180, which turns the leaf's forward to -z.
    root->GetTransform().SetRotation(math::FromEuler({0, 90, 0}));
    ExpectNear(l.Forward(), {0, 0, -1});
    other->GetTransform().SetPosition({0, 10, 0});
    // Passing false keeps the local pose instead of the world pose: the offset (0, 0, 1) now
    // counts from (0, 10, 0), and the old ancestors' turn and scale no longer apply.
    l.SetParent(&other->GetTransform(), false);
    ExpectNear(l.Position(), {0, 10, 1});
    ExpectNear(l.Forward(), {0, 0, 1});
    other->GetTransform().SetLocalRotation(math::FromEuler({0, 180, 0}));
    // The half turn puts the leaf itself at z = -1, and a point one unit ahead of it at z = -2.
    ExpectNear(l.TransformPoint({0, 0, 1}), {0, 10, -2});
}

// A change marks the transform and those below it, no one else; marking stops
// at a transform already marked, which is only safe while everything below a
// marked one is marked too, whichever way a child arrived under it.
TEST_F(SceneTest, PoseVersionsMoveWithTheTransformAndWhatIsBelowIt) {
    SceneObject *root = nullptr, *child = nullptr, *sibling = nullptr, *loose = nullptr;
    Start([&](Scene& s) {
        root = &s.CreateObject("R");
        child = &s.CreateObject("C", *root);
        sibling = &s.CreateObject("S", *root);
        loose = &s.CreateObject("L");
    });
    Transform& r = root->GetTransform();
    Transform& c = child->GetTransform();
    Transform& s = sibling->GetTransform();
    Transform& l = loose->GetTransform();
    // The order is root, child, sibling, loose; the indices 0 to 3 below refer to it.
    const auto versions = [&] {
        return std::vector<std::uint64_t>{r.PoseVersion(), c.PoseVersion(), s.PoseVersion(), l.PoseVersion()};
    };
    // The reads bring the cached poses up to date. A transform still marked from its creation
    // could stop the marking early, and its version would then not move with the first change.
    ExpectNear(c.Position(), {0, 0, 0});
    ExpectNear(s.Position(), {0, 0, 0});
    ExpectNear(l.Position(), {0, 0, 0});

    auto before = versions();
    c.SetLocalPosition({1, 0, 0});
    auto after = versions();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_GT(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]) << "a sibling's change reached it";
    EXPECT_EQ(after[3], before[3]);

    before = after;
    // Reading refreshes the child, so the root's change below finds it unmarked and has to move
    // its version again.
    ExpectNear(c.Position(), {1, 0, 0});
    EXPECT_EQ(versions(), before) << "a read moved a version";
    r.SetLocalPosition({0, 5, 0});
    after = versions();
    EXPECT_GT(after[0], before[0]);
    EXPECT_GT(after[1], before[1]);
    EXPECT_GT(after[2], before[2]);
    EXPECT_EQ(after[3], before[3]);

    // The root is left marked; a transform read since joins it, then the root
    // moves again without having been read.
    ExpectNear(l.Position(), {0, 0, 0});
    const std::uint64_t childChain = c.ChainVersion();
    SceneObject& below = engine->ActiveScene()->CreateObject("B", *loose);
    const std::uint64_t belowChain = below.GetTransform().ChainVersion();
    // The root is still marked here, so its next change stops at once and does not reach this new
    // child. Joining must therefore mark the child itself, or it would go on showing the position
    // read before.
    l.SetParent(&r, false);
    EXPECT_GT(below.GetTransform().ChainVersion(), belowChain) << "a parent's new parent is news below it";
    EXPECT_EQ(c.ChainVersion(), childChain) << "a sibling's new parent is not";
    r.SetLocalPosition({0, 7, 0});
    ExpectNear(l.Position(), {0, 7, 0});
    SceneObject& late = engine->ActiveScene()->CreateObject("N", *loose);
    // The loose object has just been read and is up to date, so a child created under it must take
    // part in marking from then on. Its world position is the root's y of 7 plus its own z of 2.
    late.GetTransform().SetLocalPosition({0, 0, 2});
    ExpectNear(late.GetTransform().Position(), {0, 7, 2});
    // The yaw takes the offset (0, 0, 2) to (2, 0, 0), and the child's (1, 0, 0) to (0, 0, -1);
    // the root's height of 7 is added to both.
    r.SetLocalEulerAngles({0, 90, 0});
    ExpectNear(late.GetTransform().Position(), {2, 7, 0});
    ExpectNear(c.Position(), {0, 7, -1});
    ExpectNear(l.LossyScale(), {1, 1, 1});
    r.SetLocalScale({2, 3, 4});
    ExpectNear(late.GetTransform().LossyScale(), {2, 3, 4});

    // Position and rotation are refreshed apart: a transform of which only
    // the turn was read still counts the next change, and the other part
    // follows a change made in between.
    r.SetLocalScale({1, 1, 1});
    // Reads the rotation alone and leaves the position stale. The sibling's version must still
    // move with the next change.
    ExpectNear(s.Forward(), {1, 0, 0});
    before = versions();
    r.SetLocalEulerAngles({0, 180, 0});
    EXPECT_GT(versions()[2], before[2]);
    ExpectNear(s.Forward(), {0, 0, -1});
    ExpectNear(c.Position(), {-1, 7, 0});
    r.SetLocalEulerAngles({0, 0, 0});
    // Refreshing the rotation first must not make the position pass for fresh: before this turn it
    // was (-1, 7, 0), and now it has to be (1, 7, 0).
    ExpectNear(c.Forward(), {0, 0, 1});
    ExpectNear(c.Position(), {1, 7, 0});
}

TEST_F(SceneTest, EulerAnglesRoundTripAndLookAt) {
    SceneObject* o = nullptr;
    Start([&](Scene& s) { o = &s.CreateObject("O"); });
    Transform& t = o->GetTransform();
    for (const Vector3 e : {Vector3{0, 0, 0}, Vector3{30, 45, 10}, Vector3{350, 10, 5}, Vector3{0, 270, 0},
                            Vector3{80, 200, 300}}) {
        t.SetEulerAngles(e);
        const Vector3 back = t.EulerAngles();
        // The angles read back may differ from those set, as several triples describe one
        // rotation. What is required is that they are stable: setting them and reading again gives
        // the same triple.
        t.SetEulerAngles(back);
        ExpectNear(t.EulerAngles(), back, 1e-2f);
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_NEAR(glm::abs(glm::dot(t.Rotation(), math::FromEuler(e))), 1.0f, 1e-5f);
    }
    t.SetEulerAngles({0, 0, 0});
    t.SetPosition({0, 1, 0});
    // The target is at the object's own height, so the direction is pure +x and the result is a
    // yaw of 90 with no pitch.
    t.LookAt({5, 1, 0});
    ExpectNear(t.Forward(), {1, 0, 0});
    ExpectNear(t.EulerAngles(), {0, 90, 0}, 1e-3f);
    t.LookAt({0, 1, -3});
    ExpectNear(t.EulerAngles(), {0, 180, 0}, 1e-3f);
    t.LookAt({0, 2, 1});  // up and forward: pitch is negative (nose up), read back as 315
    ExpectNear(t.EulerAngles(), {315, 0, 0}, 1e-3f);
}

TEST(MathTest, ShortWayAngles) {
    struct Case {
        float from, to, t, expected;
    };
    // From 350 to 10 the short way is +20, and half of it gives 360, which is not wrapped to 0.
    // From 0 to 190 it is -170, also left unwrapped. An exact half turn goes up, to 180, and a
    // factor of 2 is held at 1, giving 100.
    for (const Case c : {Case{350, 10, 0.5f, 360}, Case{10, 350, 0.5f, 0}, Case{0, 180, 1, 180},
                         Case{0, 190, 1, -170}, Case{90, 90, 0.3f, 90}, Case{0, 100, 2, 100}}) {
        EXPECT_NEAR(math::LerpAngle(c.from, c.to, c.t), c.expected, 1e-4f) << c.from << "->" << c.to;
    }
}

TEST(EventTest, HandlersCanUnsubscribeWhileRaised) {
    struct H {
        Event<int>* event;
        int calls = 0;
        void Once(int) {
            ++calls;
            // Removes the entry that is being called at this moment. A handler is identified by
            // the method together with the object, so the same pair must be passed as on
            // subscribing.
            event->Unsubscribe<&H::Once>(this);
        }
        void Always(int) { ++calls; }
    };
    Event<int> e;
    H a{&e}, b{&e};
    e.Subscribe<&H::Once>(&a);
    // Comes second on purpose: when the first handler removes itself during the raise, this one
    // must not be skipped. It is called by both raises, the first handler by one.
    e.Subscribe<&H::Always>(&b);
    e.Raise(1);
    e.Raise(2);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
    e.Unsubscribe<&H::Always>(&b);
    EXPECT_EQ(e.HandlerCount(), 0u);
}

}  // namespace
