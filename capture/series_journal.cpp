// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/series_journal.h"

#include "capture/series_option_keys.h"
#include "capture/series_time.h"
#include "files/file_placement.h"

#include <wx/utils.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Wall = std::chrono::system_clock;
namespace fs = std::filesystem;

const char kMagic[] = "vantlow-series-journal";
const int kVersion = 1;

// XDG_STATE_HOME is used only when it is an absolute path; otherwise the home folder's
// .local/state is taken.
std::string state_dir() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    const std::string base = stateHome && stateHome[0] == '/'
                                 ? stateHome
                                 : wxGetHomeDir().ToStdString() + "/.local/state";
    return base + "/vantlow";
}

// Times go to disk as whole milliseconds since the epoch, so anything finer is lost on the round
// trip.
long long ms_of(Wall::time_point when) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
}

Wall::time_point time_of(long long ms) {
    return Wall::time_point(std::chrono::milliseconds(ms));
}

// An unset time writes no line, and reading leaves it unset.
void put_time(std::ostream& out, const char* key, const std::optional<Wall::time_point>& when) {
    if (when)
        out << key << ' ' << ms_of(*when) << '\n';
}

// The ramp's estimates in full, so that the resumed ramp takes the steps it would have taken.
void put_ramp(std::ostream& out, RampMemory ramp) {
    for (double scene : ramp.scene) {
        char text[32];
        // to_chars without a format gives the shortest text that reads back to the same double.
        const auto written = std::to_chars(text, text + sizeof text, scene);
        out << "rampScene " << std::string(text, written.ptr) << '\n';
    }
    // Only flags that are set get a line, and reading only ever sets a flag, so an unset flag
    // keeps whatever RampMemory starts with.
    for (const auto& [name, said] : said_by_name(ramp)) {
        if (*said)
            out << "rampSaid " << name << '\n';
    }
}

bool read_ramp(const std::string& key, const std::string& value, RampMemory& ramp) {
    if (key == "rampSaid") {
        for (const auto& [name, said] : said_by_name(ramp)) {
            if (name == value) {
                *said = true;
                return true;
            }
        }
        return false;
    }
    double scene = 0;
    const char* end = value.data() + value.size();
    const auto read = std::from_chars(value.data(), end, scene);
    // Scenes are appended in line order, rebuilding the list in its saved order; a value that
    // fails to parse still returns false, which makes the whole journal bad.
    ramp.scene.push_back(scene);
    return read.ec == std::errc() && read.ptr == end;
}

std::string journal_text(const SeriesJournal& journal) {
    const SeriesState& state = journal.state;
    std::ostringstream out;
    // read_series_journal compares this first line exactly, so a changed kVersion makes older
    // journals bad.
    out << kMagic << ' ' << kVersion << '\n';
    out << "phase " << (state.phase == SeriesPhase::Armed ? "armed" : "running") << '\n';
    out << "interval " << state.fields.interval << '\n';
    out << "runtime " << state.fields.runtime << '\n';
    out << "maxFrames " << state.fields.maxFrames << '\n';
    put_time(out, "startAt", state.startAt);
    put_time(out, "endAt", state.endAt);
    put_time(out, "began", state.began);
    put_time(out, "firstSlot", state.firstSlotWall);
    put_time(out, "nextPass", state.nextPassWall);
    out << "pass " << state.pass << '\n';
    out << "frames " << journal.frames << '\n';
    // Text runs to the end of the line, and reading splits only at the first space, so a directory
    // with spaces reads back whole.
    out << "directory " << state.directory << '\n';
    out << "record " << state.record << '\n';
    if (state.cardMark)
        out << "cardMark " << state.cardMark->folder << '\t' << state.cardMark->name << '\n';
    for (const std::string& box : state.chosenByHand)
        out << "chosen " << box << '\n';
    put_ramp(out, state.ramp);
    // Each option is written by its own table entry, so what is written is what that entry's read
    // accepts.
    for (const OptionKey& key : series_option_keys())
        out << "option " << key.name << '=' << key.write(state.options) << '\n';
    return out.str();
}

bool read_number(const std::string& text, long long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtoll(text.c_str(), &end, 10);
    // Empty text, trailing characters and ERANGE all fail.
    return errno == 0 && !text.empty() && *end == '\0';
}

