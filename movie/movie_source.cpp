// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/movie_source.h"

#include "jpeg/jpeg_decoder.h"
#include "jpeg/raw_decoder.h"
#include "movie/exif_facts.h"
#include "movie/raw_facts.h"
#include "record/series_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

enum class Verdict { Picture, NotPicture, Damaged, Oversized };

// One file as its header describes it.
struct Examined {
    Verdict verdict = Verdict::Picture;
    MoviePicture picture; // the path, whatever the verdict
    // Empty when the header gives no capture time; the folder order then falls back to fileTime.
    std::optional<double> captured;
    double fileTime = 0;
    std::string name;
};

// Modification time in seconds, with the nanoseconds as a fraction, so that files written within
// one second still sort apart.
double file_time(const struct stat& info) {
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
}

// A raw file whose facts cannot be read counts as damaged, never as not a picture.
Verdict examine_raw(Examined& file) {
    RawFacts facts;
    if (!read_raw_facts(file.picture.path, &facts))
        return Verdict::Damaged;
    file.picture.width = facts.width;
    file.picture.height = facts.height;
    file.picture.raw = true;
    file.captured = facts.captured;
    return Verdict::Picture;
}

Verdict examine_jpeg(Examined& file) {
    JpegHeader header;
    // Unsupported JPEGs are graded damaged along with failed ones, so they are reported with the
    // damaged pictures rather than among the non-pictures.
    switch (read_jpeg_header(file.picture.path, header)) {
    case JpegDecodeResult::NotJpeg:
        return Verdict::NotPicture;
    case JpegDecodeResult::Unsupported:
    case JpegDecodeResult::Failed:
        return Verdict::Damaged;
    case JpegDecodeResult::Decoded:
        break;
    }
    const ExifFacts facts = read_exif_facts(header.exif);
    file.picture.width = header.width;
    file.picture.height = header.height;
    file.picture.orientation = facts.orientation;
    file.captured = facts.captured;
    return Verdict::Picture;
}

Examined examine(const std::string& path, const struct stat& info) {
    Examined file;
    file.picture.path = path;
    file.fileTime = file_time(info);
    file.name = fs::path(path).filename().string();
    file.verdict = is_raw_file(path) ? examine_raw(file) : examine_jpeg(file);
    // Multiplied in 64 bits, so that a large claimed width times height cannot wrap around below
    // the limit.
    if (file.verdict == Verdict::Picture &&
        std::uint64_t(file.picture.width) * file.picture.height > maxPicturePixels)
        file.verdict = Verdict::Oversized;
    return file;
}

// The files of one capture.
struct Capture {
    std::vector<Examined> files;
};

// Captures in the order their first file came, found by their key.
class Captures {
  public:
    void add(const std::string& key, Examined file) {
        // emplace leaves an existing key untouched, so placed.second is true only for a new key,
        // whose capture is appended at the index just stored.
        const auto placed = index_.emplace(key, captures_.size());
        if (placed.second)
            captures_.emplace_back();
        captures_[placed.first->second].files.push_back(std::move(file));
    }
    std::vector<Capture>& all() { return captures_; }

  private:
    std::vector<Capture> captures_;
    std::unordered_map<std::string, std::size_t> index_;
};

// The capture's picture, JPEG first, the rest of its pictures standing in; null when it has
// none, its files then named where they belong.
const Examined* choose(Capture& capture, MovieSource& source) {
    std::vector<Examined>& files = capture.files;
    // Rank 0 for a JPEG picture, 1 for a raw picture, 2 for a damaged or oversized file;
    // stable_sort keeps the arrival order within a rank.
    auto rank = [](const Examined& file) {
        return file.verdict != Verdict::Picture ? 2 : file.picture.raw ? 1 : 0;
    };
    std::stable_sort(files.begin(), files.end(),
                     [&](const Examined& a, const Examined& b) { return rank(a) < rank(b); });
    // After sorting, a front that is not a picture means that none of the files is; each is then
    // reported, oversized ones as oversized and the rest as damaged.
    if (files.empty() || files.front().verdict != Verdict::Picture) {
        for (const Examined& file : files)
            (file.verdict == Verdict::Oversized ? source.oversized : source.damaged)
                .push_back(file.picture.path);
        return nullptr;
    }
    for (std::size_t i = 1; i < files.size() && files[i].verdict == Verdict::Picture; ++i)
        files.front().picture.standIns.push_back(files[i].picture);
    return &files.front();
}

