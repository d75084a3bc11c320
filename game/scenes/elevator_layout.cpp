#include "game/scenes/elevator_layout.h"

#include <string>

#include <fmt/format.h>

#include "game/audio/door_sounds.h"
#include "game/audio/gaze_sounds.h"
#include "game/lobby/door_controller.h"
#include "game/lobby/elevator_controller.h"
#include "game/lobby/elevator_switch_controller.h"
#include "game/lobby/elevator_switch_light.h"
#include "game/scenes/ambience.h"
#include "game/scenes/animator_content.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/scene_models.h"
#include "game/scenes/sound_bank.h"
#include "game/ui/monitor_status_controller.h"
#include "game/ui/ui_auto_scroll_text.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_target.h"
#include "platform/physics/box_collider.h"
#include "platform/render/light.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/model_instance.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text.h"

using platform::Color;
using platform::SceneObject;
using platform::Vector3;

namespace {

constexpr float c_HumVolume = 0.5f;
// The trip's motor and chime, under the music that rides with it.
constexpr float c_TripVolume = 0.45f;

// The screen's faint glow behind the monitor's texts, and the buttons' own
// light, under the colour the elevator gives their faces (white when usable,
// black when not), so the usable ones read as lit.
const Color c_ScreenGlow{0.05f, 0.09f, 0.16f, 1};
const Color c_ButtonGlow{0.12f, 0.12f, 0.1f, 1};

// The car's lamp: a warm light under the ceiling panel, down over the whole
// car, throwing the shadows of whoever comes in.
constexpr Color c_LampLight{1.0f, 0.95f, 0.85f, 1};
constexpr float c_LampIntensity = 4.0f;
constexpr float c_LampRange = 6.0f;
constexpr float c_LampAngle = 150.0f;

// A solid box that stops the gaze ray where the model shows a surface.
SceneObject& Solid(platform::Scene& scene, const char* name, SceneObject& parent, Vector3 position,
                   Vector3 size) {
    auto& object = scene.CreateObject(name, parent);
    object.GetTransform().SetLocalPosition(position);
    object.AddComponent<platform::BoxCollider>().SetSize(size);
    return object;
}

// A model turned to face into the car: the files face +z, the car's sides
// have +z outwards.
constexpr Vector3 c_FacingIn{0, 180, 0};

struct Side {
    const char* name;
    Vector3 position;  // the middle of the wall's inner face at the floor
    float yaw;         // turns local +z (forward) to the outward normal
};
// In DoorType order.
constexpr std::array<Side, 4> c_Sides{{
    {"Front", {0, 0, 1.2f}, 0},
    {"Back", {0, 0, -1.2f}, 180},
    {"Right", {1.2f, 0, 0}, 90},
    {"Left", {-1.2f, 0, 0}, -90},
}};

// One wall in its side's frame: x along the wall, +z outwards, the inner face at z 0.
void BuildWall(platform::Scene& scene, SceneObject& side) {
    constexpr float half = ElevatorLayout::c_Width * 0.5f;
    constexpr float t = ElevatorLayout::c_WallThickness;
    constexpr float doorHalf = ElevatorLayout::c_DoorWidth * 0.5f;
    constexpr float segment = half - doorHalf;
    constexpr float lintel = ElevatorLayout::c_Height - ElevatorLayout::c_DoorHeight;
    Solid(scene, "WallLeft", side, {-(doorHalf + segment * 0.5f), ElevatorLayout::c_Height * 0.5f, t * 0.5f},
          {segment, ElevatorLayout::c_Height, t});
    Solid(scene, "WallRight", side, {doorHalf + segment * 0.5f, ElevatorLayout::c_Height * 0.5f, t * 0.5f},
          {segment, ElevatorLayout::c_Height, t});
    Solid(scene, "Lintel", side, {0, ElevatorLayout::c_DoorHeight + lintel * 0.5f, t * 0.5f},
          {ElevatorLayout::c_DoorWidth, lintel, t});
}

// The door object in the opening with its sliding panel just outside the wall,
// so that the open door slides behind the wall's right part.
SceneObject& BuildDoor(platform::Scene& scene, SceneObject& side, const char* name,
                       DoorController*& controller, platform::Animator*& animator) {
    auto& door = scene.CreateObject(name, side);
    auto& panel = Solid(scene, "Panel", door, {0, ElevatorLayout::c_DoorHeight * 0.5f, 0.15f},
                        {ElevatorLayout::c_DoorWidth, ElevatorLayout::c_DoorHeight, 0.04f});
    scene_models::Show(scene, panel, scene_models::c_Door, {0, -ElevatorLayout::c_DoorHeight * 0.5f, 0}, c_FacingIn);
    animator = &door.AddComponent<platform::Animator>();
    animator->SetController(AnimatorContent::Door());
    animator->SetPoseTarget(&panel);
    auto& source = door.AddComponent<platform::AudioSource>();
    source.SetSpatialBlend(1.0f);
    source.SetDistanceRange(1.0f, 20.0f);
    source.SetOutputGroup(MixerContent::GroupIn(scene, MixerContent::Group::Environment));
    controller = &door.AddComponent<DoorController>();
    controller->SetOpenDoorAudio(SoundBank::Get().DoorOpen());
    door.AddComponent<DoorSounds>().Set(*animator, source, SoundBank::Get().DoorClose());
    return door;
}

// The monitor on the front wall right of the door, above the floor buttons
// and at about the eye's height: in view while the player chooses a floor
// and, off to the side, while the player watches the door. Its canvas counts
// in pixels of 0.4 mm: the floor (or the scrolling message) across the top,
// and a line under it with where the car is going, or in a battle the hit
// points and the enemies left.
constexpr Vector3 c_MonitorPosition{0.875f, 1.875f, -0.02f};
constexpr Vector3 c_MonitorSize{0.5f, 0.3f, 0.04f};
constexpr platform::Vector2 c_MonitorCanvas{1250, 750};
constexpr float c_MonitorTopY = 140;
constexpr platform::Vector2 c_MonitorTopSize{1250, 420};
constexpr float c_MonitorLineY = -235;
constexpr int c_MonitorLineFontSize = 115;

platform::Text& MonitorLine(platform::Scene& scene, SceneObject& canvas, const char* name, float x,
                            float width) {
    auto& line = scene.CreateObject(name, canvas);
    line.GetTransform().SetLocalPosition({x, c_MonitorLineY, 0});
    line.AddComponent<platform::RectTransform>().SetSizeDelta({width, 200});
    auto& text = line.AddComponent<platform::Text>();
    text.SetFontSize(c_MonitorLineFontSize);
    text.SetColor({0.95f, 0.97f, 1.0f, 1});
    text.SetEnabled(false);
    return text;
}

void BuildMonitor(platform::Scene& scene, SceneObject& front, ElevatorLayout::Elevator& out) {
    auto& monitor = Solid(scene, "Monitor", front, c_MonitorPosition, c_MonitorSize);
    // The housing's screen is the monitor's size.
    const platform::ModelInstance housing =
        scene_models::Show(scene, monitor, scene_models::c_Monitor, {0, 0, -0.02f}, c_FacingIn);
    scene_models::CastNoShadows(housing);
    for (platform::SceneObject* node : housing.Nodes())
        if (auto* renderer = node->GetComponent<platform::Renderer>())
            for (platform::Material& m : renderer->Materials())
                if (m.name == "Screen") m.emission = c_ScreenGlow;
    auto& canvas = scene.CreateObject("MonitorCanvas", monitor);
    canvas.GetTransform().SetLocalPosition({0, 0, -0.021f});
    canvas.GetTransform().SetLocalScale({0.0004f, 0.0004f, 0.0004f});
    canvas.AddComponent<platform::RectTransform>().SetSizeDelta(c_MonitorCanvas);

    auto& view = scene.CreateObject("MonitorView", canvas);
    view.GetTransform().SetLocalPosition({0, c_MonitorTopY, 0});
    view.AddComponent<platform::RectTransform>().SetSizeDelta(c_MonitorTopSize);
    out.monitorView = &view.AddComponent<platform::Text>();
    out.monitorView->SetFontSize(300);
    out.monitorView->SetColor({1.0f, 0.6f, 0.1f, 1});

    auto& scroll = scene.CreateObject("MonitorScroll", canvas);
    scroll.GetTransform().SetLocalPosition({0, c_MonitorTopY, 0});
    scroll.AddComponent<platform::RectTransform>().SetSizeDelta(c_MonitorTopSize);
    out.monitorScroll = &scroll.AddComponent<platform::Text>();
    // The ticker makes its text as wide as 92 units a Shift_JIS byte, and a
    // text wider than that breaks into lines. At 150 a full-width character
    // (an em for two bytes) fits, and so do Latin letters, which average
    // well under 0.6 em: the message stays on one line.
    out.monitorScroll->SetFontSize(150);
    out.monitorScroll->SetColor({1.0f, 0.6f, 0.1f, 1});
    // The ticker sizes itself to the text it has when it is created: the
    // selection message, the one message the monitor scrolls.
    out.monitorScroll->SetText("Select the floor");
    scroll.AddComponent<UIAutoScrollText>();

    MonitorStatusController::References status;
    status.destination = &MonitorLine(scene, canvas, "MonitorDestination", 0, 1200);
    status.destination->SetColor({1.0f, 0.6f, 0.1f, 1});
    status.hitPoints = &MonitorLine(scene, canvas, "MonitorHitPoints", -385, 460);
    status.enemies = &MonitorLine(scene, canvas, "MonitorEnemies", 235, 760);
    canvas.AddComponent<MonitorStatusController>().SetReferences(status);
}

// The button panel on the front wall right of the door, 1.0 m to 1.6 m high:
// the lobby at the bottom, floors 1 to 10 in two columns above it.
void BuildButtons(platform::Scene& scene, SceneObject& front, ElevatorLayout::Elevator& out) {
    constexpr float panelX = c_MonitorPosition.x;
    auto& plate = Solid(scene, "FloorPanel", front, {panelX, 1.3f, -0.01f}, {0.3f, 0.75f, 0.02f});
    scene_models::CastNoShadows(scene_models::Show(scene, plate, scene_models::c_Panel, {0, 0, -0.01f}, c_FacingIn));

    // Turned so that local y points into the car and local z up: the button's
    // face lies 1.08 m along local y from this origin, just proud of the panel.
    auto& buttons = scene.CreateObject("FloorButtons", front);
    buttons.GetTransform().SetLocalPosition({0, 0, -0.025f + ElevatorLayout::c_ButtonRestY});
    buttons.GetTransform().SetLocalEulerAngles({-90, 0, 0});

    // A button's own frame turns the model's face (+z, upright along +y)
    // out along the buttons' y, upright along their z: half a turn about the
    // diagonal between them. Its press still travels along the parent's y.
    const platform::Quaternion faceOut = glm::angleAxis(glm::radians(180.0f), glm::normalize(Vector3(0, 1, 1)));
    const platform::ModelPtr model = scene_models::Get(scene_models::c_Button);
    auto makeButton = [&](int level, float x, float height) {
        auto& button = scene.CreateObject(ElevatorLayout::ButtonName(level), buttons);
        button.GetTransform().SetLocalPosition({x, ElevatorLayout::c_ButtonRestY, height});
        button.GetTransform().SetLocalRotation(faceOut);
        // The face (the first material) takes the elevator's colour and the
        // gaze's tint; both take the glow.
        auto& renderer = button.AddComponent<platform::Renderer>();
        renderer.SetModelMesh(model, 0);
        renderer.SetCastsShadows(false);
        for (platform::Material& m : renderer.Materials())
            m.emission = c_ButtonGlow;
        auto& collider = button.AddComponent<platform::BoxCollider>();
        collider.SetSize({0.08f, 0.08f, 0.03f});
        collider.SetCenter({0, 0, -0.012f});
        button.AddComponent<platform::GazeTarget>();
        auto& label = scene.CreateObject("Label", button);
        label.GetTransform().SetLocalPosition({0, 0, 0.002f});
        label.GetTransform().SetLocalEulerAngles({0, 180, 0});
        label.GetTransform().SetLocalScale({0.0005f, 0.0005f, 0.0005f});
        label.AddComponent<platform::RectTransform>().SetSizeDelta({140, 140});
        auto& text = label.AddComponent<platform::Text>();
        text.SetFontSize(90);
        text.SetColor({0.3f, 0.3f, 0.3f, 1});
        text.SetText(level == ElevatorController::c_LobyLevel ? std::string("LB") : std::to_string(level));
        auto& controller = button.AddComponent<ElevatorSwitchController>();
        controller.SetLevel(level);
        // The halo the button's light shows around it: a lit plate a little
        // larger than the button, in the plane of its face and just behind
        // it, so it frames the face over the bezel.
        auto& halo = scene.CreateObject("Halo", button);
        halo.GetTransform().SetLocalPosition({0, 0, -0.001f});
        halo.AddComponent<platform::Renderer>(platform::Shape::Box, Vector3{0.102f, 0.102f, 0.001f},
                                              std::vector<platform::Material>{{"FloorButtonHalo"}});
        halo.SetActive(false);
        button.AddComponent<ElevatorSwitchLight>();
        // The press has its sound already (the audio manager's); a locked floor makes none.
        auto& sounds = button.AddComponent<GazeSounds>();
        sounds.Set(SoundBank::Get().GazeHover(), nullptr,
                   MixerContent::GroupIn(scene, MixerContent::Group::SE));
        sounds.SetCondition([&controller] { return controller.IsActive(); });
        return &controller;
    };
    for (int level = 1; level <= 10; ++level) {
        const int row = (level - 1) / 2;
        const float x = panelX + ((level - 1) % 2 == 0 ? -0.06f : 0.06f);
        out.switches.push_back(makeButton(level, x, 1.12f + 0.12f * static_cast<float>(row)));
    }
    out.switches.push_back(makeButton(ElevatorController::c_LobyLevel, panelX, 1.0f));
}

}  // namespace

