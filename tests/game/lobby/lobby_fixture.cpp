/*
 * Runs the lobby tests' engine by hand: systems are added first, then a scene is built and
 * stepped. The sound-effect event belongs to the AudioManager class, so TearDown has to
 * unsubscribe the fixture before it is destroyed.
 */
#include "lobby_fixture.h"

void LobbyEngineTest::SetUp() {
    engine.AddSystem(audio);
    engine.AddSystem(animation);
    AudioManager::SEStarted.Subscribe<&LobbyEngineTest::OnSE>(this);
}

void LobbyEngineTest::TearDown() {
    AudioManager::SEStarted.Unsubscribe<&LobbyEngineTest::OnSE>(this);
}

void LobbyEngineTest::Start(std::function<void(platform::Scene&)> build) {
    engine.RegisterScene("t", std::move(build));
    engine.StartScene("t");
}

void LobbyEngineTest::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        engine.Step(c_Dt);
}

platform::AudioClipPtr Clip(const char* name, float seconds) {
    // The samples start at zero: 0.4 seconds gives 400 silent ones.
    return platform::AudioClip::Create(name, 1000,
                                       std::vector<float>(static_cast<std::size_t>(seconds * 1000)));
}

AudioManager& AddAudioManager(platform::Scene& scene) {
    auto& manager = scene.CreateObject("AudioManager").AddComponent<AudioManager>();
    std::vector<platform::AudioClipPtr> list;
    for (const char* name : {"se0", "se1", "se2", "se3"})
        list.push_back(Clip(name, 0.1f));
    manager.SetSEList(std::move(list));
    return manager;
}