std::string name_stem(const std::string& name) {
    return fs::path(name).stem().string();
}

void gather_folder(const std::string& folder, MovieSource& source) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        source.error = "Cannot read the folder " + folder + ": " + error.message() + ".";
        return;
    }
    Captures captures;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        // Hidden files include pictures and movies still being written.
        if (name.empty() || name[0] == '.' || is_series_record_name(name))
            continue;
        struct stat info;
        // stat follows links, so a link to a regular file is taken; anything that cannot be
        // statted or is not regular is passed over without a report.
        if (stat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        Examined file = examine(entry.path().string(), info);
        if (file.verdict == Verdict::NotPicture)
            source.notPictures.push_back(file.picture.path);
        else
            captures.add(name_stem(name), std::move(file));
    }
    // Pointers into captures, which stays alive until the pictures are copied out below.
    std::vector<const Examined*> found;
    for (Capture& capture : captures.all())
        if (const Examined* chosen = choose(capture, source))
            found.push_back(chosen);
    // Capture time, or file time when there is none, then file time, then name: two pictures
    // captured at 10.0 with file times 12 and 11 go in the order 11, 12.
    auto order = [](const Examined* file) {
        return std::make_tuple(file->captured.value_or(file->fileTime), file->fileTime,
                               std::cref(file->name));
    };
    std::sort(found.begin(), found.end(),
              [&](const Examined* a, const Examined* b) { return order(a) < order(b); });
    for (const Examined* file : found)
        source.pictures.push_back(file->picture);
    // The report lists are sorted by path, since directory iteration follows no set order.
    std::sort(source.notPictures.begin(), source.notPictures.end());
    std::sort(source.damaged.begin(), source.damaged.end());
    std::sort(source.oversized.begin(), source.oversized.end());
}

void gather_record(const std::string& path, MovieSource& source) {
    SeriesRecord record = read_series_record(path);
    if (!record.error.empty()) {
        source.error = record.error;
        return;
    }
    source.unreadableRows = record.unreadableRows;
    const fs::path folder = fs::path(path).parent_path();
    Captures captures;
    for (const SeriesRecordRow& row : record.rows) {
        // Only rows recorded as written that name a file count.
        if (row.outcome != SeriesOutcome::Written || row.file.empty())
            continue;
        const fs::path file =
            fs::path(row.file).is_absolute() ? fs::path(row.file) : folder / row.file;
        struct stat info;
        // Unlike in a folder, a file named in the record that is gone or not regular is reported
        // as missing.
        if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            source.missing.push_back(file.string());
            continue;
        }
        Examined examined = examine(file.string(), info);
        if (examined.verdict == Verdict::NotPicture)
            source.notPictures.push_back(examined.picture.path);
        else
            captures.add(std::to_string(row.frame), std::move(examined));
    }
    // No sort: the pictures keep the order of each frame number's first row.
    for (Capture& capture : captures.all())
        if (const Examined* chosen = choose(capture, source))
            source.pictures.push_back(chosen->picture);
}

} // namespace

MovieSource gather_pictures(const std::string& source) {
    MovieSource result;
    struct stat info;
    // Anything that exists and is not a folder is read as a series record.
    if (stat(source.c_str(), &info) != 0)
        result.error = "Cannot read " + source + ": " + std::strerror(errno) + ".";
    else if (S_ISDIR(info.st_mode))
        gather_folder(source, result);
    else
        gather_record(source, result);
    return result;
}
