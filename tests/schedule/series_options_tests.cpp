// SPDX-License-Identifier: GPL-3.0-or-later
// The series options file as the photographer edits it and as the options page saves it.
#include "capture/series_option_keys.h"
#include "capture/series_options_file.h"
#include "support/environment_variable.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <wx/debug.h>

namespace {

// The program reads its options with the toolkit running, which wxFileConfig asks after.
class Toolkit : public testing::Environment {
    // The toolkit is started once for the whole test binary and shut down after the last test, so
    // every load and save below runs with it up.
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};
// The pointer exists only so that registration happens at static initialisation; gtest takes
// ownership of the environment.
const auto* const toolkit = testing::AddGlobalTestEnvironment(new Toolkit);

// What the code under test writes to std::cout, line by line.
class Console {
  public:
    // cout is redirected in the initialiser, and its old buffer is kept for the destructor to put
    // back; Console objects must therefore end in the reverse order of their making.
    Console() : previous_(std::cout.rdbuf(text_.rdbuf())) {}
    ~Console() { std::cout.rdbuf(previous_); }

    // Splits the captured text at newlines; a final newline adds no empty line, and nothing
    // written gives an empty vector.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(text_.str());
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

  private:
    // Declared before previous_, so the stream already exists when previous_'s initialiser takes
    // its buffer.
    std::ostringstream text_;
    std::streambuf* previous_;
};

// Every key away from its default.
SeriesOptions all_changed() {
    // Field for field, these are the values that allChangedText spells in the file's words.
    SeriesOptions options;
    options.cadence = Cadence::Steady;
    options.onCameraLost = CameraLost::Reconnect;
    options.reconnectMinutes = 45;
    options.keepAwake = false;
    options.startAt = SeriesTime::sun(SunEvent::Sunset, 15);
    options.endAt = SeriesTime::sun(SunEvent::Sunrise, -30);
    options.latitude = 69.649208;
    options.longitude = -18.955324;
    options.followLight = true;
    options.targetBrightness = -0.7;
    options.maxStepEv = 0.5;
    options.slowestShutter = 0.25;
    options.highestIso = 3200;
    options.apertures = Apertures::Free;
    options.progressLine = true;
    return options;
}

// The form in which the save is expected to write all_changed(), one key per line; tests look for
// each line and splice damaged values into it.
const char allChangedText[] = "[Series]\n"
                              "Cadence=steady\n"
                              "OnCameraLost=reconnect\n"
                              "ReconnectMinutes=45\n"
                              "KeepAwake=false\n"
                              "StartAt=sunset+15\n"
                              "EndAt=sunrise-30\n"
                              "Latitude=69.649208\n"
                              "Longitude=-18.955324\n"
                              "FollowLight=true\n"
                              "TargetBrightness=-0.7\n"
                              "MaxStepEV=0.5\n"
                              "SlowestShutter=0.25\n"
                              "HighestISO=3200\n"
                              "Apertures=free\n"
                              "ProgressLine=true\n";

// Every key of the table, one save each, as the options page saves them.
bool save_every_key(const std::string& path, const SeriesOptions& options, std::string& failure) {
    // Stops at the first key that fails, with `failure` set by that save; the keys before it stay
    // written.
    for (const OptionKey& key : series_option_keys()) {
        if (!save_series_option(path, key.name, options, failure))
            return false;
    }
    return true;
}

// The file lies in a folder that does not exist, so the last check proves that loading creates
// neither folder nor file.
TEST(SeriesOptionsFile, MissingFileGivesTheDefaultsAndNothingElse) {
    TempDir dir;
    const std::string path = dir.file("vantlow/vantlow.conf");
    Console console;
    // Console is made before the load so that anything the load prints is caught.
    const SeriesOptions options = load_series_options(path);

    EXPECT_EQ(options.cadence, Cadence::Pause);
    EXPECT_EQ(options.onCameraLost, CameraLost::End);
    EXPECT_EQ(options.reconnectMinutes, 30);
    EXPECT_TRUE(options.keepAwake);
    EXPECT_EQ(options.startAt, SeriesTime::now());
    EXPECT_EQ(options.endAt, SeriesTime::limits());
    // Unset coordinates stay empty optionals rather than zero, and no location exists without both
    // of them.
    EXPECT_FALSE(options.latitude);
    EXPECT_FALSE(options.longitude);
    EXPECT_FALSE(options.location());
    EXPECT_TRUE(console.lines().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "loading made a file or folder";
}

struct PathCase {
    const char* configHome; // nullptr: unset
    const char* expected;   // with HOME=/home/photographer
};

class SeriesOptionsPath : public testing::TestWithParam<PathCase> {};

TEST_P(SeriesOptionsPath, FollowsXdgConfigHome) {
    // HOME is fixed so that each expected path is exact; a null configHome unsets XDG_CONFIG_HOME.
    EnvironmentVariable home("HOME", "/home/photographer");
    EnvironmentVariable configHome("XDG_CONFIG_HOME", GetParam().configHome);
    EXPECT_EQ(series_options_path(), GetParam().expected);
}

// Only an absolute XDG_CONFIG_HOME is used; unset, empty and relative values all fall back to
// HOME's .config.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesOptionsPath,
    testing::Values(PathCase{"/srv/conf", "/srv/conf/vantlow/vantlow.conf"},
                    PathCase{nullptr, "/home/photographer/.config/vantlow/vantlow.conf"},
                    PathCase{"", "/home/photographer/.config/vantlow/vantlow.conf"},
                    // Relative paths are to be ignored.
                    PathCase{"conf", "/home/photographer/.config/vantlow/vantlow.conf"}));

// Saved into a folder that does not exist yet, beside a group and a key of a later version,
// then read back.
TEST(SeriesOptionsFile, EveryKeyRoundTripsAndTheRestOfTheFileStays) {
    TempDir dir;
    // Two folder levels are missing here, so the first save must create them.
    const std::string path = dir.file("config/vantlow/vantlow.conf");
    std::string failure;
    ASSERT_TRUE(save_every_key(path, SeriesOptions(), failure)) << failure;
    std::string text = read_file(path);
    // Saving the defaults writes "now" for StartAt and an empty value for an unset latitude.
    EXPECT_NE(text.find("StartAt=now\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Latitude=\n"), std::string::npos) << text;
    // The appended SkyQuality line lands in [Series], because that group ends the text, so it
    // stands for a key the program does not know.
    write_file(path, "[Window]\nWidth=690\n" + text + "SkyQuality=21.5\n");

    Console console;
    // Three sets are tried in turn: every key changed, every default, and clock times with a
    // latitude but no longitude.
    for (const SeriesOptions& options : {all_changed(), SeriesOptions(), [] {
                                             SeriesOptions clock;
                                             clock.startAt = SeriesTime::clock(7, 5);
                                             clock.endAt = SeriesTime::clock(23, 59);
                                             clock.latitude = -33.8688;
                                             return clock;
                                         }()}) {
        ASSERT_TRUE(save_every_key(path, options, failure)) << failure;
        const SeriesOptions back = load_series_options(path);
        // The field checks after the whole comparison name which member differs when the options
        // cannot be printed.
        EXPECT_EQ(back, options) << read_file(path);
        EXPECT_EQ(back.startAt, options.startAt);
        EXPECT_EQ(back.latitude, options.latitude);
        EXPECT_EQ(back.longitude, options.longitude);
        EXPECT_EQ(back.reconnectMinutes, options.reconnectMinutes);
    }
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty vector.
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();

    // After the round trips, the foreign group and the foreign key must both still be there,
    // beside each line of the all-changed form.
    ASSERT_TRUE(save_every_key(path, all_changed(), failure)) << failure;
    text = read_file(path);
    EXPECT_NE(text.find("[Window]\nWidth=690\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SkyQuality=21.5\n"), std::string::npos) << text;
    std::istringstream lines(allChangedText);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << " missing in\n" << text;

    // A file written by hand, words in any case.
    write_file(path, "[Series]\nCadence=Steady\nOnCameraLost=RECONNECT\nReconnectMinutes=45\n"
                     "KeepAwake=False\nStartAt=Sunset+15\nEndAt=sunrise-30\n"
                     "Latitude=69.649208\nLongitude=-18.955324\nFollowLight=TRUE\n"
                     "TargetBrightness=-0.7\nMaxStepEV=0.5\nSlowestShutter=0.25\n"
                     "HighestISO=3200\nApertures=Free\nProgressLine=TRUE\n");
    // Values in mixed case, such as "RECONNECT" and "False", read the same as the saved lower-case
    // form.
    EXPECT_EQ(load_series_options(path), all_changed());
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();
}

// As a photographer types them: a decimal comma, spaces about an offset's sign; what is read is
// written back the one way.
struct TypedCase {
    const char* key;
    const char* typed;
    // An empty kept means refused: the set must return false and the key's text must stay what it
    // was before.
    const char* kept; // empty: refused
};

class TypedValue : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedValue, IsReadAsMeantOrRefused) {
    const TypedCase& c = GetParam();
    SeriesOptions options;
    const std::string before = series_option_text(options, c.key);
    // Example: "48,85" is accepted and written back as "48.85"; "1.5,2" is refused, and Latitude
    // keeps its earlier text.
    EXPECT_EQ(set_series_option(options, c.key, c.typed), *c.kept != '\0');
    EXPECT_EQ(series_option_text(options, c.key), *c.kept ? c.kept : before);
}

