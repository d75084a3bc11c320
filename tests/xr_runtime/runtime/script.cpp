/*
 * Turns a JSON control file into a checked Script that can be asked for the wearer's state by
 * frame. FromEnvironment loads the text and hands it to Parse, which reads the config first,
 * because the starting poses depend on it, and then walks the timeline with one running
 * TrackedState. Reader does the checking: its read methods take a JSON value with its key path and
 * end in Fail, which throws, when the value is unfit. Parse fills a local Script and returns it at
 * the end, so an exception leaves no half-read one. StateAt searches the stored snapshots.
 */
#include "script.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "api.h"
#include "headset.h"
#include "result_names.h"

namespace xr_runtime {
namespace {

using nlohmann::json;

// The highest frame index a timeline entry may name, 2147483647.
constexpr int64_t kMaxFrame = std::numeric_limits<int32_t>::max();

// Reads one control file, remembering its name for the messages.
class Reader {
public:
    explicit Reader(std::string_view fileName) : m_File(fileName) {}

    // Never returns, so callers carry on after a check as if it had passed, and Request can end in
    // this call without a return value. An empty path stands for the top-level value.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw ScriptError(fmt::format("{}: {}: {}", m_File, path.empty() ? "the document" : path, what));
    }

    // A key that a caller handles must also be in its `keys` list, or a document using it is
    // refused before the caller looks at it.
    void ExpectObject(const json& j, const std::string& path,
                      std::initializer_list<std::string_view> keys) const {
        if (!j.is_object()) Fail(path, "expected an object");
        for (const auto& item : j.items()) {
            if (std::find(keys.begin(), keys.end(), item.key()) == keys.end())
                Fail(Join(path, item.key()), "unknown key");
        }
    }

    double Number(const json& j, const std::string& path, double low, double high) const {
        if (!j.is_number()) Fail(path, "expected a number");
        const double value = j.get<double>();
        // Both limits are inclusive: from 0 to 1, the value 1 passes and 1.01 fails. The test is
        // made on the double, before callers narrow it to float.
        if (!std::isfinite(value) || value < low || value > high)
            Fail(path, fmt::format("expected a number from {} to {}", low, high));
        return value;
    }

    int64_t Integer(const json& j, const std::string& path, int64_t low, int64_t high) const {
        // A number written with a fraction, such as 72.0, is parsed as floating point and refused
        // here although its value is whole.
        if (!j.is_number_integer()) Fail(path, "expected an integer");
        // The parser keeps non-negative integers as unsigned 64-bit values. Comparing in that type
        // first stops a huge one from turning negative in the conversion below:
        // 18446744073709551615 would read as -1. The cast requires `high` to be non-negative.
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(high))
            Fail(path, fmt::format("expected an integer from {} to {}", low, high));
        const int64_t value = j.get<int64_t>();
        if (value < low || value > high)
            Fail(path, fmt::format("expected an integer from {} to {}", low, high));
        return value;
    }

    bool Boolean(const json& j, const std::string& path) const {
        if (!j.is_boolean()) Fail(path, "expected true or false");
        return j.get<bool>();
    }

    std::string String(const json& j, const std::string& path) const {
        if (!j.is_string()) Fail(path, "expected a string");
        return j.get<std::string>();
    }

    // The length must be exactly N. An element that fails is named by its index, as in
    // "config.fov.left[2]".
    template <size_t N>
    std::array<double, N> Numbers(const json& j, const std::string& path, double low, double high) const {
        if (!j.is_array() || j.size() != N) Fail(path, fmt::format("expected an array of {} numbers", N));
        std::array<double, N> out{};
        for (size_t i = 0; i < N; ++i)
            out[i] = Number(j[i], fmt::format("{}[{}]", path, i), low, high);
        return out;
    }

    glm::vec2 Axis(const json& j, const std::string& path) const {
        // Each component is limited on its own, so a corner such as [1, 1] is accepted although
        // its length is over 1.
        const auto v = Numbers<2>(j, path, -1.0, 1.0);
        return glm::vec2(static_cast<float>(v[0]), static_cast<float>(v[1]));
    }

