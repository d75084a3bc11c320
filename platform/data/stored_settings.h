// Stored settings: the process-wide store of integers under string keys.
//
// Reads take a default for an absent key and see every earlier write of the
// process at once, flushed or not. Writes stay in memory until Flush(), which
// writes the whole store to `settings.json` in the data folder atomically:
// a temporary file in the same folder, fsync, the previous good file kept as
// `settings.json.bak`, rename over the old file, fsync of the folder. A kill at
// any moment leaves either the old or the new file whole.
//
// A file that cannot be read (corrupt, truncated, empty, not an object) is
// renamed aside in the same folder, never deleted or overwritten; a warning
// names it, and the store starts from the backup or from defaults. A member
// that is not a 32-bit integer is ignored with a warning. When a bad file
// cannot even be moved aside, the store keeps working in memory but never
// flushes over it, and says so.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SettingsObserver {
public:
    virtual ~SettingsObserver() = default;
    virtual void OnSettingWritten(std::string_view key, int value) = 0;
    virtual void OnSettingsFlushed() = 0;
};

class StoredSettings {
public:
    // The store of this process.
    static StoredSettings& Get();

    int GetInt(std::string_view key, int defaultValue) const;
    void SetInt(std::string_view key, int value);
    // Writes the store to permanent storage; true when it was written. Without
    // an open folder the flush only notifies observers (tests, in-memory runs).
    // Observers hear of every call, written or not, so a trace of the game does
    // not depend on the disk.
    bool Flush();

    // Binds the store to `folder`/settings.json (creating the folder) and loads
    // it, replacing what is in memory.
    void Open(const std::filesystem::path& folder);
    // Forgets the folder and every value; nothing is written.
    void ResetInMemory();
    bool IsOpen() const { return !m_Folder.empty(); }
    const std::filesystem::path& Folder() const { return m_Folder; }
    std::filesystem::path FilePath() const;
    // False when a bad file could not be moved aside; flushes are then refused.
    bool CanWrite() const { return m_CanWrite; }

    void AddObserver(SettingsObserver* observer);
    void RemoveObserver(SettingsObserver* observer);

    const std::map<std::string, int, std::less<>>& Values() const { return m_Values; }

    // What the text of a settings file holds: its 32-bit integer members, and
    // the names of the members that are not such integers.
    struct FileContents {
        std::map<std::string, int, std::less<>> values;
        std::vector<std::string> ignored;
    };
    // Reads the text of a settings file without touching the disk. Throws
    // DataError naming `fileName` and the position when the text is not JSON
    // or not an object.
    static FileContents ParseFile(std::string_view fileName, std::string_view text);

private:
    bool WriteFile();
    // Loads one file; true when it supplied the values. Bad files are moved aside.
    bool LoadFile(const std::filesystem::path& file);

    std::filesystem::path m_Folder;
    std::map<std::string, int, std::less<>> m_Values;
    std::vector<SettingsObserver*> m_Observers;
    bool m_CanWrite = true;
};

}  // namespace platform
