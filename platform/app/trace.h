// The trace: a JSON Lines record of what happens during a run.
//
// Every event is one line, {"frame":N,"t":T,"ev":"name",...fields}, written
// when the event is emitted. Engine modules and observers of the game emit
// through one call:
//
//     Trace::Emit("shot").Int("weapon", 1).Int("remain", 9);
//
// The event is finished when the builder goes away (at the end of the
// statement). Lines go to the trace output (a file or standard output),
// buffered and flushed once per frame by the runner; while a scenario script
// runs, events are also kept in memory so that `waitfor` can look for them,
// until the script's runner has looked at them (it drops them every frame).
// When neither is on, Emit costs a branch and every field call returns at
// once; with an output only, a line is built in a reused buffer and nothing is
// allocated once the buffer has grown to the longest line. A write that fails
// ends the writing to the output and is kept for the runner to act on.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/trace_record.h"

namespace platform {

class Trace {
public:
    class Builder {
    public:
        ~Builder() { Finish(); }
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        Builder& Str(std::string_view key, std::string_view value);
        Builder& Int(std::string_view key, long long value);
        Builder& Bool(std::string_view key, bool value);
        // Floats are written in their shortest exact form; a value that is not
        // finite is written as null.
        template <std::floating_point F>
        Builder& Float(std::string_view key, F value) {
            if (m_Slot) AddFloat(key, static_cast<double>(value), sizeof(F) == sizeof(float));
            return *this;
        }
        Builder& Ints(std::string_view key, std::span<const int> values);
        template <std::floating_point F>
        Builder& Floats(std::string_view key, std::span<const F> values) {
            if (m_Slot) {
                BeginArray(key);
                for (std::size_t i = 0; i < values.size(); ++i)
                    AppendArrayFloat(static_cast<double>(values[i]), sizeof(F) == sizeof(float), i > 0);
                EndArray();
            }
            return *this;
        }
        template <std::floating_point F>
        Builder& Floats(std::string_view key, std::initializer_list<F> values) {
            return Floats(key, std::span<const F>(values.begin(), values.size()));
        }
        // An array of int arrays of `rowLength` each, [[1,2,3],[4,5,6]], from
        // the rows laid out one after the other.
        Builder& IntRows(std::string_view key, std::span<const int> values, std::size_t rowLength);

        bool Active() const { return m_Slot != nullptr; }

        // The reused buffers an event is built in (defined by the trace).
        struct Slot;

    private:
        friend class Trace;
        explicit Builder(Slot* slot) : m_Slot(slot) {}
        void Finish();
        void AddFloat(std::string_view key, double value, bool single);
        TraceField* BeginField(std::string_view key, TraceField::Kind kind);
        void BeginArray(std::string_view key);
        void AppendArrayFloat(double value, bool single, bool comma);
        void EndArray();

        Slot* m_Slot;
    };

    // Starts an event named `ev` at the current frame and time.
    static Builder Emit(std::string_view ev);
    // Whether emitted events go anywhere.
    static bool Enabled();

    // Runner side. The output is not owned: the caller opens and closes it.
    static void SetOutput(std::FILE* output);
    static void FlushOutput();
    // The errno of the first write to the output that failed (a closed pipe,
    // a full disk), 0 while every write went through. From that write on,
    // the output is no longer written to.
    static int OutputError();
    // Keeps (or stops keeping and forgets) events in memory.
    static void SetRecording(bool recording);
    static bool IsRecording();
    // The kept events; Records()[0] has the absolute number RecordBase().
    static const std::vector<TraceRecord>& Records();
    static std::uint64_t RecordBase();
    // Forgets kept events with absolute numbers below `absoluteIndex`.
    static void DropRecordsBefore(std::uint64_t absoluteIndex);

    // JSON text of a string, quotes included (for callers that write JSON).
    static void AppendJsonString(std::string& out, std::string_view text);
};

}  // namespace platform