    XrFovf Fov(const json& j, const std::string& path) const {
        const double limit = 1.5;  // radians; just short of a right angle
        // The order is left, right, up, down, as in XrFovf, with left and down usually negative.
        // The two checks below compare within each pair, so a field of zero or negative extent is
        // refused.
        const auto v = Numbers<4>(j, path, -limit, limit);
        if (v[0] >= v[1]) Fail(path, "the left angle must be less than the right angle");
        if (v[3] >= v[2]) Fail(path, "the down angle must be less than the up angle");
        return XrFovf{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                      static_cast<float>(v[3])};
    }

    // Changes only what the object names; the rest of `pose` stays.
    void ReadPose(const json& j, const std::string& path, Pose& pose) const {
        ExpectObject(j, path, {"position", "orientation", "yaw_pitch_roll_deg"});
        if (j.contains("orientation") && j.contains("yaw_pitch_roll_deg"))
            Fail(path, "give either orientation or yaw_pitch_roll_deg, not both");
        if (j.contains("position")) {
            const auto p = Numbers<3>(j["position"], Join(path, "position"), -1000.0, 1000.0);
            pose.position =
                glm::vec3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        }
        if (j.contains("orientation")) {
            const auto q = Numbers<4>(j["orientation"], Join(path, "orientation"), -1.0, 1.0);
            // The file gives x, y, z, w but the constructor wants w first, hence q[3] in front.
            const glm::quat value(static_cast<float>(q[3]), static_cast<float>(q[0]),
                                  static_cast<float>(q[1]), static_cast<float>(q[2]));
            // Rounded input is accepted and normalised, while a quaternion near zero, which has no
            // usable direction, is refused: [0, 0, 0.7, 0.7] has length 0.99 and passes, [0, 0,
            // 0.3, 0.3] has 0.42 and fails.
            if (glm::length(value) < 0.5f)
                Fail(Join(path, "orientation"), "expected a unit quaternion [x, y, z, w]");
            pose.orientation = glm::normalize(value);
        }
        if (j.contains("yaw_pitch_roll_deg")) {
            const auto a =
                Numbers<3>(j["yaw_pitch_roll_deg"], Join(path, "yaw_pitch_roll_deg"), -360.0, 360.0);
            // The angles replace the whole orientation; they are not added to the one held from an
            // earlier entry.
            pose.orientation = FromYawPitchRoll(static_cast<float>(a[0]), static_cast<float>(a[1]),
                                                static_cast<float>(a[2]));
        }
    }

    void ReadHand(const json& j, const std::string& path, HandInput& hand) const {
        ExpectObject(j, path,
                     {"connected", "tracked", "pose", "aim", "select", "menu", "system", "a", "b", "trigger",
                      "squeeze", "thumbstick", "thumbstick_click", "trackpad", "trackpad_click"});
        // Leaves the field untouched when the key is absent, which is how a button stays pressed
        // across entries that do not mention it.
        const auto flag = [&](const char* key, bool& out) {
            if (j.contains(key)) out = Boolean(j[key], Join(path, key));
        };
        flag("connected", hand.connected);
        flag("tracked", hand.tracked);
        // Must come before the aim is read, since an aim given for the first time starts from the
        // grip as this entry leaves it.
        if (j.contains("pose")) ReadPose(j["pose"], Join(path, "pose"), hand.grip);
        if (j.contains("aim")) {
            // Starting from the current aim lets an entry give only a position or only a rotation.
            // Storing the result ends the following of the grip, so even an empty "aim" object
            // pins the aim where the grip is now.
            Pose aim = hand.AimPose();
            ReadPose(j["aim"], Join(path, "aim"), aim);
            hand.aim = aim;
        }
        flag("select", hand.select);
        flag("menu", hand.menu);
        flag("system", hand.system);
        flag("a", hand.a);
        flag("b", hand.b);
        // Once stored, the value overrides `select` for the rest of the timeline: a later entry
        // can change it but not unset it, as null is not a number.
        if (j.contains("trigger"))
            hand.trigger = static_cast<float>(Number(j["trigger"], Join(path, "trigger"), 0, 1));
        if (j.contains("squeeze"))
            hand.squeeze = static_cast<float>(Number(j["squeeze"], Join(path, "squeeze"), 0, 1));
        if (j.contains("thumbstick")) hand.thumbstick = Axis(j["thumbstick"], Join(path, "thumbstick"));
        flag("thumbstick_click", hand.thumbstickClick);
        if (j.contains("trackpad")) hand.trackpad = Axis(j["trackpad"], Join(path, "trackpad"));
        flag("trackpad_click", hand.trackpadClick);
    }

