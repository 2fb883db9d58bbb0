// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "movie/movie_encoder.h"
#include "vantlow_version.h"

#include <cstring>
#include <iostream>
#include <set>

namespace {

// Printed on standard error after a usage error's message.
const char shortUsage[] =
    "Usage: vantlow [--make-movie SOURCE [-o OUT.mp4|.mkv|.mov] [--fps N] [--size WxH|source]\n"
    "                [--fill] [--deflicker[=N]] [--force] | --write-sidecars RECORD]\n"
    "Try 'vantlow --help' for more.\n";

// Printed whole on standard output for --help.
const char helpText[] =
    "Usage: vantlow [GTK options]\n"
    "       vantlow --make-movie SOURCE [-o OUT.mp4|.mkv|.mov] [--fps N] [--size WxH|source]\n"
    "                            [--fill] [--deflicker[=N]] [--force]\n"
    "       vantlow --write-sidecars RECORD\n"
    "Without --make-movie, --write-sidecars, --help or --version, Vantlow opens its window and\n"
    "ignores other arguments; --make-movie and --write-sidecars need no display.\n"
    "\n"
    "  --make-movie SOURCE    make an H.264 movie of a series record (.csv) or a folder of JPEGs\n"
    "  -o, --output OUT.mp4   the movie file: MP4 (.mp4), Matroska (.mkv) or QuickTime (.mov),\n"
    "                         as its name ends (default: an MP4 beside SOURCE, a name not yet\n"
    "                         taken)\n"
    "  --fps N                frames per second, 1 to 240 (default 25)\n"
    "  --size WxH|source      1920x1080 (default), 3840x2160, any even size from 16x16 to\n"
    "                         16384x16384, or source: the pictures' own size\n"
    "  --fill                 fill the frame by cropping the pictures' centre (default: fit\n"
    "                         them whole, with black bars)\n"
    "  --deflicker[=N]        even out the brightness from frame to frame over a centred\n"
    "                         window of N frames (default 15, at most 51); slow changes of\n"
    "                         light stay. --deflicker=0 leaves it as it is (the default);\n"
    "                         on by default for a series record whose exposure followed the light\n"
    "  --force                replace OUT.mp4 if it exists\n"
    "  --write-sidecars RECORD\n"
    "                         beside each raw file of a finished series, write an XMP sidecar\n"
    "                         whose exposure correction evens out its brightness\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n";

// GTK's and GDK's own options, which reach the toolkit unchanged.
const std::set<std::string> toolkitOptionsWithValue = {
    "--display",   "--screen",       "--name",      "--class",       "--gtk-module",
    "--gtk-debug", "--gtk-no-debug", "--gdk-debug", "--gdk-no-debug"};
// Toolkit switches that take no value; written with "=" they are not recognised and end as an
// unknown option.
const std::set<std::string> toolkitSwitches = {"--sync", "--g-fatal-warnings"};

// Accepts 1 to 6 decimal digits only, so stoi cannot throw or overflow: the largest is 999999.
// Signs, spaces and an empty text are refused.
bool parse_count(const std::string& text, int* count) {
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *count = std::stoi(text);
    return true;
}

// "source" gives 0 by 0. Otherwise the text is split at the first 'x': "1920x1080" gives 1920 and
// 1080, while "1920x" or "1920" fails because the height text is empty, and "1920x10x80" fails on
// its non-digit height.
bool parse_size(const std::string& text, int* width, int* height) {
    if (text == "source") {
        *width = *height = 0;
        return true;
    }
    const std::size_t x = text.find('x');
    const std::string w = text.substr(0, x), h = x == std::string::npos ? "" : text.substr(x + 1);
    return x != std::string::npos && parse_count(w, width) && parse_count(h, height);
}

// For example, 1921 fails on parity even though it is in range.
bool movie_side(int side) {
    return side >= minMovieSide && side <= maxMovieSide && side % 2 == 0;
}

// Whether one of the program's own options is given, which makes the whole line count. Words
// after "--" are not options.
bool own_option_given(int argc, char** argv) {
    // The name is cut at '=', so "--make-movie=a.csv" is found as well as the spaced form.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string arg = argv[i];
        const std::string name = arg.substr(0, arg.find('='));
        if (name == "--help" || name == "--version" || name == "--make-movie" ||
            name == "--write-sidecars")
            return true;
    }
    return false;
}

// One argument: a long option's value may be joined by "=".
struct Word {
    // raw keeps the argument as typed, for messages and plain words; name loses any "=value".
    std::string raw, name, value;
    bool joined = false;
};

