/*
 * Tests recorded trace events against an event name and a list of conditions that must all hold.
 * AddCondition works out each form of a value that a comparison may need, because the field's kind
 * is known only once a record is at hand. Matches picks the form by that kind, and FindFirst runs
 * it along a list of records.
 */
#include "platform/app/trace_filter.h"

#include <charconv>
#include <cmath>

#include "platform/core/number_text.h"

namespace platform {
namespace {

std::optional<double> ReadNumber(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = FromChars(text.data(), end, value);
    // The whole text has to be a number: "12" reads as 12, while "12ms" leaves characters over and
    // gives nothing.
    if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::string WithoutSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

bool SameNumber(double a, double b) {
    // Equal infinities have to be caught here, since their difference is NaN and fails the test
    // below. That tolerance is relative: near 1000 it allows a gap of about 1e-9.
    if (a == b) return true;
    // Written numbers are read back exactly; the tolerance only forgives
    // the last bit of a value computed in a different precision.
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

}  // namespace

void TraceFilter::AddCondition(std::string key, std::string value) {
    Condition c;
    c.number = ReadNumber(value);
    c.compact = WithoutSpaces(value);
    c.isPath = key == "path";
    if (c.isPath) c.path = PathPattern(value);
    // Moved only now, because the lines above still read both strings.
    c.key = std::move(key);
    c.value = std::move(value);
    m_Conditions.push_back(std::move(c));
}

bool TraceFilter::FieldMatches(const Condition& condition, const TraceField& field) {
    if (condition.isPath && field.kind == TraceField::Kind::String) return condition.path.Matches(field.text);
    switch (field.kind) {
        case TraceField::Kind::String:
            return field.text == condition.value;
        case TraceField::Kind::Number:
            // A null has no value to compare, so only the literal word matches it.
            if (field.text == "null") return condition.value == "null";
            return condition.number && SameNumber(*condition.number, field.number);
        case TraceField::Kind::Bool:
            return field.text == condition.value;
        case TraceField::Kind::Array:
            // The field's text holds no spaces, so a condition written "[1, 2]" is compared as
            // "[1,2]".
            return field.text == condition.compact;
    }
    return false;
}

bool TraceFilter::Matches(const TraceRecord& record) const {
    if (record.ev != m_Ev) return false;
    for (const Condition& c : m_Conditions) {
        // Both are members of the record rather than entries in its fields, so Find would miss
        // them. A time of 1.23456789 is compared as 1.234568.
        if (c.key == "frame" || c.key == "t") {
            // Time as the trace writes it, to the microsecond.
            const double value =
                c.key == "frame" ? static_cast<double>(record.frame) : std::round(record.t * 1e6) / 1e6;
            if (!c.number || !SameNumber(*c.number, value)) return false;
            continue;
        }
        const TraceField* field = record.Find(c.key);
        if (!field || !FieldMatches(c, *field)) return false;
    }
    return true;
}

std::optional<std::size_t> TraceFilter::FindFirst(const std::vector<TraceRecord>& records,
                                                  std::size_t from) const {
    for (std::size_t i = from; i < records.size(); ++i)
        if (Matches(records[i])) return i;
    return std::nullopt;
}

std::string TraceFilter::Describe() const {
    std::string text = m_Ev;
    for (const Condition& c : m_Conditions) {
        text += ' ';
        text += c.key;
        text += '=';
        text += c.value;
    }
    return text;
}

}  // namespace platform
