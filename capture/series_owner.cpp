// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/series_owner.h"

#include "capture/gui_bridge.h"
#include "capture/run_state.h"
#include "capture/series_clock.h"
#include "capture/series_journal.h"
#include "capture/series_schedule.h"

#include <mutex>

// These three are read without the owner's lock elsewhere; stop_series resets all three while
// holding it.
std::atomic<bool> captureRunning{false};
std::atomic<bool> captureBusy{false};
std::atomic<std::int32_t> frameCount{0};

namespace {

using Wall = std::chrono::system_clock;

// One process-wide state behind one mutex. `journalled` says whether this process holds the
// journal of the current series.
struct Owner {
    std::mutex mutex;
    SeriesState state;
    bool journalled = false; // the newest series keeps a journal
};

// A function-local static is built on first use, and C++ makes that initialisation thread-safe, so
// any thread may reach it first.
Owner& owner() {
    static Owner series;
    return series;
}

// When the series begins and when it ends by the clock, worked out as Start is pressed.
void work_out_times(SeriesState& state, Wall::time_point now) {
    const SeriesOptions& options = state.options;
    const std::optional<Location> where = options.location();
    const NextTime start = next_series_time(options.startAt, where, now);
    // The end is worked out from the start's time, so an EndAt is the next one after the series
    // begins, not after now.
    const NextTime end = next_series_time(options.endAt, where, start.time);
    // The first problem found wins: the end is checked only when the start has none. On any
    // problem neither time is set, and the message says why it cannot be armed.
    state.timesProblem = series_time_problem(options.startAt, start);
    if (state.timesProblem.empty())
        state.timesProblem = series_time_problem(options.endAt, end);
    if (!state.timesProblem.empty())
        return;
    // A start of kind Now leaves startAt unset, so the series begins at once.
    if (options.startAt.kind != SeriesTime::Kind::Now)
        state.startAt = start.time;
    if (end.outcome == NextTime::Outcome::At)
        state.endAt = end.time;
}

unsigned take_over(SeriesState state) {
    // hold_series_journal runs before the lock is taken, and only when resume is not No, because
    // && short-circuits.
    const bool journalled = state.options.resume != Resume::No && hold_series_journal();
    std::lock_guard<std::mutex> lock(owner().mutex);
    // Numbers rise from the previous series' number, so a worker of an older series finds
    // series_is_newest false and change_series refusing it. The replaced state, its notices
    // included, is dropped.
    state.number = owner().state.number + 1;
    owner().state = std::move(state);
    owner().journalled = journalled;
    return owner().state.number;
}

// Called with the lock held: the series has ended, and no process is to take it up again.
void close_journal() {
    // The journal is closed only by the process that holds it; `journalled` is cleared either way,
    // so a second call does nothing.
    if (owner().journalled)
        close_series_journal();
    owner().journalled = false;
}

} // namespace

unsigned begin_series(const SeriesSettings& settings) {
    SeriesState state;
    state.phase = SeriesPhase::Starting;
    state.fields = read_series_fields(settings.interval, settings.runtime, settings.maxFrames);
    state.directory = std::string(settings.directory.fn_str());
    state.options = settings.options;
    work_out_times(state, series_clock().wall_now());
    return take_over(std::move(state));
}

unsigned resume_series(SeriesState state) {
    state.phase = SeriesPhase::Starting;
    // take_over still gives it the next number; the times already in the journalled state are
    // kept, not worked out again.
    state.resumed = true;
    return take_over(std::move(state));
}

void stop_series() {
    {
        std::lock_guard<std::mutex> lock(owner().mutex);
        // Setting `stopped` makes under_way false at once, even in phase Starting, before the
        // worker has seen the series.
        owner().state.stopped = true;
        close_journal();
        captureRunning = false;
        captureBusy = false;
        frameCount = 0;
    }
    // Called after the lock is released, so the woken threads can take it.
    gui_bridge().wake_pauses();
}

void end_series(unsigned number) {
    // Only the newest series is marked Ended; an older number changes nothing and leaves the
    // journal open.
    change_series(number, [](SeriesState& state) {
        state.phase = SeriesPhase::Ended;
        close_journal();
    });
}