INSTANTIATE_TEST_SUITE_P(
    CommasAndSpaces, TypedValue,
    testing::Values(TypedCase{"Latitude", "48,85", "48.85"},
                    TypedCase{"Longitude", "-2,35", "-2.35"},
                    TypedCase{"TargetBrightness", "-0,7", "-0.7"},
                    TypedCase{"SlowestShutter", "2,5", "2.5"}, TypedCase{"Latitude", "48,85,1", ""},
                    TypedCase{"Latitude", "1.5,2", ""}, TypedCase{"Latitude", "1 000", ""},
                    TypedCase{"HighestISO", "6400,0", ""},
                    TypedCase{"EndAt", "sunrise - 30", "sunrise-30"},
                    TypedCase{"StartAt", " Sunset +15", "sunset+15"},
                    TypedCase{"StartAt", "sunset 15", ""}, TypedCase{"StartAt", "10 : 30", ""}));

TEST(SeriesOptionsFile, SaveThatCannotWriteSaysWhy) {
    TempDir dir;
    // A plain file takes the folder's name, so creating the folder must fail, and the reason must
    // name the path.
    write_file(dir.file("vantlow"), "a file where the folder should be");
    std::string failure;
    EXPECT_FALSE(
        save_series_option(dir.file("vantlow/vantlow.conf"), "Cadence", all_changed(), failure));
    EXPECT_NE(failure.find("vantlow"), std::string::npos) << failure;
}

