// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/options_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads what `fd` holds, one byte beyond the limit at most, so that a larger file shows.
bool read_bounded(int fd, std::string& text) {
    // Asks for one byte past the limit: a 64 KiB file ends with got at the limit and passes, while
    // a larger one stops at limit + 1 so the caller's size test catches it without reading the
    // rest.
    text.resize(optionsFileLimit + 1);
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, &text[got], text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A read of zero is the end of the file, even if the buffer is not full.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return true;
}

// Reads errno when it is called, so it must come straight after the call that failed.
std::string reason(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

// Loops because write may take fewer bytes than asked; an interrupted write is retried.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `text` to a new file named after `target` and renames it over `target`; the new file
// keeps the old one's permissions.
bool write_and_rename(const std::string& target, const std::string& text, std::string& failure) {
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    // The pid in the name keeps two processes from writing the same temporary file, and O_EXCL
    // makes the open fail rather than reuse one.
    const std::string temporary = target + ".new-" + std::to_string(::getpid());
    ::unlink(temporary.c_str()); // left by a run that ended while writing
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        failure = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    // fsync comes before the rename so that the new text is on disk before it replaces the old.
    // Without an old file the mode stays 0666 less the umask.
    bool written = write_all(fd, text) && ::fsync(fd) == 0 &&
                   (!existed || ::fchmod(fd, old.st_mode & 07777) == 0);
    // The file is closed even after a failed write, and a failing close also fails the whole
    // write.
    written = ::close(fd) == 0 && written;
    written = written && ::rename(temporary.c_str(), target.c_str()) == 0;
    // The target is untouched on any failure and only the temporary file is removed. The message
    // shows errno from the last call that failed.
    if (!written) {
        failure = "cannot write " + target + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
    }
    return written;
}

} // namespace

OptionsFileText read_options_file(const std::string& path) {
    OptionsFileText file;
    struct stat link {};
    // lstat looks at the link itself, so a link to nothing gets past here and then fails to open
    // with ENOENT.
    if (::lstat(path.c_str(), &link) != 0) {
        file.missing = errno == ENOENT || errno == ENOTDIR;
        if (!file.missing)
            file.problem = reason("cannot be read");
        return file;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.problem = errno == ENOENT ? "a link to nothing" : reason("cannot be opened");
        return file;
    }
    struct stat opened {};
    // The type is checked on the opened descriptor, so it is the type of what was actually read,
    // not of whatever the path names later.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        file.problem = "not a plain file";
    else if (!read_bounded(fd, file.text))
        file.problem = reason("cannot be read");
    else if (file.text.size() > optionsFileLimit)
        file.problem = "larger than 64 KiB";
    ::close(fd);
    // With any problem the text is dropped, so a caller never gets part of a file.
    if (!file.problem.empty())
        file.text.clear();
    return file;
}

bool replace_options_file(const std::string& path, const std::string& text, std::string& failure) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target = path;
    struct stat link {};
    // Only a link is resolved. canonical fails when the link points to nothing, and that ends the
    // write below.
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        target = fs::canonical(target, error);
    if (error) {
        failure = "cannot follow the link " + path + ": " + error.message();
        return false;
    }
    fs::create_directories(target.parent_path(), error);
    if (error) {
        failure = "cannot make the folder of " + target.string() + ": " + error.message();
        return false;
    }
    return write_and_rename(target.string(), text, failure);
}