// The arguments, taken one by one.
class Words {
  public:
    Words(int argc, char** argv) : argc_(argc), argv_(argv) {}
    bool more() const { return next_ < argc_; }
    Word take() {
        Word word;
        word.raw = word.name = argv_[next_++];
        const std::size_t equals = word.name.find('=');
        // Only long options split at '='. "-o=x" stays whole as its name, so it matches nothing
        // and becomes an unknown option.
        word.joined = word.name.compare(0, 2, "--") == 0 && equals != std::string::npos;
        if (word.joined) {
            word.value = word.name.substr(equals + 1);
            word.name.erase(equals);
        }
        return word;
    }
    // The option's value: joined by "=" or the next argument. False when there is none.
    bool value(const Word& option, std::string* out) {
        if (option.joined)
            *out = option.value;
        else if (next_ < argc_)
            *out = argv_[next_++];
        else
            return false;
        return true;
    }
    // Used after "--": every later argument is ignored.
    void skip_rest() { next_ = argc_; }

  private:
    int argc_;
    char** argv_;
    // Starts at 1 to pass over argv[0], the program's name.
    int next_ = 1;
};

// What the arguments said, as they are read.
struct Reading {
    Command command;
    bool help = false, version = false, movie = false, sidecars = false, deflickerChosen = false;
    std::string movieOnly;    // the first movie option seen
    std::string word;         // the first plain word, which only the window may have
    std::string error;        // the first mistake
    std::string outputOption; // as the movie's name was given: -o or --output
};

// Returns an empty text when the size is good. Width and height are written even when the size is
// refused.
std::string size_error(const std::string& text, MovieRequest& movie) {
    if (!parse_size(text, &movie.width, &movie.height))
        return "--size needs WIDTHxHEIGHT, such as 1920x1080, or source";
    // "source" skips the range check, since its 0 by 0 means the pictures' own size.
    if (text != "source" && !(movie_side(movie.width) && movie_side(movie.height)))
        return "--size needs an even width and height from " + std::to_string(minMovieSide) +
               " to " + std::to_string(maxMovieSide) + ", not " + text;
    return std::string();
}

std::string fps_error(const std::string& text, int* fps) {
    // Short-circuit order: *fps is compared only after parse_count has written it. "--fps 0"
    // parses but fails the lower bound.
    if (!parse_count(text, fps) || *fps < 1 || *fps > maxMovieFps)
        return "--fps needs a whole number of frames per second from 1 to " +
               std::to_string(maxMovieFps);
    return std::string();
}

std::string deflicker_error(const Word& option, Reading& r) {
    // The value only ever joined: a plain word after it is no number of frames.
    r.command.movie.deflicker = defaultDeflickerFrames;
    r.deflickerChosen = true;
    // "--deflicker=0" is accepted and turns deflicker off. A value above maxDeflickerFrames, or a
    // non-number, leaves r.error set, which ends the reading.
    if (option.joined && (!parse_count(option.value, &r.command.movie.deflicker) ||
                          r.command.movie.deflicker > maxDeflickerFrames))
        return "--deflicker=N needs a whole number of frames from 0 to " +
               std::to_string(maxDeflickerFrames);
    return std::string();
}

// An option that only --make-movie takes; false when the word is none. A mistake goes into
// r.error.
bool read_movie_option(const Word& option, Words& words, Reading& r) {
    MovieRequest& movie = r.command.movie;
    std::string text; // stays empty when the value is missing
    if (option.name == "-o" || option.name == "--output") {
        // A missing or empty name is an error, but outputOption is still recorded.
        if (!words.value(option, &movie.output) || movie.output.empty())
            r.error = option.name + " needs a file name";
        r.outputOption = option.name;
    } else if (option.name == "--fps") {
        // A missing value leaves text empty, which fps_error refuses with its own message.
        words.value(option, &text);
        r.error = fps_error(text, &movie.fps);
    } else if (option.name == "--size") {
        words.value(option, &text);
        r.error = size_error(text, movie);
    } else if (option.name == "--deflicker") {
        r.error = deflicker_error(option, r);
    } else if (option.name == "--force" && !option.joined) {
        movie.replace = true;
    } else if (option.name == "--fill" && !option.joined) {
        movie.fill = true;
    } else {
        return false;
    }
    // Only the first movie option is kept, to be named in the error when --make-movie is absent.
    if (r.movieOnly.empty())
        r.movieOnly = option.name;
    return true;
}

