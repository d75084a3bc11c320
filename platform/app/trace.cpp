/*
 * Builds each traced event as one line of JSON and, while recording, also as a TraceRecord that
 * code in the process can match against. Emit takes a slot and writes the opening, the field
 * methods append to its line, and Finish closes the line, writes it out, keeps the record and
 * gives the slot back. Output, records and slots live in one shared state without locking. Records
 * are numbered absolutely, so a reader can keep its place while old ones are dropped.
 */
#include "platform/app/trace.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>

#include "platform/core/number_text.h"
#include "platform/core/time.h"

namespace platform {

// The workspace of one event under construction, reused by later events at the same depth so that
// its strings keep their capacity. Only the first fieldCount entries of record.fields belong to
// the current event; those after it are left over from earlier ones. arrayStart is an offset into
// line, not a pointer, because line may move as it grows.
struct Trace::Builder::Slot {
    std::string line;
    TraceRecord record;
    std::size_t fieldCount = 0;
    std::size_t arrayStart = 0;
    TraceField* arrayField = nullptr;
};

namespace {

struct TraceState {
    std::FILE* output = nullptr;
    // The errno of the first failed write to the output; nothing more is
    // written to it after that.
    int outputError = 0;
    bool recording = false;
    // One slot per nesting depth: an event may be emitted while another is
    // being built (a log line written from inside a field's formatting, say).
    std::vector<std::unique_ptr<Trace::Builder::Slot>> slots;
    // How many slots are in use; the next event takes the slot at this index.
    std::size_t depth = 0;
    std::vector<TraceRecord> records;
    // The absolute number of records[0], which is also how many records have been dropped so far.
    std::uint64_t base = 0;
};

TraceState& State() {
    static TraceState state;
    return state;
}

// A write to the output failed: keep its reason and stop writing there. The
// runner ends the run when it sees it.
void NoteOutputError() {
    TraceState& state = State();
    // A failed write need not set errno, and 0 would read as no error.
    state.outputError = errno != 0 ? errno : EIO;
    state.output = nullptr;
}

double ReadNumber(std::string_view text) {
    double value = 0.0;
    FromChars(text.data(), text.data() + text.size(), value);
    return value;
}

// Appends a float in its shortest exact form (as float or as double).
void AppendFloat(std::string& out, double value, bool single) {
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(value)) {
        out += "null";
    } else if (single) {
        // Formatted as a float, 0.1f gives "0.1"; as a double it would give 0.10000000149011612.
        fmt::format_to(std::back_inserter(out), "{}", static_cast<float>(value));
    } else {
        fmt::format_to(std::back_inserter(out), "{}", value);
    }
}

// Game time to the microsecond, without trailing zeros: sums of frame times
// carry rounding noise that says nothing.
void AppendTime(std::string& out, double seconds) {
    const std::size_t start = out.size();
    fmt::format_to(std::back_inserter(out), "{:.6f}", seconds);
    // 1.500000 becomes "1.5". 10.000000 loses zeros only as far as the point, which goes next,
    // leaving "10".
    while (out.size() > start + 1 && out.back() == '0')
        out.pop_back();
    if (out.back() == '.') out.pop_back();
}

}  // namespace

void Trace::AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        // A plain char may be signed: UTF-8 bytes from 0x80 up would turn negative and pass for
        // control characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

