#include "platform/data/json_record.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "platform/core/quoted_text.h"

namespace platform::json {
namespace {

// The views point at string literals, so they outlive the call. The parser stores non-negative
// integers as unsigned and negative ones as signed; both read as "an integer" in a message.
std::string_view Describe(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number with a fraction";
        default:
            return "an unsupported value";
    }
}

// The parser's reasons end in what it read, in single quotes ("last read:
// '1e4000…'", "number overflow parsing '…'"): that part is escaped and cut like
// every echo of input.
std::string CutEcho(const std::string& reason) {
    const std::size_t open = reason.find('\'');
    // Searching from the end keeps an echo whole when the input it repeats contains single quotes
    // itself.
    const std::size_t close = reason.rfind('\'');
    // A lone quote gives close == open: there is no quoted part, so the whole reason is escaped.
    if (open == std::string::npos || close <= open) return EscapedText(reason, reason.size());
    return reason.substr(0, open + 1) +
           EscapedText(std::string_view(reason).substr(open + 1, close - open - 1)) + reason.substr(close);
}

std::string Where(const std::string& path) {
    return path.empty() ? std::string("the document") : path;
}

// Reads the text only to learn where it fails: the byte offset of the token
// that could not be taken.
class ErrorFinder : public TokenSkipper {
public:
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception&) override {
        // `position` counts the characters read, the whole token included.
        m_Offset = position >= token.size() ? position - token.size() : 0;
        return false;
    }

    std::size_t Offset() const { return m_Offset; }

private:
    std::size_t m_Offset = 0;
};

std::size_t ErrorOffset(std::string_view text) {
    ErrorFinder finder;
    nlohmann::json::sax_parse(text.begin(), text.end(), &finder);
    return finder.Offset();
}

}  // namespace

void ThrowType(const std::string& path, std::string_view expected, const nlohmann::json& found) {
    throw DataError(fmt::format("{}: expected {}, found {}", Where(path), expected, Describe(found)));
}

void ReadValue(const nlohmann::json& j, bool& out, const std::string& path) {
    // Checked before get, which would throw nlohmann's own type error; ParseRecord catches only
    // DataError.
    if (!j.is_boolean()) ThrowType(path, "true or false", j);
    out = j.get<bool>();
}

void ReadValue(const nlohmann::json& j, int& out, const std::string& path) {
    if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        // The unsigned value is compared first because v may have wrapped: 18446744073709551615
        // becomes -1 as a long long and would pass the range check below.
        if (j.is_number_unsigned() &&
            j.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
            throw DataError(fmt::format("{}: {} does not fit a 32-bit integer", Where(path), j.dump()));
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            throw DataError(fmt::format("{}: {} does not fit a 32-bit integer", Where(path), v));
        out = static_cast<int>(v);
        return;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The range is tested before the cast, since converting a double that int cannot hold is
        // undefined. 3.0 is stored as 3; 2.5 fails the floor test and ends in ThrowType.
        if (std::isfinite(d) && std::floor(d) == d && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(d);
            return;
        }
    }
    ThrowType(path, "an integer", j);
}

void ReadValue(const nlohmann::json& j, float& out, const std::string& path) {
    if (!j.is_number()) ThrowType(path, "a number", j);
    const double d = j.get<double>();
    // A finite double such as 1e39 is beyond the largest float, so it is refused instead of
    // converted.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        throw DataError(fmt::format("{}: {} does not fit a float", Where(path), j.dump()));
    out = static_cast<float>(d);
}

void ReadValue(const nlohmann::json& j, double& out, const std::string& path) {
    // Integers are accepted too; beyond 2^53 they round to the nearest double, so 9007199254740993
    // reads as 9007199254740992.
    if (!j.is_number()) ThrowType(path, "a number", j);
    out = j.get<double>();
}

void ReadValue(const nlohmann::json& j, std::string& out, const std::string& path) {
    if (!j.is_string()) ThrowType(path, "a string", j);
    out = j.get<std::string>();
}

std::pair<std::size_t, std::size_t> LineColumn(std::string_view text, std::size_t byteOffset) {
    std::size_t line = 1, column = 1;
    // An offset past the end is clamped, so an error at the end of the text is placed just after
    // its last byte.
    const std::size_t end = std::min(byteOffset, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

nlohmann::json ParseDocument(std::string_view resource, std::string_view text) {
    // The parser takes a NUL byte for the end of the text and would read
    // what comes before it as the whole document.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const auto [line, column] = LineColumn(text, nul);
        throw DataError(fmt::format("{}: line {}, column {}: a NUL byte, which JSON text cannot hold",
                                    resource, line, column));
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the 1-based offset of the character that failed.
        const std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        const auto [line, column] = LineColumn(text, offset);
        std::string reason = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." -> the part
        // after ": "
        if (const auto pos = reason.find(": "); pos != std::string::npos) reason = reason.substr(pos + 2);
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) reason = "the text is empty";
        reason = CutEcho(reason);
        throw DataError(fmt::format("{}: line {}, column {}: {}", resource, line, column, reason));
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1e400") is reported without a
        // position; a second pass that only listens for the error finds it.
        const auto [line, column] = LineColumn(text, ErrorOffset(text));
        std::string reason = e.what();
        // "[json.exception.out_of_range.406] number overflow parsing '1e400'" -> the part after "] "
        if (const auto pos = reason.find("] "); pos != std::string::npos) reason = reason.substr(pos + 2);
        reason = CutEcho(reason);
        throw DataError(fmt::format("{}: line {}, column {}: {}", resource, line, column, reason));
    }
}

}  // namespace platform::json