    SessionRequest Request(const json& j, const std::string& path) const {
        // The texts accepted in the file. A new request needs an entry here and a mention in the
        // message below, which lists them by hand.
        static constexpr std::pair<std::string_view, SessionRequest> kNames[] = {
            {"focus_lost", SessionRequest::FocusLost},
            {"focus_regained", SessionRequest::FocusRegained},
            {"hidden", SessionRequest::Hidden},
            {"shown", SessionRequest::Shown},
            {"exit_request", SessionRequest::ExitRequest},
            {"loss_pending", SessionRequest::LossPending},
        };
        const std::string name = String(j, path);
        for (const auto& [text, request] : kNames)
            if (name == text) return request;
        Fail(path, fmt::format("unknown session request \"{}\" (expected focus_lost, focus_regained, hidden, "
                               "shown, exit_request or loss_pending)",
                               name));
    }

    void ReadConfig(const json& j, ScriptConfig& config) const {
        const std::string path = "config";
        // Each setting below is optional, and one that is left out keeps the default from
        // ScriptConfig.
        ExpectObject(j, path,
                     {"recommended_size", "refresh_rate", "realtime", "ipd", "eye_height", "fov",
                      "stage_size", "interaction_profile", "extensions", "fail", "capture_images"});
        if (j.contains("recommended_size")) {
            const std::string at = Join(path, "recommended_size");
            const json& size = j["recommended_size"];
            if (!size.is_array() || size.size() != 2) Fail(at, "expected [width, height]");
            config.recommendedWidth =
                static_cast<uint32_t>(Integer(size[0], at + "[0]", 1, headset::kMaxImageSize));
            config.recommendedHeight =
                static_cast<uint32_t>(Integer(size[1], at + "[1]", 1, headset::kMaxImageSize));
        }
        if (j.contains("refresh_rate"))
            config.refreshRate = Number(j["refresh_rate"], Join(path, "refresh_rate"), 1.0, 1000.0);
        if (j.contains("realtime")) config.realtime = Boolean(j["realtime"], Join(path, "realtime"));
        if (j.contains("ipd")) config.ipd = static_cast<float>(Number(j["ipd"], Join(path, "ipd"), 0.0, 0.2));
        if (j.contains("eye_height"))
            config.eyeHeight =
                static_cast<float>(Number(j["eye_height"], Join(path, "eye_height"), 0.0, 3.0));
        if (j.contains("fov")) {
            const std::string at = Join(path, "fov");
            ExpectObject(j["fov"], at, {"left", "right"});
            // The eyes are independent: giving one leaves the other at its default.
            if (j["fov"].contains("left")) config.fov[0] = Fov(j["fov"]["left"], Join(at, "left"));
            if (j["fov"].contains("right")) config.fov[1] = Fov(j["fov"]["right"], Join(at, "right"));
        }
        if (j.contains("stage_size")) {
            const auto size = Numbers<2>(j["stage_size"], Join(path, "stage_size"), 0.1, 100.0);
            config.stageWidth = static_cast<float>(size[0]);
            config.stageDepth = static_cast<float>(size[1]);
        }
        if (j.contains("interaction_profile")) {
            config.interactionProfile = String(j["interaction_profile"], Join(path, "interaction_profile"));
            // rfind with position 0 only tests the start of the string. An empty string fails too,
            // so the default choice of profile is had by leaving the key out.
            if (config.interactionProfile.rfind("/interaction_profiles/", 0) != 0)
                Fail(Join(path, "interaction_profile"), "expected a path under /interaction_profiles/");
        }
        if (j.contains("extensions")) {
            const std::string at = Join(path, "extensions");
            if (!j["extensions"].is_array()) Fail(at, "expected an array of extension names");
            std::vector<std::string> names;
            for (size_t i = 0; i < j["extensions"].size(); ++i) {
                const std::string where = fmt::format("{}[{}]", at, i);
                std::string name = String(j["extensions"][i], where);
                const auto known = RuntimeExtensions();
                if (std::none_of(known.begin(), known.end(),
                                 [&](const RuntimeExtension& e) { return name == e.name; }))
                    Fail(where, fmt::format("\"{}\" is not an extension of this runtime", name));
                names.push_back(std::move(name));
            }
            // Assigned even when the array is empty, which is different from leaving the key out:
            // an empty list offers no extensions, an unset one offers them all.
            config.extensions = std::move(names);
        }
        if (j.contains("fail")) {
            const std::string at = Join(path, "fail");
            if (!j["fail"].is_object()) Fail(at, "expected an object of function names and results");
            for (const auto& item : j["fail"].items()) {
                const std::string where = Join(at, item.key());
                // The name has to be one the runtime implements, so a misspelt function is
                // reported here instead of silently never failing.
                if (!IsRuntimeFunction(item.key()) || item.key() == "xrGetInstanceProcAddr")
                    Fail(where, "not a function of this runtime");
                const std::string name = String(item.value(), where);
                const std::optional<XrResult> result = ResultFromName(name);
                // OpenXR error codes are negative, so zero and the positive success codes are
                // refused: "XR_ERROR_RUNTIME_FAILURE" passes, "XR_SUCCESS" does not.
                if (!result || *result >= 0) Fail(where, fmt::format("\"{}\" is not an error result", name));
                config.failures.emplace_back(item.key(), *result);
            }
        }
        if (j.contains("capture_images"))
            config.captureImages = Boolean(j["capture_images"], Join(path, "capture_images"));
    }