Trace::Builder Trace::Emit(std::string_view ev) {
    TraceState& state = State();
    // With nobody to read the event the builder gets no slot, and its field methods return at once
    // without formatting.
    if (!state.output && !state.recording) return Builder(nullptr);
    // A new depth is reached. The slots are held by pointer, so growing the vector does not move
    // those that outer builders still point to.
    if (state.depth == state.slots.size()) {
        state.slots.push_back(std::make_unique<Builder::Slot>());
        state.slots.back()->line.reserve(256);
    }
    Builder::Slot& slot = *state.slots[state.depth++];
    slot.line.clear();
    // The fields themselves stay, to be overwritten in place by BeginField.
    slot.fieldCount = 0;
    slot.arrayField = nullptr;
    slot.record.frame = Time::FrameCount();
    slot.record.t = Time::Now();
    fmt::format_to(std::back_inserter(slot.line), "{{\"frame\":{},\"t\":", slot.record.frame);
    AppendTime(slot.line, slot.record.t);
    slot.line += ",\"ev\":";
    AppendJsonString(slot.line, ev);
    if (state.recording) slot.record.ev.assign(ev);
    return Builder(&slot);
}

bool Trace::Enabled() {
    return State().output || State().recording;
}

// Ends the event. Slots are taken and given back as a stack, so an event begun inside another must
// finish before the outer one. Calling it again does nothing, since the slot is gone after the
// first time.
void Trace::Builder::Finish() {
    if (!m_Slot) return;
    TraceState& state = State();
    m_Slot->line += "}\n";
    if (state.output &&
        std::fwrite(m_Slot->line.data(), 1, m_Slot->line.size(), state.output) != m_Slot->line.size())
        NoteOutputError();
    if (state.recording) {
        TraceRecord& kept = state.records.emplace_back();
        kept.ev = m_Slot->record.ev;
        kept.frame = m_Slot->record.frame;
        kept.t = m_Slot->record.t;
        // After an event of five fields, one of two fields must not take along the three old ones
        // behind its own. The data is copied, not moved, so that the slot keeps its buffers.
        kept.fields.assign(m_Slot->record.fields.begin(),
                           m_Slot->record.fields.begin() + static_cast<std::ptrdiff_t>(m_Slot->fieldCount));
    }
    m_Slot = nullptr;
    --state.depth;
}

// Writes the comma, the key and the colon; the caller appends the value. Returns the field to fill
// in, or null when not recording. The pointer holds only until the next BeginField, which may grow
// the vector and move the fields.
TraceField* Trace::Builder::BeginField(std::string_view key, TraceField::Kind kind) {
    m_Slot->line += ',';
    AppendJsonString(m_Slot->line, key);
    m_Slot->line += ':';
    if (!State().recording) return nullptr;
    auto& fields = m_Slot->record.fields;
    if (m_Slot->fieldCount == fields.size()) fields.emplace_back();
    TraceField& field = fields[m_Slot->fieldCount++];
    field.key.assign(key);
    field.kind = kind;
    field.text.clear();
    field.number = 0.0;
    return &field;
}

Trace::Builder& Trace::Builder::Str(std::string_view key, std::string_view value) {
    if (!m_Slot) return *this;
    TraceField* field = BeginField(key, TraceField::Kind::String);
    AppendJsonString(m_Slot->line, value);
    if (field) field->text.assign(value);
    return *this;
}

Trace::Builder& Trace::Builder::Int(std::string_view key, long long value) {
    if (!m_Slot) return *this;
    TraceField* field = BeginField(key, TraceField::Kind::Number);
    const std::size_t start = m_Slot->line.size();
    fmt::format_to(std::back_inserter(m_Slot->line), "{}", value);
    if (field) {
        // Copies the line from start to its end: just the digits written above.
        field->text.assign(m_Slot->line, start);
        // A double is exact only up to 2^53; the text keeps every digit of larger integers.
        field->number = static_cast<double>(value);
    }
    return *this;
}

Trace::Builder& Trace::Builder::Bool(std::string_view key, bool value) {
    if (!m_Slot) return *this;
    TraceField* field = BeginField(key, TraceField::Kind::Bool);
    m_Slot->line += value ? "true" : "false";
    if (field) field->text.assign(value ? "true" : "false");
    return *this;
}

