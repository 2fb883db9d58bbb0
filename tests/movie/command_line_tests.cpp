// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: its own options, which need no display and are parsed strictly,
// and everything else, which goes to the toolkit or is ignored. The real binary is run for exit
// codes and output.
#include "movie/movie_reader.h"
#include "movie/movie_samples.h"
#include "movie/raw_series.h"

#include "app/command_line.h"
#include "display/jpeg_samples.h"
#include "jpeg/raw_decoder.h"
#include "movie/xmp_sidecar.h"
#include "record/series_record.h"
#include "support/temp_dir.h"
#include "vantlow_version.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Builds a real argc/argv from the words, with "vantlow" inserted as argv[0] the way a shell would
// pass it. The insert has to come before any pointer is taken, because inserting can move the
// strings and leave earlier pointers dangling. The pointers point into the by-value copy `args`,
// so they stay valid until parse_command_line returns. argc counts the words but not the trailing
// nullptr.
Command parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vantlow");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return parse_command_line(int(args.size()), argv.data());
}

// None of these lines holds one of the program's own options in a form the parser accepts. That
// covers toolkit options, unknown options, values without their option, near-miss names such as
// --helper or --make-movies=x, and own options placed after "--". In every such case parsing is
// lenient and the window opens.
TEST(CommandLineParsing, WithoutOwnOptionsTheWindowOpensWhateverElseIsGiven) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"some", "words"},
             {"--display", ":1", "--name", "n", "--class", "C", "--sync"},
             {"--display=:1", "--gtk-module=x", "--g-fatal-warnings", "-"},
             {"--gdk-debug", "events", "--", "--anything"},
             {"--bogus-option", "-x", "-h"},
             {"--fps", "ten", "--size", "1920", "--force=yes", "-o"},
             {"--helper", "--versions", "--make-movies=x"},
             {"words", "--", "--help", "--make-movie", "x"}}) {
        // PrintToString in the failure message names the argument list that failed, since the loop
        // runs nine cases through one assertion.
        const Command command = parse(args);
        EXPECT_EQ(command.action, CommandAction::OpenWindow) << testing::PrintToString(args);
    }
}

TEST(CommandLineParsing, MakeMovieTakesItsSettings) {
    // Spaced values and a bare --force. The size "3840x2160" is split at the x into width 3840 and
    // height 2160.
    Command command = parse({"--make-movie", "series.csv", "-o", "out.mp4", "--fps", "12", "--size",
                             "3840x2160", "--force"});
    ASSERT_EQ(command.action, CommandAction::MakeMovie);
    EXPECT_EQ(command.movie.source, "series.csv");
    EXPECT_EQ(command.movie.output, "out.mp4");
    EXPECT_EQ(command.movie.fps, 12);
    EXPECT_EQ(command.movie.width, 3840);
    EXPECT_EQ(command.movie.height, 2160);
    EXPECT_TRUE(command.movie.replace);
    EXPECT_FALSE(command.movie.fill) << "fitted with bars unless asked";

    // The joined --name=value form works too, and option order does not matter: --size comes
    // before --make-movie here. --size=source is held as width and height 0, meaning the pictures'
    // own size.
    command = parse({"--size=source", "--make-movie=pictures", "--output=m.mp4", "--fps=30"});
    ASSERT_EQ(command.action, CommandAction::MakeMovie);
    EXPECT_EQ(command.movie.source, "pictures");
    EXPECT_EQ(command.movie.output, "m.mp4");
    EXPECT_EQ(command.movie.fps, 30);
    EXPECT_EQ(command.movie.width, 0);
    EXPECT_EQ(command.movie.height, 0);
    EXPECT_FALSE(command.movie.replace);

    // --fill is a plain flag that takes no value.
    EXPECT_TRUE(parse({"--make-movie", "p", "--fill"}).movie.fill);
    // With only a source, every other setting keeps its default: no output name, no deflicker for
    // a folder, 25 fps and 1920x1080.
    command = parse({"--make-movie", "pictures"});
    EXPECT_EQ(command.movie.output, "") << "chosen beside the source when run";
    EXPECT_EQ(command.movie.deflicker, 0) << "a folder says nothing of how it was exposed";
    EXPECT_EQ(command.movie.fps, 25);
    EXPECT_EQ(command.movie.width, 1920);
    EXPECT_EQ(command.movie.height, 1080);
}

