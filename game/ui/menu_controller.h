// The menu over the game: resume, recentre, the look's sensitivity and its
// inverted vertical axis, the master, music and effects volumes, full screen
// and quit. The run's controls open and close it (Escape, the menu button on
// a headset's controllers); while it is open game time stands still and the
// gaze finds nothing but the menu.
//
// The menu is a panel in the world like the others, worked by gaze and the
// touchpad (or the mouse, which the desktop turns into both). Each time it
// opens it stands in front of the view, level with the eye, over everything
// in the world (an enemy in the car cannot hide it). Its values are the
// stored preferences (LookPreferences, VolumePreferences): a press writes
// them at once, and closing a menu whose values changed flushes the store,
// so they survive a restart even if the run does not end cleanly.
//
// What only a front end can do, recentring the view and switching full
// screen, is asked of the run's controls; recentre goes back to the game
// too, since the view it leaves no longer faces the menu. Quit ends the run
// cleanly after this frame.
//
// Nothing here runs per frame: the menu acts on its buttons' presses, which
// arrive in the frame's input while the rest of the game stands still.
#pragma once

#include "platform/audio/volume_preferences.h"
#include "platform/core/component.h"

namespace platform {
class GazeRaycaster;
class PlayControls;
class SceneObject;
class Text;
class Transform;
}  // namespace platform

class MenuController : public platform::Component {
public:
    MenuController() { SetReceivesUpdate(false); }

    // Scene wiring.
    struct References {
        platform::SceneObject* panel = nullptr;        // shown while the menu is open
        const platform::Transform* view = nullptr;     // the eye it stands in front of
        platform::GazeRaycaster* raycaster = nullptr;  // held to the panel while open
        platform::Text* sensitivityValue = nullptr;
        platform::Text* invertValue = nullptr;
        platform::Text* masterValue = nullptr;
        platform::Text* musicValue = nullptr;
        platform::Text* effectsValue = nullptr;
    };
    void SetReferences(const References& references) { m_References = references; }
    // Scene values: metres in front of the eye, and below its height.
    void SetPlacement(float distance, float drop) {
        m_Distance = distance;
        m_Drop = drop;
    }

    bool IsOpen() const;

    // Bound to the panel's buttons.
    void OnClickResume();
    void OnClickRecentre();
    void OnClickSensitivity(int steps);
    void OnClickInvert();
    void OnClickVolume(platform::VolumePreferences::Channel channel, int steps);
    void OnClickFullscreen();
    void OnClickQuit();

    // The texts of the values as the menu shows them.
    static void PercentText(int percent, platform::Text& text);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnMenuToggled(bool open);
    void Show();
    void Hide();
    void Refresh();

    References m_References;
    platform::PlayControls* m_Controls = nullptr;
    float m_Distance = 0.8f;
    float m_Drop = 0.1f;
    bool m_Changed = false;
};