struct DamagedCase {
    const char* key;
    const char* value;
    const char* line;
    // Applies to all_changed() the fallback that the damaged key is expected to take.
    std::function<void(SeriesOptions&)> toDefault;
};

// Gives gtest a readable name for the case in its failure output; the std::function member has no
// printer of its own.
void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.key << '=' << c.value;
}

class DamagedValue : public testing::TestWithParam<DamagedCase> {};

// The damaged key gets its default and one line; every other key keeps its value.
TEST_P(DamagedValue, GetsItsDefaultAndOneLine) {
    const DamagedCase& damaged = GetParam();
    TempDir dir;
    const std::string path = dir.file("vantlow.conf");
    std::string text = allChangedText;
    // The leading newline ties the key to the start of a line. Example: for Cadence, "\nCadence="
    // is found at index 8, start becomes 17, and the "steady" up to the next newline becomes
    // "fast".
    const std::string key = std::string("\n") + damaged.key + "=";
    const auto start = text.find(key) + key.size();
    text.replace(start, text.find('\n', start) - start, damaged.value);
    write_file(path, text);

    Console console;
    const SeriesOptions options = load_series_options(path);
    SeriesOptions expected = all_changed();
    damaged.toDefault(expected);
    EXPECT_EQ(options, expected) << text;
    // Exactly one line: a damaged value must neither pass without a word nor be reported twice.
    ASSERT_EQ(console.lines().size(), 1u) << text;
    EXPECT_EQ(console.lines()[0], damaged.line);
}