// One line of the journal into the series; false when it makes no sense.
bool read_line(const std::string& key, const std::string& value, SeriesJournal& journal) {
    SeriesState& state = journal.state;
    if (key == "phase") {
        // An unknown word still sets Running, but returning false rejects the journal.
        state.phase = value == "armed" ? SeriesPhase::Armed : SeriesPhase::Running;
        return value == "armed" || value == "running";
    }
    if (key == "directory" || key == "record") {
        (key == "directory" ? state.directory : state.record) = value;
        return true;
    }
    if (key == "cardMark") {
        const std::size_t tab = value.find('\t');
        state.cardMark = CapturedPicture{value.substr(0, tab), value.substr(tab + 1), 0, {}};
        // With no tab the line is rejected, whatever cardMark was set to.
        return tab != std::string::npos;
    }
    if (key == "chosen") {
        state.chosenByHand.insert(value);
        return true;
    }
    if (key == "rampScene" || key == "rampSaid")
        return read_ramp(key, value, state.ramp);
    if (key == "option") {
        const std::size_t equals = value.find('=');
        const OptionKey* option = series_option_key(value.substr(0, equals));
        // Split at the first '=', so a value may itself hold '='.
        return equals != std::string::npos && option &&
               option->read(value.substr(equals + 1), state.options);
    }
    // Every key not handled above takes a whole number; a key matching nothing below returns
    // false.
    long long number = 0;
    if (!read_number(value, &number))
        return false;
    if (key == "interval" || key == "runtime" || key == "maxFrames") {
        long SeriesFields::*field = key == "interval"  ? &SeriesFields::interval
                                    : key == "runtime" ? &SeriesFields::runtime
                                                       : &SeriesFields::maxFrames;
        state.fields.*field = static_cast<long>(number);
    } else if (key == "pass" || key == "frames") {
        (key == "pass" ? state.pass : journal.frames) = static_cast<int>(number);
    } else if (key == "startAt") {
        state.startAt = time_of(number);
    } else if (key == "endAt") {
        state.endAt = time_of(number);
    } else if (key == "began") {
        state.began = time_of(number);
    } else if (key == "firstSlot") {
        state.firstSlotWall = time_of(number);
    } else if (key == "nextPass") {
        state.nextPassWall = time_of(number);
    } else {
        return false;
    }
    return true;
}

// A Bad result with its reason; the journal part stays default.
FoundJournal bad(const std::string& why) {
    FoundJournal found;
    found.kind = FoundJournal::Kind::Bad;
    found.why = why;
    return found;
}

// Syncing the folder makes a rename or removal in it last across a crash.
bool sync_folder(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

} // namespace

std::string series_journal_path() {
    return state_dir() + "/series.journal";
}

bool hold_series_journal() {
    // The descriptor is held in a static and never closed, so the flock lasts until the process
    // ends; later calls return true without locking again.
    static int held = -1;
    if (held >= 0)
        return true;
    std::error_code error;
    fs::create_directories(state_dir(), error);
    const std::string path = state_dir() + "/series.lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // LOCK_NB makes the call fail at once when another process holds the lock, instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    held = fd;
    return true;
}

bool save_series_journal(const SeriesJournal& journal) {
    const std::string dir = state_dir();
    std::error_code error;
    // An error here is ignored; a missing folder shows up as the open failing.
    fs::create_directories(dir, error);
    const std::string path = series_journal_path();
    const std::string aside = path + ".new";
    // Writing a separate .new file and renaming it over the journal means a reader finds either
    // the old text or the new text, whole.
    const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string text = journal_text(journal);
    // fsync before the rename, so the renamed file already holds its contents on disk.
    const bool written = write_all(fd, text.data(), text.size()) && fsync(fd) == 0;
    close(fd);
    // The rename happens only after a full write and flush, and the folder is synced so the rename
    // itself lasts.
    return written && std::rename(aside.c_str(), path.c_str()) == 0 && sync_folder(dir);
}

void close_series_journal() {
    // Only a journal that was actually removed leads to a folder sync; when there is none, nothing
    // happens.
    if (unlink(series_journal_path().c_str()) == 0)
        sync_folder(state_dir());
}

FoundJournal read_series_journal() {
    std::ifstream in(series_journal_path());
    // No file, or one that cannot be opened, gives Kind::None rather than Bad.
    if (!in)
        return {};
    std::string line;
    if (!std::getline(in, line))
        return bad("it cannot be read");
    // rfind at position 0 tests for the prefix, telling a foreign file from a journal of another
    // version.
    if (line.rfind(kMagic, 0) != 0)
        return bad("it is no series journal");
    if (line != std::string(kMagic) + ' ' + std::to_string(kVersion))
        return bad("it comes from another version of Vantlow");
    FoundJournal found;
    found.kind = FoundJournal::Kind::Open;
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        // Each line is "key value"; the first line lacking a space or not making sense rejects the
        // whole journal.
        if (space == std::string::npos ||
            !read_line(line.substr(0, space), line.substr(space + 1), found.journal))
            return bad("it cannot be read");
    }
    const SeriesState& state = found.journal.state;
    std::error_code error;
    // Checked after all lines, since the directory line may come anywhere.
    if (state.directory.empty() || !fs::is_directory(state.directory, error))
        return bad("its working directory " + state.directory + " is gone");
    return found;
}

std::string keep_journal_aside() {
    // The aside name carries the local time to the second, so earlier bad journals are kept; the
    // rename's result is not checked and the name is returned either way.
    const std::string aside =
        series_journal_path() + ".bad-" + local_time_text(Wall::now(), "%Y%m%d-%H%M%S");
    std::rename(series_journal_path().c_str(), aside.c_str());
    return aside;
}