void Trace::Builder::AddFloat(std::string_view key, double value, bool single) {
    TraceField* field = BeginField(key, TraceField::Kind::Number);
    const std::size_t start = m_Slot->line.size();
    AppendFloat(m_Slot->line, value, single);
    if (field) {
        field->text.assign(m_Slot->line, start);
        // The value the written text reads as, so that a script comparing
        // with "0.1" matches the float 0.1f.
        field->number = std::isfinite(value) ? ReadNumber(field->text) : value;
    }
}

void Trace::Builder::BeginArray(std::string_view key) {
    m_Slot->arrayField = BeginField(key, TraceField::Kind::Array);
    // Taken before the bracket, so that the text EndArray copies includes both brackets.
    m_Slot->arrayStart = m_Slot->line.size();
    m_Slot->line += '[';
}

void Trace::Builder::AppendArrayFloat(double value, bool single, bool comma) {
    if (comma) m_Slot->line += ',';
    AppendFloat(m_Slot->line, value, single);
}

void Trace::Builder::EndArray() {
    m_Slot->line += ']';
    if (m_Slot->arrayField) m_Slot->arrayField->text.assign(m_Slot->line, m_Slot->arrayStart);
    m_Slot->arrayField = nullptr;
}

Trace::Builder& Trace::Builder::Ints(std::string_view key, std::span<const int> values) {
    if (!m_Slot) return *this;
    BeginArray(key);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) m_Slot->line += ',';
        fmt::format_to(std::back_inserter(m_Slot->line), "{}", values[i]);
    }
    EndArray();
    return *this;
}

// Writes a flat list as an array of rows. Five values 1 to 5 with a row length of 2 give
// [[1,2],[3,4],[5]]: the last row may be short, and is closed by the test for the last value.
Trace::Builder& Trace::Builder::IntRows(std::string_view key, std::span<const int> values,
                                        std::size_t rowLength) {
    if (!m_Slot) return *this;
    BeginArray(key);
    // A row length of 0 would divide by zero below; it gives an empty array instead.
    if (rowLength > 0) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i % rowLength == 0)
                m_Slot->line += i > 0 ? ",[" : "[";
            else
                m_Slot->line += ',';
            fmt::format_to(std::back_inserter(m_Slot->line), "{}", values[i]);
            if (i % rowLength == rowLength - 1 || i + 1 == values.size()) m_Slot->line += ']';
        }
    }
    EndArray();
    return *this;
}

// Clears the error of the previous output, so the new one starts fresh. The previous output is
// neither flushed nor closed here.
void Trace::SetOutput(std::FILE* output) {
    State().output = output;
    State().outputError = 0;
}

void Trace::FlushOutput() {
    // Buffered lines may meet a full disk only when flushed, so a failure here counts like a
    // failed write.
    if (State().output && std::fflush(State().output) != 0) NoteOutputError();
}

int Trace::OutputError() {
    return State().outputError;
}

void Trace::SetRecording(bool recording) {
    TraceState& state = State();
    state.recording = recording;
    if (!recording) {
        // Counts the discarded records as dropped, so that absolute numbers go on rising and none
        // is used twice when recording starts again.
        state.base += state.records.size();
        state.records.clear();
        state.records.shrink_to_fit();
    }
}

bool Trace::IsRecording() {
    return State().recording;
}

const std::vector<TraceRecord>& Trace::Records() {
    return State().records;
}

std::uint64_t Trace::RecordBase() {
    return State().base;
}

void Trace::DropRecordsBefore(std::uint64_t absoluteIndex) {
    TraceState& state = State();
    if (absoluteIndex <= state.base) return;
    // Limited to the records there are. With a base of 10 and five records, an index of 12 drops
    // two and moves the base to 12; an index of 99 drops all five and moves it to 15.
    const std::uint64_t count = std::min<std::uint64_t>(absoluteIndex - state.base, state.records.size());
    state.records.erase(state.records.begin(), state.records.begin() + static_cast<std::ptrdiff_t>(count));
    state.base += count;
}

}  // namespace platform