// The damaged values include text that is not a number, numbers out of range, a fraction, a
// decimal comma with a letter, "nan" and an empty value; coordinates are reset, while other keys
// take their default.
INSTANTIATE_TEST_SUITE_P(
    EveryKey, DamagedValue,
    testing::Values(
        DamagedCase{"Cadence", "fast",
                    "vantlow.conf: [Series] Cadence=\"fast\" is not one of pause, steady; using "
                    "pause",
                    [](SeriesOptions& o) { o.cadence = Cadence::Pause; }},
        DamagedCase{"OnCameraLost", "",
                    "vantlow.conf: [Series] OnCameraLost=\"\" is not one of end, reconnect; using "
                    "end",
                    [](SeriesOptions& o) { o.onCameraLost = CameraLost::End; }},
        DamagedCase{"ReconnectMinutes", "12abc",
                    "vantlow.conf: [Series] ReconnectMinutes=\"12abc\" is not a whole number from "
                    "1 to 10080; using 30",
                    [](SeriesOptions& o) { o.reconnectMinutes = 30; }},
        DamagedCase{"ReconnectMinutes", "0",
                    "vantlow.conf: [Series] ReconnectMinutes=\"0\" is not a whole number from 1 "
                    "to 10080; using 30",
                    [](SeriesOptions& o) { o.reconnectMinutes = 30; }},
        DamagedCase{"KeepAwake", "yes",
                    "vantlow.conf: [Series] KeepAwake=\"yes\" is not one of true, false; using "
                    "true",
                    [](SeriesOptions& o) { o.keepAwake = true; }},
        DamagedCase{"StartAt", "limits",
                    "vantlow.conf: [Series] StartAt=\"limits\" is not now, HH:MM or dawn, "
                    "sunrise, sunset or dusk with optional +/- minutes; using now",
                    [](SeriesOptions& o) { o.startAt = SeriesTime::now(); }},
        DamagedCase{"EndAt", "25:00",
                    "vantlow.conf: [Series] EndAt=\"25:00\" is not limits, HH:MM or dawn, "
                    "sunrise, sunset or dusk with optional +/- minutes; using limits",
                    [](SeriesOptions& o) { o.endAt = SeriesTime::limits(); }},
        DamagedCase{"Latitude", "91",
                    "vantlow.conf: [Series] Latitude=\"91\" is not decimal degrees from -90 to "
                    "90; left unset",
                    [](SeriesOptions& o) { o.latitude.reset(); }},
        DamagedCase{"Longitude", "18,95E",
                    "vantlow.conf: [Series] Longitude=\"18,95E\" is not decimal degrees from "
                    "-180 to 180; left unset",
                    [](SeriesOptions& o) { o.longitude.reset(); }},
        DamagedCase{"Longitude", "nan",
                    "vantlow.conf: [Series] Longitude=\"nan\" is not decimal degrees from -180 "
                    "to 180; left unset",
                    [](SeriesOptions& o) { o.longitude.reset(); }},
        DamagedCase{"FollowLight", "on",
                    "vantlow.conf: [Series] FollowLight=\"on\" is not one of true, false; using "
                    "false",
                    [](SeriesOptions& o) { o.followLight = false; }},
        DamagedCase{"TargetBrightness", "-6",
                    "vantlow.conf: [Series] TargetBrightness=\"-6\" is not a decimal from -5 to "
                    "5; using 0",
                    [](SeriesOptions& o) { o.targetBrightness = 0; }},
        DamagedCase{"MaxStepEV", "1/3",
                    "vantlow.conf: [Series] MaxStepEV=\"1/3\" is not a decimal from 0.05 to 3; "
                    "using 0.33",
                    [](SeriesOptions& o) { o.maxStepEv = 0.33; }},
        DamagedCase{"SlowestShutter", "0",
                    "vantlow.conf: [Series] SlowestShutter=\"0\" is not a decimal from 0.0001 "
                    "to 3600; using 30",
                    [](SeriesOptions& o) { o.slowestShutter = 30; }},
        DamagedCase{"HighestISO", "6400.5",
                    "vantlow.conf: [Series] HighestISO=\"6400.5\" is not a whole number from 50 "
                    "to 409600; using 6400",
                    [](SeriesOptions& o) { o.highestIso = 6400; }},
        DamagedCase{"Apertures", "open",
                    "vantlow.conf: [Series] Apertures=\"open\" is not one of fixed, free; using "
                    "fixed",
                    [](SeriesOptions& o) { o.apertures = Apertures::Fixed; }}));

