#include "game/scenes/lobby_layout.h"
#include "game/audio/gaze_sounds.h"
#include "game/scenes/ambience.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/sound_bank.h"

#include <iterator>
#include <string>

#include <fmt/format.h>

#include "game/lobby/loby_controller.h"
#include "game/lobby/pickup_weapon_controller.h"
#include "game/scenes/animator_content.h"
#include "game/scenes/hidden_while_active.h"
#include "game/scenes/scene_models.h"
#include "game/scenes/tutorial_panels.h"
#include "game/scenes/weapon_catalogue.h"
#include "game/scenes/weapon_objects.h"
#include "game/ui/ui_interactive_item.h"
#include "platform/animation/animator.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_target.h"
#include "platform/gaze/panel_fader.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/render/light.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/model_instance.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text.h"

using platform::Color;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using ui_content::LocalizedLine;

namespace {

constexpr float c_RoomToneVolume = 0.5f;

const Color c_MarkColor{0.15f, 0.55f, 0.25f, 1};
const Color c_BarBackColor{0.2f, 0.2f, 0.2f, 1};
const Color c_BarColor{0.3f, 0.8f, 1.0f, 1};
const Color c_DisabledPartColor{0.25f, 0.25f, 0.25f, 1};
const Color c_PlateColor{0.08f, 0.08f, 0.1f, 1};
const Color c_PlateTextColor{0.95f, 0.85f, 0.6f, 1};

// A box that stops the gaze ray where a model shows a surface.
SceneObject& Solid(platform::Scene& scene, const char* name, SceneObject& parent, Vector3 position,
                   Vector3 size) {
    auto& object = scene.CreateObject(name, parent);
    object.GetTransform().SetLocalPosition(position);
    object.AddComponent<platform::BoxCollider>().SetSize(size);
    return object;
}

// The lobby's lamps: warm, bright enough that the room reads as a safe
// place after the corridors.
constexpr float c_RoomLampIntensity[] = {2.4f, 2.4f, 2.0f};
constexpr Color c_RoomLampColor{1.0f, 0.9f, 0.75f};

// The room beyond the front door: 8 m wide, 7 m deep, 3.2 m high, drawn by
// its model, with solids where the model shows floor, ceiling and walls, and
// its lamps' lights at the model's "Light1", "Light2", ... nodes.
constexpr float c_RoomCentreZ = 4.8f;

void BuildRoom(platform::Scene& scene, SceneObject& room) {
    const platform::ModelInstance shown =
        scene_models::Show(scene, room, scene_models::c_Lobby, {0, 0, c_RoomCentreZ});
    scene_models::CastNoShadows(shown);
    Solid(scene, "LobyFloor", room, {0, -0.05f, c_RoomCentreZ}, {8, 0.1f, 7});
    Solid(scene, "LobyCeiling", room, {0, 3.25f, c_RoomCentreZ}, {8, 0.1f, 7});
    Solid(scene, "LobyBackWall", room, {0, 1.6f, c_RoomCentreZ + 3.55f}, {8, 3.2f, 0.1f});
    Solid(scene, "LobyLeftWall", room, {-4.05f, 1.6f, c_RoomCentreZ}, {0.1f, 3.2f, 7});
    Solid(scene, "LobyRightWall", room, {4.05f, 1.6f, c_RoomCentreZ}, {0.1f, 3.2f, 7});
    for (std::size_t i = 0; i < std::size(c_RoomLampIntensity); ++i) {
        const SceneObject* node = shown.Find(fmt::format("Light{}", i + 1));
        if (!node) break;
        auto& object = scene.CreateObject("Lamp", room);
        object.GetTransform().SetPosition(node->GetTransform().Position());
        auto& light = object.AddComponent<platform::Light>(platform::Light::Type::Point);
        light.SetColor(c_RoomLampColor);
        light.SetIntensity(c_RoomLampIntensity[i]);
        light.SetRange(7.0f);
    }
}

// Where the displays hang: their shared active position (0.337, 1.1, -0.65)
// lies right of the window at the eye's height, above every line of sight
// from the eye down to the name plates, so that the weapon sliding forward
// never hides a label. Each display rests on its pedestal below it.
constexpr Vector3 c_DisplaysPosition{0, 0.55f, 2.6f};
constexpr float c_DisplayRestY = 0.55f;  // on the pedestal: 1.1 m above the floor
// The pedestal, as its model stands.
constexpr float c_PedestalHeight = 1.0f;

// A display's weapon: its own model, lying with the muzzle to the left on
// the pedestal's top, lit by the gaze, looked at through a box round the
// model. Its gaze target reaches down over the pedestal and the name plate
// too, so the whole display, not only the gun, opens the weapon's window.
constexpr float c_DisplayLength = 0.45f;

PickupWeaponController& BuildDisplay(platform::Scene& scene, SceneObject& displays, int weaponID, float x) {
    auto& display = scene.CreateObject(fmt::format("WeaponDisplay{:02}", weaponID), displays);
    display.GetTransform().SetLocalPosition({x, c_DisplayRestY, 2.5f});
    auto& model = scene.CreateObject("Model", display);
    model.GetTransform().SetLocalEulerAngles({0, -90, 0});  // muzzle to the left
    const platform::ModelPtr weapon = scene_models::Get(WeaponObjects::ModelFile(weaponID));
    const platform::ModelInstance shown = platform::ModelInstance::Build(scene, model, weapon);
    const auto [low, high] = scene_models::MeshBounds(*weapon);
    // Long guns shown smaller, so that each keeps to its own pedestal.
    const float length = high.z - low.z;
    const float scale = length > c_DisplayLength ? c_DisplayLength / length : 1.0f;
    model.GetTransform().SetLocalScale(Vector3(scale));
    auto& collider = model.AddComponent<platform::BoxCollider>();
    collider.SetSize(glm::max(high - low, Vector3(0.1f)));
    collider.SetCenter((low + high) * 0.5f);
    // The pedestal and the plate below the gun, in the model's own (scaled)
    // frame, turned a quarter: its x runs along the room's depth.
    auto& stand = model.AddComponent<platform::BoxCollider>();
    stand.SetSize(Vector3{0.6f, 1.12f, 0.6f} / scale);
    stand.SetCenter(Vector3{0, -0.54f, 0} / scale);
    model.AddComponent<platform::GazeTarget>();
    auto& controller = model.AddComponent<PickupWeaponController>();
    controller.SetWeaponID(weaponID);
    for (platform::SceneObject* node : shown.Nodes())
        if (auto* renderer = node->GetComponent<platform::Renderer>()) controller.m_Renders.push_back(renderer);
    // Its press opens the weapon window, which has a sound of its own.
    model.AddComponent<GazeSounds>().Set(SoundBank::Get().GazeHover(), nullptr,
                                         MixerContent::GroupIn(scene, MixerContent::Group::SE));
    return controller;
}

// A plate on the pedestal's name plate with the weapon's name, in
// millimetres, in letters that read from the car (a long name takes two lines).
void BuildNamePlate(platform::Scene& scene, SceneObject& room, int weaponID, const std::string& name,
                    Vector3 position) {
    auto& plate = scene.CreateObject(fmt::format("NamePlate{:02}", weaponID), room);
    plate.GetTransform().SetLocalPosition(position);
    plate.GetTransform().SetLocalScale({0.001f, 0.001f, 0.001f});
    plate.AddComponent<platform::RectTransform>().SetSizeDelta({310, 96});
    plate.AddComponent<platform::Image>().SetColor(c_PlateColor);
    auto& label = scene.CreateObject("Name", plate);
    label.GetTransform().SetLocalPosition({0, 0, -1});
    label.AddComponent<platform::RectTransform>().SetSizeDelta({296, 92});
    auto& text = label.AddComponent<platform::Text>();
    text.SetFontSize(38);
    text.SetColor(c_PlateTextColor);
    text.SetText(name);
}

// The support character beside the displays, facing the elevator: the
// guide's model, its clips "Idle" and "Wave" played by its animator, a
// capsule round it for the gaze. It stands at the back, right of the last
// pedestal: the one place the eye in the car sees a whole figure through
// the front door, between the door's right jamb and the pedestals, and
// before no name plate or display.
constexpr Vector3 c_GuidePosition{2.85f, 0, 8.0f};

platform::Animator& BuildSupportCharacter(platform::Scene& scene, SceneObject& room) {
    auto& figure = scene.CreateObject("SupportCharacter", room);
    figure.GetTransform().SetLocalPosition(c_GuidePosition);
    // Its front, +z, towards the car: square to the room's front wall, which
    // also keeps its hands and feet between the jamb and the pedestal.
    figure.GetTransform().SetLocalEulerAngles({0, 180, 0});
    const platform::ModelPtr guide = scene_models::Get(scene_models::c_Guide);
    platform::ModelInstance::Build(scene, figure, guide);
    auto& collider = figure.AddComponent<platform::CapsuleCollider>();
    collider.SetRadius(0.25f);
    collider.SetHeight(1.7f);
    collider.SetCenter({0, 0.85f, 0});
    auto& animator = figure.AddComponent<platform::Animator>();
    animator.SetController(AnimatorContent::SupportCharacter());
    animator.SetSkeleton(guide, figure);
    return animator;
}

// The weapon window, in its own pixels (LobbyLayout::c_WindowPixel): an
// opaque panel in a lighter frame, the weapon's name and grade across the
// top, the statistics (or, for a weapon not yet created, what it takes) on
// the left, the four parts of the next grade on the right, one to a row with
// its picture and its drop floor and rate beside it, and the buttons along
// the bottom.
//
// It stands in the car, 1.2 m from the eye left of the view's middle and
// turned to face the eye, so that the display sliding forward to its active
// position shows beside it, through the front door, and nothing stands
// between the eye and the panel.
constexpr Vector2 c_WindowSize{720, 560};
constexpr float c_WindowFrame = 4;
constexpr Vector3 c_WindowPosition{-0.513f, 1.56f, 1.085f};
constexpr Vector3 c_Eye{0, 1.6f, 0};

const Color c_WindowFrameColor{0.3f, 0.36f, 0.46f, 1};
const Color c_PanelColor{0.07f, 0.085f, 0.11f, 1};
const Color c_RuleColor{0.24f, 0.29f, 0.37f, 1};
const Color c_CellColor{0.11f, 0.13f, 0.17f, 1};
const Color c_HeadingColor{0.62f, 0.68f, 0.78f, 1};
const Color c_GradeColor{1.0f, 0.8f, 0.4f, 1};

// Across the top: the name, the grade line and a rule under them.
constexpr float c_TitleY = 236, c_GradeY = 194, c_RuleY = 170;
constexpr float c_ContentWidth = 672;
// Two columns of 324 below, with headings; four rows of 76 in each.
constexpr float c_ColumnX = 174, c_ColumnWidth = 324;
constexpr float c_HeadingY = 146;
constexpr float c_RowY[4] = {90, 8, -74, -156};
constexpr Vector2 c_RowSize{c_ColumnWidth, 76};
// A statistic's row: its name, its bar and its value, side by side, 14 in
// from the row's ends.
constexpr float c_StatLabelX = -88, c_StatLabelWidth = 120;
constexpr float c_StatBarX = 24;
constexpr Vector2 c_StatBarSize{88, 18};
constexpr float c_StatValueX = 112, c_StatValueWidth = 72;
constexpr int c_StatFontSize = 21;
// A part's row: the picture at the left, its text to the right of it.
constexpr float c_PartPictureX = -122;
constexpr float c_PartPictureSide = 64;
constexpr float c_PartTextOffset = 159;  // from the picture's middle
constexpr Vector2 c_PartTextSize{234, 72};
// Along the bottom.
constexpr float c_ButtonY = -236;
constexpr Vector2 c_ButtonSize{150, 48};
constexpr int c_ButtonFontSize = 24;

struct Statistic {
    const char* name;  // of its objects: "<name>Label", "<name>Bar", ...
    LocalizedLine label;
};
// In the order LobyController fills them.
constexpr Statistic c_Statistics[] = {
    {"Damage", {"DAMAGE", "威力"}},
    {"Interval", {"INTERVAL", "発射間隔"}},
    {"Magazine", {"MAGAZINE", "装弾数"}},
    {"Speed", {"SPEED", "射撃速度"}},
};
constexpr LocalizedLine c_StatusHeading{"STATUS", "性能"};
constexpr LocalizedLine c_PartsHeading{"BLUEPRINT PARTS", "設計図パーツ"};
constexpr LocalizedLine c_CreateHint{"Collect the four blueprint parts on the right to create this weapon.",
                                     "右の4つの設計図パーツを\n集めると、この武器を\n作成できます。"};

// A window element at (x, y) pixels from its parent's centre.
SceneObject& Element(platform::Scene& scene, const std::string& name, SceneObject& parent, float x, float y,
                     Vector2 size) {
    auto& object = scene.CreateObject(name, parent);
    object.AddComponent<platform::RectTransform>().SetSizeDelta(size);
    object.GetTransform().SetLocalPosition({x, y, 0});
    return object;
}

SceneObject& Panel(platform::Scene& scene, const std::string& name, SceneObject& parent, float x, float y,
                   Vector2 size, Color color) {
    auto& object = Element(scene, name, parent, x, y, size);
    object.AddComponent<platform::Image>().SetColor(color);
    return object;
}

platform::Text& Label(platform::Scene& scene, const std::string& name, SceneObject& parent, float x, float y,
                      Vector2 size, int fontSize, std::string text,
                      platform::Text::Alignment alignment = platform::Text::Alignment::Center) {
    auto& object = Element(scene, name, parent, x, y, size);
    auto& label = object.AddComponent<platform::Text>();
    label.SetFontSize(fontSize);
    label.SetAlignment(alignment);
    label.SetText(std::move(text));
    return label;
}

// A text of the scene's own in English or Japanese, left-aligned.
platform::Text& LocalizedLabel(platform::Scene& scene, const std::string& name, SceneObject& parent, float x,
                               float y, Vector2 size, int fontSize, LocalizedLine line, Color color) {
    auto& text = *ui_content::MakeLabel(scene, parent, name, line, fontSize, {x, y, 0}, size)
                      .GetComponent<platform::Text>();
    text.SetAlignment(platform::Text::Alignment::Left);
    text.SetColor(color);
    return text;
}

// A gaze button: target, collider, rectangle, picture and the button
// component, in that order, and a label below it.
UIInteractiveItem& Button(platform::Scene& scene, const char* name, SceneObject& parent, float x,
                          const char* text) {
    auto& object = scene.CreateObject(name, parent);
    object.GetTransform().SetLocalPosition({x, c_ButtonY, 0});
    object.AddComponent<platform::GazeTarget>();
    object.AddComponent<platform::BoxCollider>().SetSize({c_ButtonSize.x, c_ButtonSize.y, 10});
    object.AddComponent<platform::RectTransform>().SetSizeDelta(c_ButtonSize);
    // The gaze tints the image yellow and gives it back as white, so the
    // picture is the button's look at rest.
    object.AddComponent<platform::Image>().SetSprite(ui_content::ButtonSprite());
    auto& button = object.AddComponent<UIInteractiveItem>();
    object.AddComponent<GazeSounds>().Set(SoundBank::Get().GazeHover(), SoundBank::Get().GazePress(),
                                          MixerContent::GroupIn(scene, MixerContent::Group::SE));
    Label(scene, "Label", object, 0, 0, c_ButtonSize, c_ButtonFontSize, text)
        .SetColor(ui_content::c_ButtonLabel);
    return button;
}

// Where an equip button stands while its weapon is equipped that way.
SceneObject& Mark(platform::Scene& scene, const char* name, SceneObject& parent, float x, const char* text) {
    auto& object = Panel(scene, name, parent, x, c_ButtonY, c_ButtonSize, c_MarkColor);
    Label(scene, "Label", object, 0, 0, c_ButtonSize, c_ButtonFontSize, text);
    return object;
}

// The statistics column: a heading and a row per statistic, its bar over a
// darker back; LobyController fills the bars and the values.
SceneObject& BuildStatus(platform::Scene& scene, SceneObject& window, LobyController::References& r) {
    auto& status = Element(scene, "Status", window, -c_ColumnX, 0, {c_ColumnWidth, c_WindowSize.y});
    LocalizedLabel(scene, "Heading", status, 0, c_HeadingY, {c_ColumnWidth, 28}, 20, c_StatusHeading,
                   c_HeadingColor);
    for (int i = 0; i < 4; ++i) {
        const Statistic& stat = c_Statistics[i];
        const float y = c_RowY[i];
        Panel(scene, fmt::format("{}Row", stat.name), status, 0, y, c_RowSize, c_CellColor);
        LocalizedLabel(scene, fmt::format("{}Label", stat.name), status, c_StatLabelX, y,
                       {c_StatLabelWidth, 40}, c_StatFontSize, stat.label, Color::White());
        Panel(scene, fmt::format("{}BarBack", stat.name), status, c_StatBarX, y, c_StatBarSize,
              c_BarBackColor);
        auto& fill =
            Panel(scene, fmt::format("{}Bar", stat.name), status, c_StatBarX, y, c_StatBarSize, c_BarColor);
        r.statusBarList.push_back(fill.GetComponent<platform::Image>());
        r.statusTextList.push_back(&Label(scene, fmt::format("{}Value", stat.name), status, c_StatValueX, y,
                                          {c_StatValueWidth, 40}, c_StatFontSize, "",
                                          platform::Text::Alignment::Right));
    }
    return status;
}

// The parts column: a heading and a row per part slot, the part's picture
// ("PartN") with its text ("PartN/Text") beside it.
void BuildParts(platform::Scene& scene, SceneObject& window, LobyController::References& r) {
    auto& parts = Element(scene, "Parts", window, c_ColumnX, 0, {c_ColumnWidth, c_WindowSize.y});
    LocalizedLabel(scene, "Heading", parts, 0, c_HeadingY, {c_ColumnWidth, 28}, 20, c_PartsHeading,
                   c_HeadingColor);
    for (int i = 0; i < 4; ++i) {
        const float y = c_RowY[i];
        Panel(scene, fmt::format("Row{}", i + 1), parts, 0, y, c_RowSize, c_CellColor);
        auto& slot = Element(scene, fmt::format("Part{}", i + 1), parts, c_PartPictureX, y,
                             {c_PartPictureSide, c_PartPictureSide});
        r.weaponPartsImageList.push_back(&slot.AddComponent<platform::Image>());
        r.weaponPartsTextList.push_back(&Label(scene, "Text", slot, c_PartTextOffset, 0, c_PartTextSize,
                                               LobyController::c_MissingPartFontSize, "",
                                               platform::Text::Alignment::Left));
    }
}

}  // namespace

