// The frame-rate guard: chooses the render scale (the share of the output's
// width and height the world is drawn at, 0.5 to 1) from recent frame
// times, so that a slow device loses sharpness, not frames. Texts, the
// reticle and captions are drawn over the world at the output's full size
// whatever the scale.
//
// A front end reports each frame's work (from its start to the picture
// handed over) against the display's period, and where it knows them the
// times between its frames. The guard keeps a running mean of work over
// period; above c_High it steps the scale down at once and then waits
// c_SettleFrames for the change to show, below c_Low it steps back up after
// a longer wait, so the scale does not swing. Where the frame times are
// known a step down also needs frames that come late (by c_Late periods or
// more, in the running mean): with vsync a frame's work can include waiting
// for the display, which is no reason to draw coarser. Headless runs report
// nothing and draw at 1.
#pragma once

namespace platform {

class ResolutionGuard {
public:
    static constexpr float c_MinScale = 0.5f;
    static constexpr float c_MaxScale = 1.0f;
    static constexpr float c_High = 0.9f;   // of the period: too slow
    static constexpr float c_Low = 0.6f;    // of the period: room to spare
    static constexpr float c_Down = 0.85f;  // the scale's step down, as a factor
    static constexpr float c_Up = 0.05f;    // and up, added
    static constexpr int c_SettleFrames = 8;
    static constexpr int c_RiseFrames = 45;
    static constexpr float c_Late = 1.1f;

    // `intervalSeconds`: the time since the frame before, or 0 when unknown.
    void Report(double workSeconds, double periodSeconds, double intervalSeconds = 0);
    float Scale() const { return m_Scale; }
    void Reset();

private:
    float m_Scale = c_MaxScale;
    float m_Load = 0;  // running mean of work / period
    float m_Pace = 0;  // running mean of interval / period; 0: not known
    bool m_HasLoad = false;
    int m_Wait = 0;
    int m_Calm = 0;
};

}  // namespace platform