// A line the file's reader cannot parse is one console line too, and costs only that line.
TEST(SeriesOptionsFile, DamagedLineIsOneLineAndTheRestIsRead) {
    TempDir dir;
    const std::string path = dir.file("vantlow.conf");
    std::string text = allChangedText;
    text.insert(text.find("KeepAwake"), "ReconnectMinutes\n");
    write_file(path, text);

    Console console;
    EXPECT_EQ(load_series_options(path), all_changed());
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("vantlow.conf: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("line 5"), std::string::npos) << lines[0];
}

} // namespace

namespace {

// Reset before each load and counted by the handler below, so any toolkit assertion fails the test
// instead of showing a dialog or aborting.
int assertions = 0;

// Matches wxWidgets' assert handler signature: file, line, function, condition and message.
void count_assertion(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++assertions;
}

// A file as it should not be, made in `dir` at `path`.
struct DamagedFileCase {
    const char* name;
    // Runs before the handler and the Console are set up, so that only the load is observed.
    std::function<void(const TempDir& dir, const std::string& path)> make;
    // Zero means the damage must pass without a console line.
    std::size_t lines;  // on the console
    const char* saying; // in the first line
    // The name is used as the test's name below, so each one must be unique and a valid
    // identifier.
    bool valuesKept;    // all_changed() read, else every default
};

void PrintTo(const DamagedFileCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedFile : public testing::TestWithParam<DamagedFileCase> {};

// Read before the window, without a toolkit's assertion, a hang or a crash: the lines promised,
// and every value that could be read.
TEST_P(DamagedFile, IsReportedOnTheConsoleOnly) {
    const DamagedFileCase& damaged = GetParam();
    TempDir dir;
    const std::string path = dir.file("vantlow.conf");
    damaged.make(dir, path);
    assertions = 0;
    // The handler is swapped only for the load and put back before any expectation runs.
    const auto previous = wxSetAssertHandler(count_assertion);
    Console console;
    const SeriesOptions options = load_series_options(path);
    wxSetAssertHandler(previous);

    EXPECT_EQ(assertions, 0);
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), damaged.lines) << testing::PrintToString(lines);
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("vantlow.conf: ", 0), 0u) << line;
    // The saying is checked only when a line is expected; GroupTwice expects none and gives an
    // empty string.
    if (!lines.empty()) {
        EXPECT_NE(lines[0].find(damaged.saying), std::string::npos) << lines[0];
    }
    // With valuesKept false, every key must be back at its default, including keys the file never
    // gave.
    EXPECT_EQ(options, damaged.valuesKept ? all_changed() : SeriesOptions());
}