// A bare --deflicker means a window of 15 frames. A value is taken only from the joined form, and
// the accepted range is 0 to 51 inclusive.
TEST(CommandLineParsing, DeflickerTakesAWindowOnlyWhenJoined) {
    // The third case shows that a later --deflicker overrides an earlier one: bare 15 is replaced
    // by =0, giving 0.
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"--make-movie", "p", "--deflicker"}, 15},
        {{"--deflicker=7", "--make-movie", "p"}, 7},
        {{"--make-movie", "p", "--deflicker", "--deflicker=0"}, 0},
        {{"--make-movie", "p", "--deflicker=51"}, 51},
    };
    for (const auto& [args, frames] : cases) {
        const Command command = parse(args);
        ASSERT_EQ(command.action, CommandAction::MakeMovie) << testing::PrintToString(args);
        EXPECT_EQ(command.movie.deflicker, frames) << testing::PrintToString(args);
    }
    const std::string needs = "--deflicker=N needs a whole number of frames from 0 to 51";
    // Each rejected value fails for a different reason: not a number, negative, empty, one past
    // 51, or a fraction. All of them produce the same message.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--make-movie", "p", "--deflicker=x"},
                                               {"--make-movie", "p", "--deflicker=-3"},
                                               {"--make-movie", "p", "--deflicker="},
                                               {"--make-movie", "p", "--deflicker=52"},
                                               {"--make-movie", "p", "--deflicker=1.5"}}) {
        const Command command = parse(args);
        EXPECT_EQ(command.action, CommandAction::UsageError) << testing::PrintToString(args);
        EXPECT_EQ(command.error, needs) << testing::PrintToString(args);
    }
    // A plain word after it is no window but a word out of place.
    EXPECT_EQ(parse({"--make-movie", "p", "--deflicker", "7"}).error, "unexpected argument '7'");
    // A bare --deflicker consumes nothing, so a --help or --version after it is still seen and
    // wins.
    EXPECT_EQ(parse({"--deflicker", "--help"}).action, CommandAction::Help);
    EXPECT_EQ(parse({"--deflicker", "--version"}).action, CommandAction::Version);
}

// --help and --version win over any well-formed command line, whatever comes before or after them,
// including a complete --make-movie.
TEST(CommandLineParsing, HelpAndVersionComeFirst) {
    EXPECT_EQ(parse({"--help"}).action, CommandAction::Help);
    EXPECT_EQ(parse({"--make-movie", "x", "--help"}).action, CommandAction::Help);
    EXPECT_EQ(parse({"some", "words", "--help"}).action, CommandAction::Help);
    EXPECT_EQ(parse({"--version", "--display", ":3"}).action, CommandAction::Version);
}

// Beside one of the program's own options, wherever it stands, every argument must be right.
TEST(CommandLineParsing, MistakesBesideOwnOptionsAreUsageErrors) {
    // Once an own option is present, a mistake outranks even --help: {"--help", "-x"} is a usage
    // error, not help. The joined empty "--make-movie=" does not borrow the following "p" as its
    // source. Options tied to one action, such as -o and --fps, are rejected with the other action
    // or with none. Only one of --make-movie and --write-sidecars may appear on a command line.
    const std::vector<std::pair<std::vector<std::string>, std::string>> mistakes = {
        {{"--bogus-option", "--make-movie", "p"}, "unknown option '--bogus-option'"},
        {{"--help", "-x"}, "unknown option '-x'"},
        {{"--help=me"}, "unknown option '--help=me'"},
        {{"--version=2"}, "unknown option '--version=2'"},
        {{"--make-movie"}, "--make-movie needs a series record or a folder"},
        {{"--make-movie", "p", "--fps", "fast"},
         "--fps needs a whole number of frames per second from 1 to 240"},
        {{"--make-movie", "p", "--size", "1920"},
         "--size needs WIDTHxHEIGHT, such as 1920x1080, or source"},
        {{"--make-movie", "p", "-o"}, "-o needs a file name"},
        {{"--make-movie", "p", "extra"}, "unexpected argument 'extra'"},
        {{"word", "--make-movie", "p"}, "unexpected argument 'word'"},
        {{"--make-movie=", "p"}, "--make-movie needs a series record or a folder"},
        {{"-o", "--help"}, "-o is only for --make-movie"},
        {{"--deflicker", "--help=x"}, "unknown option '--help=x'"},
        {{"--write-sidecars"}, "--write-sidecars needs a series record"},
        {{"--write-sidecars", "r.csv", "--fps", "5"}, "--fps is only for --make-movie"},
        {{"--write-sidecars", "r.csv", "extra"}, "unexpected argument 'extra'"},
        {{"--write-sidecars", "r.csv", "--make-movie", "p"},
         "--make-movie and --write-sidecars go on separate command lines"},
    };
    for (const auto& [args, error] : mistakes) {
        const Command command = parse(args);
        EXPECT_EQ(command.action, CommandAction::UsageError) << testing::PrintToString(args);
        EXPECT_EQ(command.error, error) << testing::PrintToString(args);
    }
}

