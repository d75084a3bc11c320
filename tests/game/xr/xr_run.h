// The real game in the headset: App::Main with --xr against the test runtime
// (tests/xr_runtime), whose control file plays the wearer. Each run has a
// scratch folder of its own with the data folder, the trace, the runtime's
// output and the validation layer's report, and notes a sample of the scene
// at the end of every frame.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/device/tracked_devices.h"
#include "tests/support/render_picture.h"

class XrRun : public platform::FrameSystem {
public:
    // What a frame ended with.
    struct Sample {
        std::uint64_t frame = 0;
        platform::ActiveController controller = platform::ActiveController::Touchpad;
        platform::Vector3 gun{0}, rightHand{0}, leftHand{0};
        float rigScaleX = 1;
        // Where the head camera looks, in the world.
        platform::Vector3 headForward{0};
    };

    explicit XrRun(const std::string& name);
    ~XrRun() override;

    std::filesystem::path dir, data, trace, out, validation;

    void WriteSettings(const std::string& json) const;
    // The runtime's control file.
    void WriteControl(const nlohmann::json& control) const;
    // Khronos' core validation layer, reporting into `validation`.
    void UseValidationLayer();

    // Runs the game with --xr and these flags (the data folder and the trace
    // are added); its exit status. Standard error is kept in `errors`.
    int Run(const std::vector<std::string>& flags);
    std::string errors;

    std::vector<nlohmann::json> Events() const;
    // A JSON-lines file of the runtime's output ("frames.jsonl").
    std::vector<nlohmann::json> Output(const std::string& file) const;
    // What the validation layer reported; empty when nothing.
    std::string ValidationReport() const;

    const std::vector<Sample>& Samples() const { return m_Samples; }

    // The window's pixels as X showed them at the end of game frame
    // `captureFrame` (0: none).
    std::uint64_t captureFrame = 0;
    test_render::Picture window;

    platform::FramePhase Phase() const override { return platform::FramePhase::Observer; }
    void RunFrame(platform::Scene& scene) override;

private:
    std::vector<Sample> m_Samples;
};
