// A private Xvfb for one test: it picks a free display number itself
// (-displayfd), so tests running at once never share or fight over one, and
// it is stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

namespace xr_runtime::test {

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool IsRunning() const { return !m_Display.empty(); }
    // ":N", for DISPLAY.
    const std::string& Display() const { return m_Display; }
    // Why it did not start.
    const std::string& Error() const { return m_Error; }

private:
    pid_t m_Pid = -1;
    std::string m_Display;
    std::string m_Error;
};

}  // namespace xr_runtime::test