// The file with `insert` before the line that begins with `before`.
std::function<void(const TempDir&, const std::string&)> edited(std::string before,
                                                               std::string insert) {
    return [=](const TempDir&, const std::string& path) {
        std::string text = allChangedText;
        text.insert(text.find(before), insert);
        write_file(path, text);
    };
}

// The target need not exist, which is how a link to nothing is made.
void link_to(const std::string& target, const std::string& path) {
    std::filesystem::create_symlink(target, path);
}

// A repeated [Series] after another group merges with no report. A stray quote damages two values,
// and a FIFO must be refused before it is opened, since opening one waits for a writer.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    testing::Values(
        DamagedFileCase{"EmptyKey", edited("Cadence", "=steady\n"), 1,
                        "line 2: Key file contains line \u201c=steady\u201d", true},
        DamagedFileCase{"GroupTwice", edited("KeepAwake", "[Window]\nWidth=690\n[Series]\n"), 0, "",
                        true},
        DamagedFileCase{"KeyBeforeTheGroup", edited("[Series]", "Cadence=steady\n"), 1,
                        "line 1: ", true},
        DamagedFileCase{"RepeatedKey", edited("Cadence", "Cadence=pause\n"), 1,
                        "[Series] Cadence is given more than once; the last one counts", true},
        DamagedFileCase{"StrayQuote",
                        [](const TempDir&, const std::string& path) {
                            write_file(path, "[Series]\nCadence=\"steady\nLatitude=\"12\"\n");
                        },
                        2, "[Series] Cadence=\"\"steady\" is not one of pause, steady", false},
        DamagedFileCase{"LargerThan64KiB",
                        [](const TempDir&, const std::string& path) {
                            // The text plus 65536 '#' bytes passes 64 KiB, so the whole file is
                            // refused, not just its tail.
                            write_file(path, allChangedText + std::string(64 * 1024, '#'));
                        },
                        1, "vantlow.conf: larger than 64 KiB; using the defaults", false},
        DamagedFileCase{"Directory",
                        [](const TempDir&, const std::string& path) {
                            std::filesystem::create_directory(path);
                        },
                        1, "not a plain file", false},
        DamagedFileCase{"Fifo",
                        [](const TempDir&, const std::string& path) {
                            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                        },
                        1, "not a plain file", false},
        DamagedFileCase{"LinkToNothing",
                        [](const TempDir& dir, const std::string& path) {
                            link_to(dir.file("gone.conf"), path);
                        },
                        1, "vantlow.conf: a link to nothing; using the defaults", false},
        DamagedFileCase{"LinkLoop",
                        [](const TempDir& dir, const std::string& path) {
                            // The first link dangles until the second is made, which closes the
                            // loop path to other.conf to path.
                            link_to(dir.file("other.conf"), path);
                            link_to(path, dir.file("other.conf"));
                        },
                        1, "cannot be opened (Too many levels of symbolic links)", false}),
    [](const testing::TestParamInfo<DamagedFileCase>& info) { return info.param.name; });