// GTK's and GDK's own options, with their values; false when the word is none.
bool skip_toolkit_option(const Word& option, Words& words) {
    // A joined value is already part of the word. Otherwise the next argument is consumed as the
    // value, if there is one.
    if (toolkitOptionsWithValue.count(option.name)) {
        std::string ignored;
        if (!option.joined)
            words.value(option, &ignored);
        return true;
    }
    return toolkitSwitches.count(option.name) && !option.joined;
}

// One argument of any kind; false at the first mistake, which r.error holds.
bool read_word(Words& words, Reading& r) {
    const Word option = words.take();
    // After "--", only the next argument is looked at, as a plain word. For example, "--make-movie
    // a.csv -- b" later fails with "unexpected argument 'b'".
    if (option.raw == "--") {
        if (words.more() && r.word.empty())
            r.word = words.take().raw;
        words.skip_rest();
    } else if (option.name == "--help" && !option.joined) {
        r.help = true;
    } else if (option.name == "--version" && !option.joined) {
        r.version = true;
    } else if (option.name == "--make-movie") {
        // r.movie is set even when the source is missing, but the error stops the reading first.
        if (!words.value(option, &r.command.movie.source) || r.command.movie.source.empty())
            r.error = "--make-movie needs a series record or a folder";
        r.movie = true;
    } else if (option.name == "--write-sidecars") {
        if (!words.value(option, &r.command.sidecarsRecord) || r.command.sidecarsRecord.empty())
            r.error = "--write-sidecars needs a series record";
        r.sidecars = true;
    } else if (!read_movie_option(option, words, r) && !skip_toolkit_option(option, words)) {
        // A lone "-" is a plain word, not an option.
        if (option.raw.size() > 1 && option.raw[0] == '-')
            r.error = "unknown option '" + option.raw + "'";
        else if (r.word.empty())
            r.word = option.raw;
    }
    return r.error.empty();
}

Command usage_error(const std::string& error) {
    Command command;
    command.action = CommandAction::UsageError;
    command.error = error;
    return command;
}

} // namespace

Command parse_command_line(int argc, char** argv) {
    // Anything else is the toolkit's or ignored, so the window starts whatever a launcher or a
    // person passes.
    if (!own_option_given(argc, argv))
        return Command();
    Reading r;
    Words words(argc, argv);
    // Reading stops at the first mistake, so the message names the earliest bad argument.
    while (words.more())
        if (!read_word(words, r))
            return usage_error(r.error);
    Command& command = r.command;
    // The order of these cases sets precedence. --help wins over --version and over every check
    // below, but not over a mistake found while reading: "--make-movie a.csv --fill --help" prints
    // help.
    if (r.help)
        command.action = CommandAction::Help;
    else if (r.version)
        command.action = CommandAction::Version;
    else if (r.movie && r.sidecars)
        return usage_error("--make-movie and --write-sidecars go on separate command lines");
    else if ((r.movie || r.sidecars) && !r.word.empty())
        return usage_error("unexpected argument '" + r.word + "'");
    else if (r.movie && !command.movie.output.empty() && !movie_container(command.movie.output))
        return usage_error(r.outputOption + " needs a name ending in .mp4, .mkv or .mov, not '" +
                           command.movie.output + "'");
    else if (r.movie)
        command.action = CommandAction::MakeMovie;
    else if (r.sidecars && r.movieOnly.empty())
        command.action = CommandAction::WriteSidecars;
    else if (!r.movieOnly.empty())
        return usage_error(r.movieOnly + " is only for --make-movie");
    // Only when --deflicker was absent, so an explicit "--deflicker=0" stays 0. Done last, so a
    // source's default is looked up only for a movie that will be made.
    if (command.action == CommandAction::MakeMovie && !r.deflickerChosen)
        command.movie.deflicker = default_deflicker(command.movie.source);
    return command;
}

// OpenWindow does nothing here and returns 0.
int run_command(const Command& command) {
    switch (command.action) {
    case CommandAction::Help:
        std::cout << helpText << std::flush;
        return 0;
    case CommandAction::Version:
        std::cout << "vantlow " << VANTLOW_VERSION << std::endl;
        return 0;
    case CommandAction::UsageError:
        // Exit status 2, with the short usage after the message.
        std::cerr << "vantlow: " << command.error << "\n" << shortUsage << std::flush;
        return 2;
    case CommandAction::MakeMovie:
        return run_movie_command(command.movie);
    case CommandAction::WriteSidecars:
        return run_sidecars_command(command.sidecarsRecord);
    case CommandAction::OpenWindow:
        break;
    }
    return 0;
}