    // Builds the dotted path used in messages: "config" and "fov" give "config.fov", while an
    // empty path gives the key alone, without a leading dot.
    static std::string Join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
    }

private:
    std::string m_File;
};

// Line and column (from 1, columns in bytes) of a byte offset.
std::pair<size_t, size_t> LineAndColumn(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// Hands start 0.45 m below the eyes and 0.3 m in front, 0.2 m to each side. With the default eye
// height of 1.6 they are at 1.15.
TrackedState StartingState(const ScriptConfig& config) {
    TrackedState state;
    state.head.position = glm::vec3(0.0f, config.eyeHeight, 0.0f);
    state.hands[0].grip.position = glm::vec3(-0.2f, config.eyeHeight - 0.45f, -0.3f);
    state.hands[1].grip.position = glm::vec3(0.2f, config.eyeHeight - 0.45f, -0.3f);
    return state;
}

}  // namespace

int64_t ScriptConfig::PeriodNanoseconds() const {
    // Rounded to the nearest nanosecond: 72 Hz gives 13888889. The rate must not be zero;
    // ReadConfig admits 1 to 1000.
    return static_cast<int64_t>(std::llround(1e9 / refreshRate));
}

Script::Script() {
    // StateAt relies on m_States never being empty, so even the defaults get their entry at frame
    // 0.
    m_States.emplace_back(0, StartingState(m_Config));
}