const char* ElevatorLayout::ButtonName(int level) {
    static const std::array<std::string, 11> names = [] {
        std::array<std::string, 11> n;
        for (int i = 1; i <= 10; ++i)
            n[static_cast<std::size_t>(i - 1)] = fmt::format("FloorButton{:02}", i);
        n[10] = "FloorButtonLB";
        return n;
    }();
    if (level == ElevatorController::c_LobyLevel) return names[10].c_str();
    return names[static_cast<std::size_t>(level - 1)].c_str();
}

ElevatorLayout::Elevator ElevatorLayout::Build(platform::Scene& scene) {
    platform::Scene::BuildScope scope(scene);
    Elevator out;
    auto& root = scene.CreateObject("Elevator");
    out.root = &root;

    // The car as its model shows it; the solids below stop the gaze ray at
    // its surfaces.
    // The lamp hangs inside the car: its walls throw no shadow it could see.
    const platform::ModelInstance car = scene_models::Show(scene, root, scene_models::c_Car);
    scene_models::CastNoShadows(car);
    Solid(scene, "Floor", root, {0, -c_WallThickness * 0.5f, 0},
          {c_Width + 2 * c_WallThickness, c_WallThickness, c_Width + 2 * c_WallThickness});
    Solid(scene, "Ceiling", root, {0, c_Height + c_WallThickness * 0.5f, 0},
          {c_Width + 2 * c_WallThickness, c_WallThickness, c_Width + 2 * c_WallThickness});
    auto& light = scene.CreateObject("CeilingLight", root);
    light.GetTransform().SetLocalPosition({0, c_Height - 0.01f, 0});
    auto& lamp = scene.CreateObject("Lamp", light);
    const platform::SceneObject* lampNode = car.Find("Lamp");
    lamp.GetTransform().SetPosition(lampNode ? lampNode->GetTransform().Position() : Vector3(0, c_Height - 0.15f, 0));
    lamp.GetTransform().SetEulerAngles({90, 0, 0});
    auto& glow = lamp.AddComponent<platform::Light>(platform::Light::Type::Spot);
    glow.SetColor(c_LampLight);
    glow.SetIntensity(c_LampIntensity);
    glow.SetRange(c_LampRange);
    glow.SetSpotAngle(c_LampAngle);
    glow.SetShadows(true);

    std::array<SceneObject*, 4> sides{};
    for (std::size_t i = 0; i < c_Sides.size(); ++i) {
        auto& side = scene.CreateObject(fmt::format("{}Side", c_Sides[i].name), root);
        side.GetTransform().SetLocalPosition(c_Sides[i].position);
        side.GetTransform().SetLocalEulerAngles({0, c_Sides[i].yaw, 0});
        BuildWall(scene, side);
        out.doors[i] = &BuildDoor(scene, side, c_Sides[i].name, out.doorControllers[i], out.doorAnimators[i]);
        sides[i] = &side;
    }
    BuildMonitor(scene, *sides[0], out);
    BuildButtons(scene, *sides[0], out);

    auto& source = root.AddComponent<platform::AudioSource>();
    source.SetSpatialBlend(0.0f);
    source.SetVolume(c_TripVolume);
    source.SetOutputGroup(MixerContent::GroupIn(scene, MixerContent::Group::Environment));
    // The car's own hum, from its lamps above the player.
    auto& hum = scene.CreateObject("Hum", root);
    hum.GetTransform().SetLocalPosition({0, 2.35f, 0});
    AddBed(hum, SoundBank::Bed::CarHum, c_HumVolume,
           MixerContent::GroupIn(scene, MixerContent::Group::Environment));
    out.controller = &root.AddComponent<ElevatorController>();
    ElevatorController::References references;
    references.elevatorAnimatorList.assign(out.doorAnimators.begin(), out.doorAnimators.end());
    references.elevatorSwitchList = out.switches;
    references.monitorScrollText = out.monitorScroll;
    references.monitorViewText = out.monitorView;
    references.startElevatorAudio = SoundBank::Get().ElevatorStart();
    references.movementElevatorAudio = SoundBank::Get().ElevatorRun();
    references.endElevatorAudio = SoundBank::Get().ElevatorEnd();
    out.controller->SetReferences(std::move(references));
    return out;
}