// Result of one run of the real binary. status keeps -1 only if run() never fills it in.
struct Ran {
    // 128 + signal follows the shell's convention, so a run ended by SIGINT (2) reads as 130.
    int status = -1; // exit status, or 128 + signal
    std::string out, err;
};

// Runs the real program without a display, as on a server.
class RealProgram : public testing::Test {
  protected:
    // Forks and runs VANTLOW_BINARY with the given words, with stdout and stderr sent to files in
    // the work directory. It blocks until the child ends, then returns its status and both
    // outputs. `meanwhile`, if given, runs in the parent while the child is still running, with
    // the child's pid and its stdout path. This lets a test watch progress and send signals.
    Ran run(const std::vector<std::string>& args,
            const std::function<void(pid_t, const std::string&)>& meanwhile = nullptr) {
        const std::string out = work.file("stdout"), err = work.file("stderr");
        const pid_t child = fork();
        if (child == 0) {
            // Clearing both variables makes the toolkit find no X11 or Wayland display, as on a
            // server. Commands that need no display must therefore still succeed.
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            // _exit rather than exit, so the forked copy of the test process runs no atexit
            // handlers or destructors. 127 marks a failure to set up or exec.
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
                _exit(127);
            // execv does not modify argv, so the const_cast only adapts to its char* signature.
            std::vector<char*> argv = {const_cast<char*>(VANTLOW_BINARY)};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(VANTLOW_BINARY, argv.data());
            _exit(127);
        }
        if (meanwhile)
            meanwhile(child, out);
        int status = 0;
        // Waits for the child whether or not `meanwhile` has already signalled it, so the status
        // and output files are complete before they are read.
        waitpid(child, &status, 0);
        Ran ran;
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ran.out = read_file(out);
        ran.err = read_file(err);
        // The output files are removed after reading, so each run starts fresh.
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return ran;
    }

    // Writes `count` JPEGs as p1001.jpg, p1002.jpg and so on into work/pictures. Each file time is
    // one second later than the one before, so name order and time order agree. Calling it twice
    // in one test writes into the same folder.
    std::string pictures(int count, int width = 160, int height = 120) {
        const std::string dir = work.file("pictures");
        std::filesystem::create_directories(dir);
        for (int frame = 1; frame <= count; ++frame) {
            const std::string path = dir + "/p" + std::to_string(1000 + frame) + ".jpg";
            write_camera_picture(path, frame, width, height);
            // 1700000000 is only a fixed base for these file times.
            set_file_time(path, 1700000000 + frame);
        }
        return dir;
    }

    // Scratch directory for each test; work.file(name) and work.path() give paths inside it.
    TempDir work;
};

