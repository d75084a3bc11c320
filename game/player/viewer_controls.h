// The swipes' gaze forms, for a phone in a viewer: one button and nothing to
// swipe (the Viewer input device). While it is the device, the gun's rest
// place low in front and a holster at the left hip are gaze targets: in a
// battle, looking down at the gun and pressing reloads, looking at the
// holster and pressing swaps the main and the sub weapon (MainGameManager
// acts on the press). With any other device both are gone and the swipes
// do it. They ride on the weapon rig, which follows only the head's heading
// for the viewer, so a look down finds them where they were.
#pragma once

#include <functional>

#include "platform/core/component.h"

class ViewerControl : public platform::Component {
public:
    enum class Action { Reload, Swap };

    explicit ViewerControl(Action action) : m_Action(action) { SetReceivesUpdate(false); }
    Action GetAction() const { return m_Action; }

private:
    Action m_Action;
};

// On the parent of the two targets: shows them while the viewer's button is
// the device and `inBattle` says a battle is on (not the lobby, where
// they would stand between the gaze and the displays).
class ViewerControls : public platform::Component {
public:
    void SetTargets(platform::SceneObject* gun, platform::SceneObject* holster, std::function<bool()> inBattle) {
        m_Gun = gun;
        m_Holster = holster;
        m_InBattle = std::move(inBattle);
    }

protected:
    void OnUpdate() override;

private:
    platform::SceneObject* m_Gun = nullptr;
    platform::SceneObject* m_Holster = nullptr;
    std::function<bool()> m_InBattle;
};
