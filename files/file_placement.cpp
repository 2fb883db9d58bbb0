// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_placement.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

int create_partial_file(const std::string& dir, const std::string& name, std::string* path) {
    // The counter is atomic, so threads creating files at the same time draw different numbers.
    // Together with the process id, this keeps names distinct across processes, and O_EXCL refuses
    // any name that already exists.
    static std::atomic<unsigned> counter{0};
    *path =
        dir + "/." + name + ".part-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    // For dir "/pics", name "a.jpg", pid 1234 and counter 1, the path is
    // "/pics/.a.jpg.part-1234-1", the shape writer_of parses back.
    return open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        // Interrupted writes are retried. A zero return for a nonzero size counts as failure, so
        // the loop cannot spin forever.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

int move_without_replacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only EINVAL and ENOSYS lead to the link fallback. Every other error, EEXIST included, is
    // returned as it is.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // Filesystems without no-replace renames still refuse to link over an existing name.
    if (link(from.c_str(), to.c_str()) != 0)
        return errno;
    // Once the file is reachable under `to`, the move counts as done even if removing the old name
    // fails.
    unlink(from.c_str());
    return 0;
}

namespace {

// The process that wrote a partial file, or 0 when the name is not one.
pid_t writer_of(const std::string& name) {
    const std::size_t part = name.rfind(".part-");
    if (name.empty() || name[0] != '.' || part == std::string::npos)
        return 0;
    unsigned long pid = 0, n = 0;
    char end = 0;
    // The trailing %c makes any character after the second number a third conversion. So
    // ".a.jpg.part-1234-1" yields 2, while ".a.jpg.part-1234-1x" yields 3 and is not a partial
    // file.
    if (std::sscanf(name.c_str() + part, ".part-%lu-%lu%c", &pid, &n, &end) != 2)
        return 0;
    return static_cast<pid_t>(pid);
}

} // namespace

int remove_orphan_partial_files(const std::string& dir) {
    std::error_code error;
    int removed = 0;
    // With the error_code overload, a folder that cannot be opened just gives an empty loop and a
    // return of 0.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const pid_t writer = writer_of(entry.path().filename().string());
        // Signal 0 only probes whether the process exists. Only ESRCH proves it is gone; EPERM
        // means it lives under another user, and its file is kept. This process's own files are
        // skipped, as they may still be being written.
        if (writer <= 0 || writer == getpid() || kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        // The error_code overload turns a failed removal into a skipped count rather than an
        // exception.
        if (std::filesystem::remove(entry.path(), error))
            ++removed;
    }
    return removed;
}
