/*
 * Picks the line for the current input device and writes it again when the InputDevices version
 * differs from the one last applied.
 */
#include "game/ui/ui_device_text.h"

#include <string>

#include "platform/core/log.h"
#include "platform/device/system_language.h"
#include "platform/ui/text.h"

std::string_view UIDeviceText::For(platform::InputDevice device) const {
    // The enum's value is the index, so the table must keep the order of platform::InputDevice.
    const Line& line = m_Lines[static_cast<std::size_t>(device)];
    return platform::SystemLanguage::IsJapanese() ? line.japanese : line.english;
}

void UIDeviceText::OnCreate() {
    m_Text = GetComponent<platform::Text>();
    if (!m_Text) platform::Log::Warning("UIDeviceText on " + GetObject().Path() + " has no text to write");
    Apply();
}

void UIDeviceText::OnUpdate() {
    if (platform::InputDevices::Version() != m_Version) Apply();
}

void UIDeviceText::Apply() {
    m_Version = platform::InputDevices::Version();
    if (m_Text) m_Text->SetText(std::string(For(platform::InputDevices::Current())));
}
