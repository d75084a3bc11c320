#include "platform/data/stored_settings.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/quoted_text.h"
#include "platform/data/data_error.h"
#include "platform/data/json_record.h"
#include "platform/device/byte_file.h"
#include "platform/device/file_kind.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* c_FileName = "settings.json";
constexpr const char* c_BackupSuffix = ".bak";
constexpr const char* c_TempSuffix = ".tmp";
constexpr const char* c_BackupTempSuffix = ".bak.tmp";
constexpr const char* c_AsideSuffix = ".corrupt-";

std::string ErrnoText(int error) {
    return std::system_category().message(error);
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
    fs::path out = file;
    out += suffix;
    return out;
}

// Outcome of reading one settings file.
enum class ReadStatus { Missing, Good, Bad };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string reason;       // why a bad file is bad
    bool notRegular = false;  // a FIFO, a device, a folder: never read
    std::map<std::string, int, std::less<>> values;
    std::vector<std::string> ignored;   // members that are not 32-bit integers
    std::vector<std::string> repeated;  // names given more than once
};

// A settings path that names something other than a regular file.
class NotRegularFile : public DataError {
public:
    using DataError::DataError;
};

// Reads the whole file; nothing when it does not exist, DataError on I/O
// errors. The file is opened without waiting (a FIFO with no writer would
// block the start for ever) and only a regular file is read.
std::optional<std::string> ReadWholeFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw DataError(fmt::format("cannot open: {}", ErrnoText(errno)));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw DataError(fmt::format("cannot read: {}", ErrnoText(error)));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw NotRegularFile(fmt::format("{}, not a regular file", FileKindName(info.st_mode)));
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            throw DataError(fmt::format("cannot read: {}", ErrnoText(error)));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

ReadResult ReadSettingsFile(const fs::path& file) {
    ReadResult result;
    try {
        const auto text = ReadWholeFile(file);
        if (!text) return result;
        StoredSettings::FileContents contents = StoredSettings::ParseFile(file.filename().string(), *text);
        result.values = std::move(contents.values);
        result.ignored = std::move(contents.ignored);
        result.repeated = std::move(contents.repeated);
        result.status = ReadStatus::Good;
    } catch (const NotRegularFile& e) {
        result.status = ReadStatus::Bad;
        result.reason = e.what();
        result.notRegular = true;
    } catch (const DataError& e) {
        result.status = ReadStatus::Bad;
        result.reason = e.what();
    }
    return result;
}

// Where the store goes on from when a bad file has been moved aside, for the
// warning: the settings file's backup when there is one to read, else defaults.
std::string FallbackText(const fs::path* backup) {
    if (!backup) return "; the game starts from defaults";
    switch (ReadSettingsFile(*backup).status) {
        case ReadStatus::Good:
            return fmt::format("; the game starts from the backup {}", backup->string());
        case ReadStatus::Missing:
            return fmt::format("; there is no backup {}, so the game starts from defaults", backup->string());
        case ReadStatus::Bad:
            break;
    }
    return fmt::format("; the backup {} cannot be read either", backup->string());
}

// The text of a flush: one member per line, in key order. Written member by
// member so that the time grows with the number of keys, not its square.
std::string FileText(const std::map<std::string, int, std::less<>>& values) {
    if (values.empty()) return "{}\n";
    std::string text = "{\n";
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!first) text += ",\n";
        first = false;
        text += "  ";
        // Keys come from code and are ASCII; should one not be UTF-8 it is
        // written with replacement characters rather than failing the flush.
        text += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += ": ";
        fmt::format_to(std::back_inserter(text), "{}", value);
    }
    text += "\n}\n";
    return text;
}

// Moves a bad file to an unused name next to it ("settings.json.corrupt-20240131-235959",
// then "-1", "-2", ... on a clash). The move never replaces an existing file.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    char stamp[32] = "unknown";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = fmt::format("{}{}{}", file.string(), c_AsideSuffix, stamp);
    for (int n = 0; n < 1000; ++n) {
        const fs::path target = n == 0 ? fs::path(base) : fs::path(fmt::format("{}-{}", base, n));
        const int renameError = ByteFile::RenameWithoutReplacing(file, target);
        if (renameError == 0) return target;
        if (renameError == EEXIST) continue;
        error = ErrnoText(renameError);
        return std::nullopt;
    }
    error = "no unused name left";
    return std::nullopt;
}

bool SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes `text` to `file` (created or truncated) and fsyncs it.
bool WriteDurably(const fs::path& file, std::string_view text, std::string& error) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("cannot create {}: {}", file.string(), ErrnoText(errno));
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = fmt::format("cannot write {}: {}", file.string(), ErrnoText(errno));
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = fmt::format("cannot sync {}: {}", file.string(), ErrnoText(errno));
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = fmt::format("cannot close {}: {}", file.string(), ErrnoText(errno));
        return false;
    }
    return true;
}

