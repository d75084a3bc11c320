// JSON records: plain structs read from JSON text by field name.
//
//   struct LevelAction { int type; float pos_x; ... };
//   ES_JSON_RECORD(LevelAction, type, index, pos_x, pos_y, pos_z, action_time, done)
//   LevelData data = platform::json::ParseRecord<LevelData>("Level/level_01", text);
//
// The keys are the field names. An absent key leaves the field as it was
// (value-initialised: 0, 0.0, false, empty); unknown keys are ignored.
// Invalid JSON throws DataError naming the resource, line and column; a value
// of the wrong type throws DataError naming the resource and the key path
// ("Level/level_01: actions[2].pos_x: expected a number, found a string").
//
// Field types: bool, int (32-bit; an integral float such as 3.0 is accepted),
// float, double, std::string, std::vector of any of these, and other records.
//
// ES_JSON_RECORD specialises a template of platform::json, so it goes at global
// scope (outside every namespace), after the struct; it takes up to 64 fields.
// Line and column count from 1; columns count bytes.
//
// This header pulls in nlohmann/json, which is slow to compile: include it in
// the few sources that parse, never in a header that many include.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/data_error.h"

namespace platform::json {

// A reader of JSON text as events that takes every token and keeps nothing
// and stops at the first error; readers that look at a few tokens override
// those.
class TokenSkipper : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

template <class T>
struct RecordTraits;  // specialised by ES_JSON_RECORD

template <class T>
concept Record = requires(const nlohmann::json& j, T& out, const std::string& path) {
    RecordTraits<T>::Read(j, out, path);
};

[[noreturn]] void ThrowType(const std::string& path, std::string_view expected, const nlohmann::json& found);

void ReadValue(const nlohmann::json& j, bool& out, const std::string& path);
void ReadValue(const nlohmann::json& j, int& out, const std::string& path);
void ReadValue(const nlohmann::json& j, float& out, const std::string& path);
void ReadValue(const nlohmann::json& j, double& out, const std::string& path);
void ReadValue(const nlohmann::json& j, std::string& out, const std::string& path);

template <Record T>
void ReadValue(const nlohmann::json& j, T& out, const std::string& path) {
    if (!j.is_object()) ThrowType(path, "an object", j);
    RecordTraits<T>::Read(j, out, path);
}

template <class T>
void ReadValue(const nlohmann::json& j, std::vector<T>& out, const std::string& path) {
    if (!j.is_array()) ThrowType(path, "an array", j);
    out.clear();
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        T item{};
        ReadValue(j[i], item, path + "[" + std::to_string(i) + "]");
        out.push_back(std::move(item));
    }
}

template <class T>
void ReadField(const nlohmann::json& object, const char* key, T& out, const std::string& path) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    ReadValue(*it, out, path.empty() ? std::string(key) : path + "." + key);
}

// Parses JSON text; invalid JSON (a NUL byte included) throws DataError
// "<resource>: line L, column C: <reason>".
nlohmann::json ParseDocument(std::string_view resource, std::string_view text);

// Line and column (both from 1) of a byte offset in text.
std::pair<std::size_t, std::size_t> LineColumn(std::string_view text, std::size_t byteOffset);

template <class T>
T ParseRecord(std::string_view resource, std::string_view text) {
    const nlohmann::json document = ParseDocument(resource, text);
    T out{};
    try {
        ReadValue(document, out, std::string());
    } catch (const DataError& e) {
        throw DataError(std::string(resource) + ": " + e.what());
    }
    return out;
}

}  // namespace platform::json

#define ES_JSON_READ_FIELD_(field) ::platform::json::ReadField(j, #field, out.field, path);

#define ES_JSON_RECORD(Type, ...)                                                       \
    template <>                                                                         \
    struct platform::json::RecordTraits<Type> {                                         \
        static void Read(const nlohmann::json& j, Type& out, const std::string& path) { \
            NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ES_JSON_READ_FIELD_, __VA_ARGS__)) \
        }                                                                               \
    };