// One key written by the page changes that key's line in the file the link leads to, and no
// other byte; a key the file lacks goes to the end of its group.
TEST(SeriesOptionsFile, SavingOneKeyChangesOnlyItsLineThroughALink) {
    TempDir dir;
    const std::string target = dir.file("dotfiles/vantlow.conf");
    const std::string link = dir.file("config/vantlow/vantlow.conf");
    std::filesystem::create_directories(dir.file("dotfiles"));
    std::filesystem::create_directories(dir.file("config/vantlow"));
    link_to(target, link);
    // Spaces around '=', a blank line, a line with an empty key, a ';' line, a quoted value and no
    // final newline: every byte of these must survive the save.
    const std::string before = "# mine\n[Window]\nWidth = 690\n\n[Series]\n"
                               "  Cadence = pause  \nLatitude=12.50\n=stray\n"
                               "; not a comment to GKeyFile\n[Later]\nKey=\"quoted\"";
    write_file(target, before);

    SeriesOptions options;
    options.cadence = Cadence::Steady;
    options.endAt = SeriesTime::sun(SunEvent::Dusk, 10);
    std::string failure;
    {
        Console console;
        ASSERT_TRUE(save_series_option(link, "Cadence", options, failure)) << failure;
        ASSERT_TRUE(save_series_option(link, "EndAt", options, failure)) << failure;
        EXPECT_TRUE(console.lines().empty()) << "saving says nothing";
    }
    std::string expected = before;
    // 19 is the length of "  Cadence = pause  ": the saved line drops the spaces around the key
    // and its value.
    expected.replace(expected.find("  Cadence = pause  "), 19, "Cadence=steady");
    // EndAt is absent, so it goes at the end of [Series], just before [Later].
    expected.insert(expected.find("[Later]"), "EndAt=dusk+10\n");
    EXPECT_EQ(read_file(target), expected);
    // Saving writes through the link into its target and does not replace the link with a file.
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays";
    EXPECT_EQ(std::filesystem::directory_iterator(dir.file("dotfiles"))->path(), target)
        << "no file left beside it";

    Console console;
    const SeriesOptions back = load_series_options(link);
    EXPECT_EQ(back.cadence, Cadence::Steady);
    EXPECT_EQ(back.endAt, SeriesTime::sun(SunEvent::Dusk, 10));
    // Read through the link, "12.50" compares equal to 12.5.
    EXPECT_EQ(back.latitude, 12.5);
    // The "=stray" line and the ';' line, since GKeyFile takes only '#' as a comment.
    ASSERT_EQ(console.lines().size(), 2u) << "the two lines GKeyFile cannot read";
}

// Each key is described once in the manual page and the README, with its default and words.
TEST(SeriesOptionsFile, EveryKeyIsDocumented) {
    // VANTLOW_SOURCE_DIR is joined to the literal at compile time.
    const std::string manual = read_file(VANTLOW_SOURCE_DIR "/packaging/vantlow.1.in");
    const std::string readme = read_file(VANTLOW_SOURCE_DIR "/README.md");
    for (const OptionKey& key : series_option_keys()) {
        std::string paragraph;
        // Walks the .TP paragraphs of the manual page; each one ends at the next .TP or .SH,
        // whichever comes first, or at the end of the page. The walk stops at the first match.
        for (std::size_t at = manual.find(".TP\n"); at != std::string::npos && paragraph.empty();
             at = manual.find(".TP\n", at + 1)) {
            const std::size_t end =
                std::min(manual.find("\n.TP", at + 1), manual.find("\n.SH", at));
            const std::string candidate = manual.substr(at, end - at);
            // The substring runs up to the first newline after ".TP\n" (index 4), so only the tag
            // line is searched. A key named only in another key's text does not count.
            if (candidate.substr(0, candidate.find('\n', 4)).find(key.name + "=") !=
                std::string::npos)
                paragraph = candidate;
        }
        std::string line;
        std::istringstream rows(readme);
        // line starts empty, so the loop reads at least once. It stops at a table row that begins
        // "| **" and names the key in backticks; running out of lines ends the test.
        while (line.rfind("| **", 0) != 0 || line.find("`" + key.name + "`") == std::string::npos)
            ASSERT_TRUE(std::getline(rows, line)) << key.name << " is not in the README's table";
        ASSERT_FALSE(paragraph.empty()) << key.name << " is not in the manual page";
        for (const auto& word : key.words)
            EXPECT_NE(paragraph.find(word.first), std::string::npos) << key.name << paragraph;
        // Keys whose default text is empty, like an unset coordinate, have no default to look for.
        if (!key.default_text().empty()) {
            EXPECT_NE(paragraph.find(key.default_text()), std::string::npos) << paragraph;
            EXPECT_NE(line.find("`" + key.default_text() + "`"), std::string::npos) << line;
        }
    }
}

} // namespace
