// The title scene: the player's rig in a dark room, a logo panel and a
// title panel that StartSceneManager fades in turn before it loads "main".
#pragma once

namespace platform {
class Scene;
}

class TitleScene {
public:
    static constexpr float c_FadeSeconds = 1.0f;

    static void Build(platform::Scene& scene);
};
