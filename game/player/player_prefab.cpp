/*
 * Assembles the player in code: a tagged root with its collider, a child that carries the
 * full-view image, and last the controller, which is handed that image to fade.
 */
#include "game/player/player_prefab.h"

#include "game/player/player_controller.h"
#include "platform/core/scene.h"
#include "platform/physics/capsule_collider.h"
#include "platform/render/screen_overlay.h"
#include "platform/ui/image.h"

platform::SceneObject& PlayerPrefab::Build(platform::Scene& scene, const platform::Vector3& position) {
    platform::Scene::BuildScope scope(scene);
    auto& player = scene.CreateObject("Player");
    player.SetTag("Player");
    player.GetTransform().SetPosition(position);
    auto& body = player.AddComponent<platform::CapsuleCollider>();
    body.SetRadius(c_ContactRadius);
    body.SetHeight(c_Height);
    // The centre is raised by half the height, 0.9, so the object's position marks the feet and
    // not the middle.
    body.SetCenter({0, c_Height * 0.5f, 0});

    auto& fade = scene.CreateObject("DamageFade", player);
    auto& overlay = fade.AddComponent<platform::Image>();
    overlay.SetColor(platform::Color::Clear());
    // Drawn over the whole view.
    fade.AddComponent<platform::ScreenOverlay>();

    auto& controller = player.AddComponent<PlayerController>();
    controller.SetDamageFade(&overlay);
    return player;
}
