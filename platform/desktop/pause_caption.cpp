/*
 * Builds the two-line pause caption and hands it out by reference. The constructor fixes the
 * heading and the styles; For swaps only the second line's text when its arguments change.
 */
#include "platform/desktop/pause_caption.h"

#include <array>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view c_Paused = "PAUSED";
// The caption's word and its second line, in screen heights.
constexpr float c_WordSize = 0.12f;
// In a view 1080 pixels high this is about 49 pixels, under a word of about 130.
constexpr float c_HintSize = 0.045f;
constexpr Color c_HintColor{0.85f, 0.87f, 0.9f, 1.0f};

struct Hint {
    std::string_view english;
    std::string_view japanese;
};
// By PauseCaption::GoOn.
constexpr std::array<Hint, 6> c_Hints{{
    {"Press P to go on", "P キーで再開"},
    {"Press P or Start to go on", "P キーかスタートボタンで再開"},
    {"Click the window to go on", "ウィンドウをクリックすると再開"},
    {"Put the headset on to go on", "ヘッドセットを装着すると再開"},
    {"Click or press P to go on", "クリックか P キーで再開"},
    {"Click, or press P or Start, to go on", "クリック、P キーかスタートボタンで再開"},
}};

}  // namespace

PauseCaption::PauseCaption() {
    m_Caption.lines.resize(2);
    m_Caption.lines[0] = {std::string(c_Paused), c_WordSize, true, Color::White()};
    m_Caption.lines[1].size = c_HintSize;
    m_Caption.lines[1].color = c_HintColor;
}

// m_Written forces the first fill, since Key in English equals the initial state and would
// otherwise leave the hint empty.
const ScreenCaption& PauseCaption::For(GoOn goOn, bool japanese) {
    if (!m_Written || goOn != m_GoOn || japanese != m_Japanese) {
        // The enum's value is the index, so both orders must match: KeyStartOrClick is 5, the last
        // entry.
        const Hint& hint = c_Hints[static_cast<std::size_t>(goOn)];
        m_Caption.lines[1].text = japanese ? hint.japanese : hint.english;
        m_GoOn = goOn;
        m_Japanese = japanese;
        m_Written = true;
    }
    return m_Caption;
}

}  // namespace platform