Script Script::Parse(std::string_view fileName, std::string_view text) {
    const Reader reader(fileName);
    json document;
    try {
        document = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // The parser counts bytes from 1 and LineAndColumn takes an offset from 0; the test keeps
        // a count of 0 from wrapping round.
        const size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        const auto [line, column] = LineAndColumn(text, offset);
        std::string what = e.what();
        // Drops the library's own prefix and position, which would repeat the line and column
        // given here. A message without that phrase is kept whole.
        if (const size_t at = what.find("syntax error"); at != std::string::npos) what = what.substr(at);
        throw ScriptError(fmt::format("{}:{}:{}: not valid JSON: {}", fileName, line, column, what));
    }
    reader.ExpectObject(document, "", {"config", "timeline"});

    Script script;
    script.m_Source = std::string(fileName);
    if (document.contains("config")) reader.ReadConfig(document["config"], script.m_Config);
    TrackedState state = StartingState(script.m_Config);
    // Replaces the entry made by the constructor, which used the default eye height and not the
    // one just read.
    script.m_States.assign(1, {0, state});

    if (document.contains("timeline")) {
        const json& timeline = document["timeline"];
        if (!timeline.is_array()) reader.Fail("timeline", "expected an array of entries");
        int64_t lastFrame = 0;
        for (size_t i = 0; i < timeline.size(); ++i) {
            const std::string path = fmt::format("timeline[{}]", i);
            const json& entry = timeline[i];
            reader.ExpectObject(entry, path, {"frame", "note", "head", "left", "right", "session"});
            if (!entry.contains("frame")) reader.Fail(path, "missing \"frame\"");
            const int64_t frame = reader.Integer(entry["frame"], path + ".frame", 0, kMaxFrame);
            // An equal frame is allowed, a smaller one is not. This keeps both m_States and
            // m_Requests sorted as they are appended to, which the search in StateAt needs.
            if (frame < lastFrame)
                reader.Fail(path + ".frame",
                            fmt::format("frame {} comes after frame {}: entries go in frame order", frame,
                                        lastFrame));
            lastFrame = frame;
            // Checked to be a string and then discarded; it serves as a remark in the file.
            if (entry.contains("note")) (void)reader.String(entry["note"], path + ".note");
            // These calls update the running state in place, so an entry is a set of changes. If
            // frame 10 presses the left trigger and frame 20 moves only the head, the snapshot for
            // frame 20 still has the trigger pressed.
            if (entry.contains("head")) reader.ReadPose(entry["head"], path + ".head", state.head);
            if (entry.contains("left")) reader.ReadHand(entry["left"], path + ".left", state.hands[0]);
            if (entry.contains("right")) reader.ReadHand(entry["right"], path + ".right", state.hands[1]);
            if (entry.contains("session")) {
                // Either one string or an array of them; those in an array share the frame and
                // keep their order.
                const json& requests = entry["session"];
                if (requests.is_array()) {
                    for (size_t r = 0; r < requests.size(); ++r)
                        script.m_Requests.push_back(
                            {frame, reader.Request(requests[r], fmt::format("{}.session[{}]", path, r))});
                } else {
                    script.m_Requests.push_back({frame, reader.Request(requests, path + ".session")});
                }
            }
            // Keeps frames unique: a second entry for a frame, or the first one for frame 0,
            // overwrites the snapshot. It loses nothing, because `state` already holds the earlier
            // changes.
            if (script.m_States.back().first == frame)
                script.m_States.back().second = state;
            else
                script.m_States.emplace_back(frame, state);
        }
    }
    return script;
}

Script Script::FromEnvironment() {
    const char* file = std::getenv("ES_XR_RUNTIME_SCRIPT");
    // An empty variable counts as unset, but a named file that cannot be opened is an error and
    // does not fall back to the defaults.
    if (file == nullptr || *file == '\0') return Script();
    // Binary mode keeps line endings as they are, so the positions reported by Parse match the
    // bytes in the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptError(fmt::format("{}: cannot open the control file (ES_XR_RUNTIME_SCRIPT)", file));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ScriptError(fmt::format("{}: cannot read the control file", file));
    return Parse(file, text);
}

const TrackedState& Script::StateAt(int64_t frame) const {
    // Finds the first snapshot later than `frame`; the one before it applies. With snapshots at 0,
    // 10 and 20, frame 15 finds 20 and uses 10, and frame 20 or beyond finds the end and uses 20.
    // A negative frame finds the first and gets it.
    const auto after = std::upper_bound(m_States.begin(), m_States.end(), frame,
                                        [](int64_t f, const auto& entry) { return f < entry.first; });
    return after == m_States.begin() ? m_States.front().second : std::prev(after)->second;
}

}  // namespace xr_runtime
