// Stored settings: the process-wide store of integers under string keys.
//
// Reads take a default for an absent key and see every earlier write of the
// process at once, flushed or not. Writes stay in memory until Flush(), which
// writes the whole store to `settings.json` in the data folder atomically:
// a temporary file in the same folder, fsync, the previous good file kept as
// `settings.json.bak`, rename over the old file, fsync of the folder. A kill at
// any moment leaves either the old or the new file whole.
//
// A missing file is a fresh start from defaults, even with a backup beside
// it: deleting the file resets the game. A file that is there but cannot be
// read (corrupt, truncated, empty, not an object, not a regular file) is
// renamed aside in the same folder, never deleted or overwritten; one warning
// names it and the backup the store starts from (or says it starts from
// defaults). A FIFO or a device is never waited on or read. A member that is
// not a 32-bit integer is ignored with a warning; of a name given twice the
// last member counts, with one warning; either way the file as it was is
// kept under another name, since the next flush leaves those out. When a bad file cannot even
// be moved aside, the store keeps working in memory but never flushes over
// it, and says so; when that file is not even a regular file, Open() returns
// an error and the caller should not start.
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
    // it, replacing what is in memory. Returns an error naming the file when
    // the store cannot be used there (a FIFO or device that cannot be moved
    // aside), else an empty string.
    std::string Open(const std::filesystem::path& folder);
    // Forgets the folder and every value; nothing is written.
    void ResetInMemory();
    bool IsOpen() const { return !m_Folder.empty(); }
    const std::filesystem::path& Folder() const { return m_Folder; }
    std::filesystem::path FilePath() const;
    // The settings file and its backup in `folder`, opened or not.
    static std::filesystem::path FileIn(const std::filesystem::path& folder);
    static std::filesystem::path BackupIn(const std::filesystem::path& folder);

    // Every file the store writes, renames or moves aside in `folder`, so
    // that nothing else writes over one: the settings file, its backup, their
    // temporary files, the bad files moved aside that are there now and, as a
    // family of names, those still to come ("settings.json.corrupt-").
    struct OwnFile {
        std::string what;  // for messages: "the stored settings"
        std::filesystem::path path;
        bool family = false;  // every name in the folder that begins with the path's name
    };
    static std::vector<OwnFile> OwnFilesIn(const std::filesystem::path& folder);
    // False when a bad file could not be moved aside; flushes are then refused.
    bool CanWrite() const { return m_CanWrite; }

    void AddObserver(SettingsObserver* observer);
    void RemoveObserver(SettingsObserver* observer);

    const std::map<std::string, int, std::less<>>& Values() const { return m_Values; }

    // What the text of a settings file holds: its 32-bit integer members, the
    // names of the members that are not such integers, and the names that
    // appear more than once (the last member of a name counts).
    struct FileContents {
        std::map<std::string, int, std::less<>> values;
        std::vector<std::string> ignored;
        std::vector<std::string> repeated;
    };
    // Reads the text of a settings file without touching the disk. Throws
    // DataError naming `fileName` and the position when the text is not JSON
    // or not an object.
    static FileContents ParseFile(std::string_view fileName, std::string_view text);

private:
    bool WriteFile();
    // Loads one file; true when it is there but cannot be read. Bad files are
    // moved aside with a warning that says where the store goes on from: the
    // settings file's `backup`, or defaults (null when `file` is the backup).
    bool LoadFile(const std::filesystem::path& file, const std::filesystem::path* backup);

    std::filesystem::path m_Folder;
    std::map<std::string, int, std::less<>> m_Values;
    std::vector<SettingsObserver*> m_Observers;
    bool m_CanWrite = true;
    std::string m_OpenError;
};

}  // namespace platform