// Neither option needs a display. Each help entry must begin its own line after a two-space
// indent. --write-sidecars RECORD is followed directly by a line end, where the others are
// followed by a space.
TEST_F(RealProgram, VersionAndHelpNeedNoDisplay) {
    Ran ran = run({"--version"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, std::string("vantlow ") + VANTLOW_VERSION + "\n");
    EXPECT_EQ(ran.err, "");

    ran = run({"--help"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "");
    for (const char* option :
         {"\n  --make-movie SOURCE ", "\n  -o, --output OUT.mp4 ", "\n  --fps N ",
          "\n  --size WxH|source ", "\n  --fill ", "\n  --deflicker[=N] ", "\n  --force ",
          "\n  --write-sidecars RECORD\n", "\n  --help ", "\n  --version "})
        EXPECT_NE(ran.out.find(option), std::string::npos) << option << " in\n" << ran.out;
}

TEST_F(RealProgram, AMistakeBesideAnOwnOptionGivesAShortUsageAndStatus2) {
    Ran ran = run({"--make-movie", "x", "--bogus-option"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    // rfind(prefix, 0) == 0 is a starts-with check. The error line comes first, then a usage line.
    EXPECT_EQ(ran.err.rfind("vantlow: unknown option '--bogus-option'\nUsage: vantlow ", 0), 0u)
        << ran.err;
    // At most four line ends in all, so the full help text is not printed with the usage.
    EXPECT_LE(std::count(ran.err.begin(), ran.err.end(), '\n'), 4) << "short";

    // A malformed value that parse rejects also gives status 2 from the real binary.
    EXPECT_EQ(run({"--make-movie", "x", "--fps", "ten"}).status, 2);
    ran = run({"--make-movie", "x", "--deflicker=-1"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err.rfind("vantlow: --deflicker=N needs a whole number of frames from 0 to "
                            "51\nUsage: vantlow ",
                            0),
              0u)
        << ran.err;
}

// Every bad value is a mistake on the command line: status 2, its own line first, no movie.
TEST_F(RealProgram, EveryBadValueExits2WithItsLine) {
    // These values pass parsing but fail the program's later checks, which also report status 2.
    const std::string source = pictures(2);
    const std::string fps = "--fps needs a whole number of frames per second from 1 to 240";
    // Width and height must both be even and within 16..16384. For example, 321x180 fails on the
    // odd 321, 14x1080 is below 16 on width, and 16386x16 is over the limit. The offending value
    // is echoed after "not ".
    const std::string size = "--size needs an even width and height from 16 to 16384, not ";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--fps", "0"}, fps},
        {{"--fps", "-5"}, fps},
        {{"--fps=241"}, fps},
        {{"--size", "0x0"}, size + "0x0"},
        {{"--size", "14x1080"}, size + "14x1080"},
        {{"--size=1920x15"}, size + "1920x15"},
        {{"--size", "321x180"}, size + "321x180"},
        {{"--size", "16386x16"}, size + "16386x16"},
        {{"-o", work.file("x.avi")},
         "-o needs a name ending in .mp4, .mkv or .mov, not '" + work.file("x.avi") + "'"},
        {{"--output=" + work.file("movie")},
         "--output needs a name ending in .mp4, .mkv or .mov, not '" + work.file("movie") + "'"},
        {{"--fill=yes"}, "unknown option '--fill=yes'"},
        {{"--deflicker=52"}, "--deflicker=N needs a whole number of frames from 0 to 51"},
    };
    for (const auto& [bad, line] : cases) {
        // Each case adds its bad value after a valid --make-movie with a two-picture folder, so
        // only that value can be at fault.
        std::vector<std::string> args = {"--make-movie", source};
        args.insert(args.end(), bad.begin(), bad.end());
        const Ran ran = run(args);
        EXPECT_EQ(ran.status, 2) << testing::PrintToString(bad);
        EXPECT_EQ(ran.out, "");
        // Only the first line is compared; the usage line after it is already covered above.
        EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), "vantlow: " + line);
    }
    // With no -o the movie would be named after the source folder and placed beside it:
    // work/pictures gives work/pictures.mp4. Its absence shows that no case began writing.
    EXPECT_FALSE(file_exists(work.file("pictures.mp4"))) << "no movie for a bad value";
    EXPECT_FALSE(file_exists(work.file("x.avi")));
}

// The name's extension chooses the container, in any case; the movie reads back whole.
TEST_F(RealProgram, TheNameChoosesTheContainer) {
    const std::string source = pictures(3);
    // The format strings are the container names the reader reports. MP4 and QuickTime report the
    // same one, and the upper-case .MOV still selects QuickTime.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"m.mp4", "mov,mp4,m4a,3gp,3g2,mj2"},
        {"m.mkv", "matroska,webm"},
        {"m.MOV", "mov,mp4,m4a,3gp,3g2,mj2"},
    };
    for (const auto& [name, format] : cases) {
        const std::string movie = work.file(name);
        const Ran ran =
            run({"--make-movie", source, "-o", movie, "--fps", "5", "--size", "64x36", "--fill"});
        EXPECT_EQ(ran.status, 0) << ran.err;
        const MovieOnDisk read = read_movie(movie);
        EXPECT_EQ(read.format, format) << name;
        EXPECT_EQ(read.codec, "h264") << name;
        EXPECT_EQ(read.frames.size(), 3u) << name;
        EXPECT_EQ(read.width, 64) << name;
        // The rate is stored as a fraction; 5/1 must come out as exactly 5.0.
        EXPECT_EQ(read.rateNum * 1.0 / read.rateDen, 5.0) << name;
    }
    // MP4 and QuickTime share a reader; the brand tells them apart.
    EXPECT_EQ(read_file(work.file("m.mp4")).substr(8, 4), "isom");
    EXPECT_EQ(read_file(work.file("m.MOV")).substr(8, 4), "qt  ");
}

TEST_F(RealProgram, MakesAMovieWithProgressOnOneLine) {
    // Eight 160x120 pictures scaled up to 320x180 at 5 fps, with the default output name.
    const std::string source = pictures(8);
    Ran ran = run({"--make-movie", source, "--fps", "5", "--size", "320x180"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    const std::string movie = work.file("pictures.mp4");
    // Each update goes back to the start of the line; one line end closes it.
    EXPECT_EQ(ran.out.front(), '\r') << ran.out;
    EXPECT_NE(ran.out.find("\r8 of 8 frames"), std::string::npos) << ran.out;
    // substr from the first line end takes everything after the progress. The progress must
    // therefore contain no line end, and the summary must be the only line that follows it.
    EXPECT_EQ(ran.out.substr(ran.out.find('\n')),
              "\nWrote " + movie + ": 8 frames, 320 x 180, 5 frames per second.\n");
    MovieOnDisk read = read_movie(movie);
    EXPECT_EQ(read.frames.size(), 8u);
    EXPECT_EQ(read.width, 320);
    EXPECT_EQ(read.rateNum, 5);
    EXPECT_EQ(read.rateDen, 1);
}

TEST_F(RealProgram, DeflickerEvensOutTheMovie) {
    const std::string source = work.file("lit");
    std::filesystem::create_directories(source);
    // Twenty pictures of the same scene whose brightness varies from frame to frame. The same
    // folder is rendered twice, without and with a seven-frame deflicker window.
    write_lit_series(source, 480, 270, random_flicker(20, 0.3, 5));
    const std::string plain = work.file("plain.mp4"), evened = work.file("evened.mp4");
    ASSERT_EQ(run({"--make-movie", source, "-o", plain, "--size", "320x180"}).status, 0);
    Ran ran = run({"--make-movie", source, "-o", evened, "--size", "320x180", "--deflicker=7"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    // With no --fps the default of 25 appears in the summary.
    EXPECT_NE(ran.out.find("\nWrote " + evened + ": 20 frames, 320 x 180, 25 frames per second.\n"),
              std::string::npos)
        << ran.out;
    // Deflicker has to cut the frame-to-frame variation of mean brightness to less than a third of
    // the plain movie's.
    EXPECT_LT(jitter(mean_lumas(read_movie(evened).frames)),
              jitter(mean_lumas(read_movie(plain).frames)) / 3);
}

// Without --deflicker, a movie of a series whose exposure followed the light is deflickered: the
// steps of its exposure would flicker. Any other source is left as it is, and --deflicker=N
// always wins.
TEST_F(RealProgram, DeflickerIsOnByDefaultForASeriesWhoseExposureFollowedTheLight) {
    const std::string lit = work.file("lit");
    std::filesystem::create_directories(lit);
    const std::vector<std::string> pictures =
        write_lit_series(lit, 480, 270, random_flicker(20, 0.3, 5));
    // Two records for the same pictures, one marked as having exposure that followed the light and
    // one not. Both are written into the picture folder.
    const std::string followed = write_series_record(lit, 1714561200, pictures, true);
    const std::string old = write_series_record(lit, 1714557600, pictures, false);
    ASSERT_NE(followed, "");
    ASSERT_NE(old, "");

    // These cases only parse, yet the parsed default depends on the record's contents. A followed
    // record gives 15, an explicit value always wins, and a folder, an older record or a missing
    // file gives 0. A missing record is not an error at parse time.
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"--make-movie", followed}, 15},
        {{"--make-movie", followed, "--deflicker=0"}, 0},
        {{"--deflicker=7", "--make-movie", followed}, 7},
        {{"--make-movie", old}, 0},
        {{"--make-movie", lit}, 0}, // a folder, though its newest record followed the light
        {{"--make-movie", work.file("none.csv")}, 0},
    };
    for (const auto& [args, frames] : cases) {
        const Command command = parse(args);
        ASSERT_EQ(command.action, CommandAction::MakeMovie) << testing::PrintToString(args);
        EXPECT_EQ(command.movie.deflicker, frames) << testing::PrintToString(args);
    }

    // Renders one movie at 320x180 and checks its summary line. It returns the mean brightness of
    // each decoded frame.
    auto lumas = [&](const std::string& source, const std::string& name,
                     std::vector<std::string> options) {
        const std::string movie = work.file(name);
        std::vector<std::string> args = {"--make-movie", source, "-o", movie, "--size", "320x180"};
        args.insert(args.end(), options.begin(), options.end());
        const Ran ran = run(args);
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        EXPECT_NE(
            ran.out.find("\nWrote " + movie + ": 20 frames, 320 x 180, 25 frames per second.\n"),
            std::string::npos)
            << ran.out;
        return mean_lumas(read_movie(movie).frames);
    };
    const std::vector<double> evened = lumas(followed, "followed.mp4", {});
    const std::vector<double> asked = lumas(followed, "asked.mp4", {"--deflicker=0"});
    const std::vector<double> before = lumas(old, "old.mp4", {});
    ASSERT_EQ(evened.size(), 20u);
    // Default deflicker on the followed record must beat both the same record with --deflicker=0
    // and the record that did not follow the light by a factor of three.
    EXPECT_LT(jitter(evened), jitter(asked) / 3);
    EXPECT_LT(jitter(evened), jitter(before) / 3);
}

// A finished series shot raw, its record without brightness: each raw file is measured, and
// its sidecar evens out the steps; a sidecar of another program stays as it is.
TEST_F(RealProgram, WriteSidecarsForAFinishedSeries) {
    // Thirty raw frames. The sidecar of frame index 2 is pre-written by hand, as another program's
    // would be.
    const int frames = 30, foreign = 2;
    const RawSeries series = write_raw_series(work.path(), frames, false);
    write_file(sidecar_path(series.raws[foreign]), "edited by hand\n");
    const std::string record = series_record_begin(work.path(), 1714561200);
    ASSERT_NE(record, "");
    // Rows carry frame, pass and file only, so the command has to measure brightness from each raw
    // file itself.
    for (int i = 0; i < frames; ++i) {
        SeriesRecordRow row;
        row.frame = row.pass = i + 1;
        row.file = series.raws[i];
        series_record_add(row);
    }
    series_record_end();

    Ran ran = run({"--write-sidecars", record});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // 29 is the 30 frames minus the one hand-written sidecar that was left alone.
    EXPECT_EQ(ran.out, "Wrote 29 sidecars for " + record + ".\n");
    EXPECT_EQ(ran.err, "The sidecar " + sidecar_path(series.raws[foreign]) +
                           " was not written by Vantlow and is left as it is, as is any other "
                           "such.\n");
    // The foreign sidecar keeps its exact bytes.
    EXPECT_EQ(read_file(sidecar_path(series.raws[foreign])), "edited by hand\n");
    std::vector<double> measured, corrected;
    for (const std::string& raw : series.raws) {
        // A corrected brightness is the measured one plus the exposure shift read back from the
        // frame's sidecar. A missing value becomes NAN rather than zero.
        measured.push_back(raw_brightness(raw).value_or(NAN));
        corrected.push_back(measured.back() +
                            vantlow_sidecar_exposure(sidecar_path(raw)).value_or(NAN));
    }
    // Before correction some step between neighbouring frames exceeds 0.25; after it, no step
    // exceeds 0.05.
    EXPECT_GT(largest_step(measured), 0.25);
    EXPECT_LE(largest_step(corrected), 0.05);

    // Both a file that is not a record and a missing record give status 2 here. A missing
    // --make-movie source gives status 1 below.
    for (const auto& [bad, line] : std::vector<std::pair<std::string, std::string>>{
             {series.raws[0], series.raws[0] + " is not a Vantlow series record."},
             {work.file("none.csv"),
              "Cannot read " + work.file("none.csv") + ": No such file or directory."}}) {
        ran = run({"--write-sidecars", bad});
        EXPECT_EQ(ran.status, 2) << bad;
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, "vantlow: " + line + "\n");
    }
}

// Status 1 marks a failure while running, as opposed to status 2 for a mistake on the command
// line.
TEST_F(RealProgram, FailuresSayWhatWentWrongWithStatus1) {
    Ran ran = run({"--make-movie", work.file("nowhere")});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err,
              "vantlow: Cannot read " + work.file("nowhere") + ": No such file or directory.\n");

    const std::string source = pictures(2);
    write_file(work.file("taken.mp4"), "keep");
    // An existing output is never overwritten without --force. The "keep" contents are checked
    // afterwards to prove it.
    ran = run({"--make-movie", source, "-o", work.file("taken.mp4")});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "vantlow: " + work.file("taken.mp4") +
                           " already exists and was not replaced. Use --force to replace it.\n");
    EXPECT_EQ(read_file(work.file("taken.mp4")), "keep");

    // With --force the same name is replaced by a real two-frame movie.
    ran = run({"--make-movie", source, "-o", work.file("taken.mp4"), "--force"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(read_movie(work.file("taken.mp4")).frames.size(), 2u);
}

TEST_F(RealProgram, PicturesLeftOutAreNamedOnStandardError) {
    const std::string source = pictures(4);
    write_file(source + "/notes.txt", "not a picture");
    // The first picture keeps its data but its header claims 30000 x 20000, which is 600
    // megapixels, over the 250-megapixel limit.
    write_file(source + "/p1001.jpg",
               with_claimed_size(read_file(source + "/p1001.jpg"), 30000, 20000));
    truncate_file(source + "/p1002.jpg", 0.4);
    Ran ran = run({"--make-movie", source, "--size", "source"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // Each kind of rejected file gets its own line, in this order: damaged, oversized, then not a
    // JPEG. The run still succeeds with the two good pictures.
    EXPECT_EQ(ran.err, "vantlow: Left out 1 damaged or truncated picture: " + source +
                           "/p1002.jpg.\nvantlow: Left out 1 picture whose header claims more "
                           "than 250 megapixels: " +
                           source +
                           "/p1001.jpg.\nvantlow: Left out 1 file that is not a JPEG "
                           "picture: " +
                           source + "/notes.txt.\n");
    // --size source keeps the pictures' own 160 x 120.
    EXPECT_NE(ran.out.find(": 2 frames, 160 x 120,"), std::string::npos) << ran.out;
}

TEST_F(RealProgram, AnInterruptStopsTheRunAndRemovesThePartialMovie) {
    // Two hundred 320x240 pictures at the default settings, so the run is still going when the
    // signal arrives.
    const std::string source = pictures(200, 320, 240);
    const std::string movie = work.file("interrupted.mp4");
    // The watcher polls stdout every 10 ms for up to 3000 tries, about 30 seconds. It waits for ",
    // about" to appear in the progress, then sends SIGINT even if that text never showed.
    Ran ran = run({"--make-movie", source, "-o", movie}, [](pid_t child, const std::string& out) {
        // Once the first frame is done, as a person pressing Ctrl+C would.
        for (int i = 0; i < 3000 && read_file(out).find(", about") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(child, SIGINT);
    });
    // 130 is 128 + SIGINT, whether the program exits with it or is ended by the signal.
    EXPECT_EQ(ran.status, 130) << ran.out << ran.err;
    EXPECT_EQ(ran.err, "vantlow: Cancelled; the partial movie was removed.\n");
    EXPECT_FALSE(file_exists(movie));
    // No file with ".interrupted" in its name may remain anywhere in the work directory.
    for (const auto& entry : std::filesystem::directory_iterator(work.path()))
        EXPECT_EQ(entry.path().filename().string().find(".interrupted"), std::string::npos)
            << entry.path();
}

} // namespace