// Makes `backup` a copy of `file` without `backup` ever being absent or partial:
// the copy is made under a temporary name (a hard link where the file system
// has them) and renamed over the old backup.
bool RefreshBackup(const fs::path& file, const fs::path& backup, std::string& error) {
    const fs::path temp = WithSuffix(file, c_BackupTempSuffix);
    ::unlink(temp.c_str());
    if (::link(file.c_str(), temp.c_str()) != 0) {
        if (errno == ENOENT) return true;  // nothing to keep yet
        // No hard links here (the browser's file system has none): a copy.
        std::optional<std::string> text;
        bool readable = true;
        try {
            text = ReadWholeFile(file);
        } catch (const DataError&) {
            readable = false;
        }
        if (readable && !text) return true;  // no file: nothing to keep yet
        if (!text) {
            error = fmt::format("cannot copy {} to {}", file.string(), backup.string());
            return false;
        }
        if (!WriteDurably(temp, *text, error)) return false;
    }
    if (::rename(temp.c_str(), backup.c_str()) != 0) {
        error = fmt::format("cannot rename {} to {}: {}", temp.string(), backup.string(), ErrnoText(errno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Reads JSON text that is known to be good for the names of its top-level
// members that appear more than once, each named once, in order.
class RepeatedMemberFinder : public json::TokenSkipper {
public:
    bool start_object(std::size_t) override { return ++m_Depth, true; }
    bool end_object() override { return --m_Depth, true; }
    bool start_array(std::size_t) override { return ++m_Depth, true; }
    bool end_array() override { return --m_Depth, true; }
    bool key(string_t& name) override {
        if (m_Depth == 1 && !m_Seen.insert(name).second && m_Named.insert(name).second)
            m_Repeated.push_back(name);
        return true;
    }

    std::vector<std::string> Take() { return std::move(m_Repeated); }

private:
    int m_Depth = 0;
    std::set<std::string, std::less<>> m_Seen;
    std::set<std::string, std::less<>> m_Named;
    std::vector<std::string> m_Repeated;
};

std::vector<std::string> RepeatedMembers(std::string_view text) {
    RepeatedMemberFinder finder;
    nlohmann::json::sax_parse(text.begin(), text.end(), &finder);
    return finder.Take();
}

}  // namespace

StoredSettings::FileContents StoredSettings::ParseFile(std::string_view fileName, std::string_view text) {
    const nlohmann::json document = json::ParseDocument(fileName, text);
    if (!document.is_object()) throw DataError(fmt::format("{}: not a JSON object", fileName));
    FileContents contents;
    contents.repeated = RepeatedMembers(text);
    for (const auto& [key, value] : document.items()) {
        const bool fits =
            value.is_number_integer() &&
            (value.is_number_unsigned()
                 ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                 : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                       value.get<std::int64_t>() <= std::numeric_limits<int>::max());
        if (fits)
            contents.values.emplace(key, value.get<int>());
        else
            contents.ignored.push_back(key);
    }
    return contents;
}

StoredSettings& StoredSettings::Get() {
    static StoredSettings settings;
    return settings;
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
    const auto it = m_Values.find(key);
    return it == m_Values.end() ? defaultValue : it->second;
}

void StoredSettings::SetInt(std::string_view key, int value) {
    const auto it = m_Values.find(key);
    if (it == m_Values.end())
        m_Values.emplace(std::string(key), value);
    else
        it->second = value;
    // An observer may remove itself while being told; walk by index.
    for (std::size_t i = 0; i < m_Observers.size(); ++i)
        m_Observers[i]->OnSettingWritten(key, value);
}

std::filesystem::path StoredSettings::FilePath() const {
    return m_Folder.empty() ? fs::path() : m_Folder / c_FileName;
}

bool StoredSettings::Flush() {
    bool written = false;
    if (IsOpen()) {
        if (!m_CanWrite) {
            // The warning was given when the bad file was found; refusing stays quiet.
        } else {
            written = WriteFile();
        }
    }
    for (std::size_t i = 0; i < m_Observers.size(); ++i)
        m_Observers[i]->OnSettingsFlushed();
    return written;
}

bool StoredSettings::WriteFile() {
    const std::string text = FileText(m_Values);

    const fs::path file = FilePath();
    const fs::path temp = WithSuffix(file, c_TempSuffix);
    std::string error;
    bool ok = WriteDurably(temp, text, error) && RefreshBackup(file, WithSuffix(file, c_BackupSuffix), error);
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        error = fmt::format("cannot rename {} to {}: {}", temp.string(), file.string(), ErrnoText(errno));
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::Error(fmt::format("Stored settings not saved: {}", error));
        return false;
    }
    if (!SyncFolder(m_Folder))
        Log::Warning(fmt::format("Stored settings: cannot sync the folder {}", m_Folder.string()));
    return true;
}

std::string StoredSettings::Open(const std::filesystem::path& folder) {
    m_Folder = folder;
    m_Values.clear();
    m_CanWrite = true;
    m_OpenError.clear();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        Log::Warning(
            fmt::format("Stored settings: cannot create the folder {}: {}", folder.string(), ec.message()));

    // A missing file is a fresh start, whatever lies beside it: a player who
    // deletes the file resets the game. Only a file that is there and cannot
    // be read makes the store go back to the last flush before it.
    const fs::path file = FilePath();
    const fs::path backup = BackupIn(folder);
    if (LoadFile(file, &backup)) LoadFile(backup, nullptr);
    return m_OpenError;
}

bool StoredSettings::LoadFile(const std::filesystem::path& file, const std::filesystem::path* backup) {
    ReadResult result = ReadSettingsFile(file);
    if (result.status == ReadStatus::Missing) return false;
    for (const std::string& key : result.ignored)
        Log::Warning(fmt::format("Stored settings: {}: member {} is not a 32-bit integer; ignored",
                                 file.string(), QuotedText(key)));
    if (result.status == ReadStatus::Good) m_Values = std::move(result.values);
    if (result.status == ReadStatus::Good && result.ignored.empty() && result.repeated.empty()) return false;

    // A bad file, or one that lost members, is kept whole under another name.
    const bool bad = result.status == ReadStatus::Bad;
    const std::string fallback = bad ? FallbackText(backup) : std::string();
    std::string lost;
    if (!result.ignored.empty()) lost = "had members that were ignored";
    if (!result.repeated.empty()) {
        constexpr std::size_t c_Named = 5;
        std::string names;
        for (std::size_t i = 0; i < result.repeated.size() && i < c_Named; ++i)
            names += (i == 0 ? "" : ", ") + QuotedText(result.repeated[i]);
        if (result.repeated.size() > c_Named)
            names += fmt::format(" and {} more", result.repeated.size() - c_Named);
        lost += fmt::format("{}names {} more than once (the last value of each counts)",
                            lost.empty() ? "" : " and ", names);
    }
    std::string error;
    if (const auto aside = MoveAside(file, error)) {
        SyncFolder(m_Folder);
        if (bad)
            Log::Warning(fmt::format("Stored settings: {} cannot be read ({}); moved aside to {}{}",
                                     file.string(), result.reason, aside->string(), fallback));
        else
            Log::Warning(
                fmt::format("Stored settings: {} {}; kept as {}", file.string(), lost, aside->string()));
    } else if (result.notRegular) {
        // A flush would put a file where the FIFO or device is: a start that
        // cannot keep it out of the way is refused.
        m_CanWrite = false;
        if (m_OpenError.empty())
            m_OpenError = fmt::format("Stored settings: {} is {} and cannot be moved aside ({})",
                                      file.string(), result.reason, error);
    } else {
        if (m_CanWrite)
            Log::Warning(fmt::format(
                "Stored settings: {} is unreadable or incomplete and cannot be moved aside ({}); the "
                "settings stay in memory and will not be saved{}",
                file.string(), error, fallback));
        m_CanWrite = false;
    }
    return bad;
}

void StoredSettings::ResetInMemory() {
    m_Folder.clear();
    m_Values.clear();
    m_CanWrite = true;
    m_OpenError.clear();
}

std::filesystem::path StoredSettings::FileIn(const std::filesystem::path& folder) {
    return folder / c_FileName;
}

std::filesystem::path StoredSettings::BackupIn(const std::filesystem::path& folder) {
    return WithSuffix(FileIn(folder), c_BackupSuffix);
}

std::vector<StoredSettings::OwnFile> StoredSettings::OwnFilesIn(const std::filesystem::path& folder) {
    const fs::path file = FileIn(folder);
    std::vector<OwnFile> files = {
        {"the stored settings", file},
        {"the backup of the stored settings", WithSuffix(file, c_BackupSuffix)},
        {"the temporary file of the stored settings", WithSuffix(file, c_TempSuffix)},
        {"the temporary file of the backup", WithSuffix(file, c_BackupTempSuffix)},
        {"the stored settings' files moved aside", WithSuffix(file, c_AsideSuffix), true},
    };
    // Those moved aside already, by what they are: a hard link elsewhere is one too.
    const std::string aside = WithSuffix(FileIn(""), c_AsideSuffix).string();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().native().starts_with(aside))
            files.push_back({"a copy of the stored settings moved aside", it->path()});
    return files;
}

void StoredSettings::AddObserver(SettingsObserver* observer) {
    if (std::find(m_Observers.begin(), m_Observers.end(), observer) == m_Observers.end())
        m_Observers.push_back(observer);
}

void StoredSettings::RemoveObserver(SettingsObserver* observer) {
    m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), observer), m_Observers.end());
}

}  // namespace platform