void journal_series() {
    // One writer at a time, each with the newest state.
    static std::mutex writing;
    // The `writing` lock lets one writer save at a time, each saving the state it copied after
    // taking that lock. The owner lock is held only while copying, so the file work does not block
    // other callers.
    std::lock_guard<std::mutex> one(writing);
    SeriesJournal journal;
    {
        std::lock_guard<std::mutex> lock(owner().mutex);
        if (!owner().journalled || !owner().state.under_way() || !captureRunning)
            return;
        journal.state = owner().state;
        journal.frames = frameCount;
    }
    save_series_journal(journal);
    // The camera thread writes too: a series that ended meanwhile leaves no journal behind.
    std::lock_guard<std::mutex> lock(owner().mutex);
    // If the series ended or was replaced while the file was written, the journal just saved is
    // closed again.
    if (!owner().journalled || owner().state.number != journal.state.number)
        close_series_journal();
}

SeriesState series_state() {
    std::lock_guard<std::mutex> lock(owner().mutex);
    return owner().state;
}

bool series_is_newest(unsigned number) {
    std::lock_guard<std::mutex> lock(owner().mutex);
    return owner().state.number == number;
}

bool change_series(unsigned number, const std::function<void(SeriesState&)>& change) {
    std::lock_guard<std::mutex> lock(owner().mutex);
    if (owner().state.number != number)
        return false;
    change(owner().state);
    return true;
}

int series_pass() {
    std::lock_guard<std::mutex> lock(owner().mutex);
    // Gives 0 once the capture has stopped, even though `pass` keeps its last value.
    return captureRunning ? owner().state.pass : 0;
}

bool series_under_way() {
    std::lock_guard<std::mutex> lock(owner().mutex);
    return owner().state.under_way();
}

void add_series_notice(NoticeKind kind, const std::string& text) {
    constexpr std::size_t kept = 50;
    // The time is read before the lock is taken. Erasing the front keeps the 50 newest: the 51st
    // push drops the oldest.
    SeriesNotice notice{series_clock().wall_now(), kind, text};
    std::lock_guard<std::mutex> lock(owner().mutex);
    std::vector<SeriesNotice>& notices = owner().state.notices;
    notices.push_back(std::move(notice));
    if (notices.size() > kept)
        notices.erase(notices.begin());
}

void keep_card_mark(const CapturedPicture& mark) {
    {
        std::lock_guard<std::mutex> lock(owner().mutex);
        owner().state.cardMark = mark;
    }
    // Runs after the block ends because journal_series takes the owner lock itself.
    journal_series();
}

std::optional<long> series_reconnect_minutes() {
    std::lock_guard<std::mutex> lock(owner().mutex);
    const SeriesOptions& options = owner().state.options;
    // Set only while a capture runs and the options say Reconnect; otherwise it is unset.
    if (!captureRunning || options.onCameraLost != CameraLost::Reconnect)
        return std::nullopt;
    return options.reconnectMinutes;
}

void note_camera_loss(const std::optional<CameraLoss>& loss) {
    std::lock_guard<std::mutex> lock(owner().mutex);
    owner().state.pendingLoss = loss;
}

std::optional<CameraLoss> take_camera_loss() {
    std::lock_guard<std::mutex> lock(owner().mutex);
    std::optional<CameraLoss> loss;
    // The swap empties the pending loss, so each loss is taken once.
    loss.swap(owner().state.pendingLoss);
    return loss;
}

SeriesProgress series_progress() {
    std::lock_guard<std::mutex> lock(owner().mutex);
    const SeriesState& state = owner().state;
    // A stopped or ended series gives an all-default SeriesProgress with underWay false.
    if (!state.under_way())
        return {};
    SeriesProgress progress;
    progress.underWay = true;
    if (state.phase == SeriesPhase::Armed)
        progress.armedUntil = state.startAt;
    progress.nextPass = state.nextPass;
    progress.nextPassWall = state.nextPassWall;
    progress.framesTaken = frameCount;
    progress.frameLimit = state.fields.maxFrames;
    // For example, began at 20:00 with a runtime of 90 gives 21:30; a runtime of 0 or less gives
    // no runtimeEnd.
    if (state.began && state.fields.runtime > 0)
        progress.runtimeEnd = *state.began + std::chrono::minutes(state.fields.runtime);
    progress.endAt = state.endAt;
    return progress;
}