LobbyLayout::Loby LobbyLayout::Build(platform::Scene& scene, const Setup& setup) {
    platform::Scene::BuildScope scope(scene);
    Loby out;
    auto& room = scene.CreateObject("Loby");
    out.room = &room;
    BuildRoom(scene, room);
    auto& tone = scene.CreateObject("RoomTone", room);
    tone.GetTransform().SetLocalPosition({0, 2.6f, 4.8f});
    AddBed(tone, SoundBank::Bed::LobbyTone, c_RoomToneVolume,
           MixerContent::GroupIn(scene, MixerContent::Group::Environment), 3.0f, 20.0f);

    auto& displays = scene.CreateObject("WeaponDisplays", room);
    displays.GetTransform().SetLocalPosition(c_DisplaysPosition);
    const float spacing = 0.6f;
    const std::vector<WeaponData> names = WeaponCatalogue::WeaponDataList();
    for (int id = 1; id <= setup.weaponCount; ++id) {
        const float x = (static_cast<float>(id) - (setup.weaponCount + 1) * 0.5f) * spacing;
        const float half = c_PedestalHeight * 0.5f;
        auto& pedestal =
            Solid(scene, fmt::format("Pedestal{:02}", id).c_str(), room, {x, half, 5.1f}, {0.56f, c_PedestalHeight, 0.56f});
        const platform::ModelInstance shown =
            scene_models::Show(scene, pedestal, scene_models::c_Pedestal, {0, -half, 0}, {0, 180, 0});
        scene_models::CastNoShadows(shown);
        const SceneObject* plate = shown.Find("Plate");
        const Vector3 at = plate ? plate->GetTransform().Position() : Vector3(x, 0.73f, 4.82f);
        BuildNamePlate(scene, room, id, names[static_cast<std::size_t>(id - 1)].Name, at - Vector3(0, 0, 0.003f));
        out.displays.push_back(&BuildDisplay(scene, displays, id, x));
    }
    out.supportCharacterAnimator = &BuildSupportCharacter(scene, room);

    auto& window = scene.CreateObject("WeaponWindow", room);
    out.window = &window;
    window.GetTransform().SetLocalPosition(c_WindowPosition);
    // Its +z, the way its panel faces, pointing away from the eye.
    window.GetTransform().LookAt(2.0f * c_WindowPosition - c_Eye);
    window.GetTransform().SetLocalScale({c_WindowPixel, c_WindowPixel, c_WindowPixel});
    window.AddComponent<platform::RectTransform>().SetSizeDelta(c_WindowSize);
    window.AddComponent<platform::Image>().SetColor(c_WindowFrameColor);
    // The panel stops the gaze behind its buttons.
    window.AddComponent<platform::BoxCollider>().SetSize({c_WindowSize.x, c_WindowSize.y, 4});
    window.GetComponent<platform::BoxCollider>()->SetCenter({0, 0, 8});
    window.AddComponent<platform::CanvasGroup>();
    out.windowFader = &window.AddComponent<platform::PanelFader>();
    Panel(scene, "Face", window, 0, 0, c_WindowSize - Vector2{2 * c_WindowFrame, 2 * c_WindowFrame},
          c_PanelColor);

    LobyController::References r;
    r.lobyObject = &room;
    r.weaponWindowFader = out.windowFader;
    r.weaponManager = setup.weaponManager;
    r.audioManager = setup.audioManager;
    r.titleText = &Label(scene, "Title", window, 0, c_TitleY, {c_ContentWidth, 56}, 44, "");
    r.gradeText = &Label(scene, "Grade", window, 0, c_GradeY, {c_ContentWidth, 36}, 26, "");
    r.gradeText->SetColor(c_GradeColor);
    Panel(scene, "Rule", window, 0, c_RuleY, {c_ContentWidth, 2}, c_RuleColor);

    r.statusObject = &BuildStatus(scene, window, r);
    // In the statistics' place while the weapon has none: what creating it takes.
    SceneObject& hint = ui_content::MakeLabel(scene, window, "CreateHint", c_CreateHint, 24,
                                              {-c_ColumnX, 0, 0}, {c_ColumnWidth - 40, 240});
    window.AddComponent<HiddenWhileActive>().SetObjects(&hint, r.statusObject);
    BuildParts(scene, window, r);

    out.mainButton = &Button(scene, "Main", window, -258, "MAIN");
    out.subButton = &Button(scene, "Sub", window, -96, "SUB");
    out.upgradeButton = &Button(scene, "Upgrade", window, 96, "CREATE");
    out.closeButton = &Button(scene, "Close", window, 258, "CLOSE");
    r.mainWeaponButton = &out.mainButton->GetObject();
    r.subWeaponButton = &out.subButton->GetObject();
    r.upgradeButton = &out.upgradeButton->GetObject();
    r.selectedMainWeaponButton = &Mark(scene, "SelectedMain", window, -258, "\u2713 MAIN");
    r.selectedSubWeaponButton = &Mark(scene, "SelectedSub", window, -96, "\u2713 SUB");
    r.supportCharacterAnimator = out.supportCharacterAnimator;
    r.disableWeaponPartsColor = c_DisabledPartColor;
    r.pickupWeaponList = out.displays;

    auto& controllerObject = scene.CreateObject("LobyController");
    out.controller = &controllerObject.AddComponent<LobyController>();
    out.controller->SetReferences(std::move(r));
    out.mainButton->ClickActions().Add<&LobyController::OnClickEquipWeapon>(out.controller, true);
    out.subButton->ClickActions().Add<&LobyController::OnClickEquipWeapon>(out.controller, false);
    out.upgradeButton->ClickActions().Add<&LobyController::OnClickUpgradeButton>(out.controller);
    out.closeButton->ClickActions().Add<&LobyController::CloseWeaponManageWindow>(out.controller);

    // Hidden until the driver opens the lobby.
    room.SetActive(false);
    return out;
}
