// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/decode_ahead.h"

#include "movie/deflicker.h"
#include "platform/thread_name.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A nice value: higher yields more readily to other work.
const int lowPriority = 10;

} // namespace

void lower_thread_priority() {
    // On Linux the nice value is the thread's own, and new threads inherit it.
    const id_t thread = id_t(gettid());
    // getpriority can return -1 as a real nice value, so only a cleared errno shows whether it
    // failed. The value is only ever raised to lowPriority, never brought back down.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current < lowPriority)
        setpriority(PRIO_PROCESS, thread, lowPriority);
}

// A frame that is being evened out waits until the deflickerHalf frames after it are decoded, so
// those slots come on top of the window. For example, window 10 and half 7 give 17 slots.
DecodeAhead::DecodeAhead(const std::vector<MoviePicture>& pictures, int width, int height,
                         bool fill, int threads, int window, int deflickerHalf,
                         const std::atomic<bool>& cancel)
    : pictures_(pictures), cancel_(cancel), fill_(fill),
      slots_(std::size_t(std::max(1, window) + std::max(0, deflickerHalf))),
      deflickerHalf_(std::max(0, deflickerHalf)) {
    // Without deflicker these vectors stay empty, and decode never touches them.
    if (deflickerHalf_ > 0) {
        brightness_.assign(pictures.size(), std::numeric_limits<double>::quiet_NaN());
        measured_.assign(pictures.size(), false);
    }
    for (Slot& slot : slots_) {
        slot.frame = alloc_movie_frame(width, height);
        // If any allocation fails, ready_ turns false and no thread starts. The destructor then
        // frees the frames that were made.
        ready_ = ready_ && slot.frame;
    }
    if (!ready_)
        return;
    for (int i = 0; i < std::max(1, threads); ++i)
        threads_.emplace_back([this, i] {
            name_this_thread(("movie-decode-" + std::to_string(i + 1)).c_str());
            decode_loop();
        });
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    for (Slot& slot : slots_)
        av_frame_free(&slot.frame);
}

DecodeAhead::Job DecodeAhead::take_job(std::size_t* index) {
    // A frame whose window is measured first: the consumer may be waiting for it.
    const std::size_t last = pictures_.size() - 1;
    // Evening out comes before new decodes because the consumer takes frames in order.
    // measuredUpTo_ past min(last, i + half) means every neighbour the gain needs is measured. For
    // example, with half 7 and i = 3, measuredUpTo_ must reach 11.
    for (std::size_t i = consumed_; i < claimed_; ++i) {
        Slot& slot = slot_of(i);
        if (slot.state == State::Measured &&
            measuredUpTo_ > std::min(last, i + std::size_t(deflickerHalf_))) {
            slot.state = State::Evening;
            *index = i;
            return Job::Evenout;
        }
    }
    // A slot is free once the picture a window earlier has been released.
    if (claimed_ < pictures_.size() && claimed_ < consumed_ + slots_.size()) {
        *index = claimed_++;
        // The claiming thread owns the slot while it is Decoding. That lets it work on the frame
        // with the lock released.
        slot_of(*index).state = State::Decoding;
        ++unfinished_;
        return Job::Decode;
    }
    return Job::None;
}

void DecodeAhead::decode(std::size_t index, PictureScratch& scratch,
                         std::unique_lock<std::mutex>& lock) {
    Slot& slot = slot_of(index);
    const MoviePicture& picture = pictures_[index];
    // Decoding runs without the lock, so other decoders and the consumer keep going.
    lock.unlock();
    // The encoder may still hold a reference to what the slot showed before.
    const MoviePicture* painted = av_frame_make_writable(slot.frame) >= 0
                                      ? capture_to_frame(picture, scratch, slot.frame, fill_)
                                      : nullptr;
    const bool decoded = painted != nullptr;
    double brightness = std::numeric_limits<double>::quiet_NaN();
    // Pictures that fail keep NaN, which deflicker_correction passes over.
    if (decoded && deflickerHalf_ > 0)
        brightness = frame_brightness(
            slot.frame, shown_area(*painted, slot.frame->width, slot.frame->height, fill_));
    lock.lock();
    slot.decoded = decoded;
    if (deflickerHalf_ > 0) {
        brightness_[index] = brightness;
        measured_[index] = true;
        // Decodes finish out of order, so measuredUpTo_ only moves across an unbroken run. With 0,
        // 1 and 3 measured, it stops at 2.
        while (measuredUpTo_ < pictures_.size() && measured_[measuredUpTo_])
            ++measuredUpTo_;
    }
    // A measured frame stays out of the consumer's reach until even_out has applied its gain.
    if (decoded && deflickerHalf_ > 0) {
        slot.state = State::Measured;
    } else {
        slot.state = State::Done;
        --unfinished_;
    }
}

void DecodeAhead::even_out(std::size_t index, std::unique_lock<std::mutex>& lock) {
    Slot& slot = slot_of(index);
    // brightness_ is read under the lock because other threads write it. take_job has already made
    // sure every entry in the window is set.
    const double gain = deflicker_gain(brightness_, index, deflickerHalf_);
    lock.unlock();
    apply_gain(slot.frame, gain);
    lock.lock();
    slot.state = State::Done;
    --unfinished_;
}

void DecodeAhead::decode_loop() {
    lower_thread_priority();
    PictureScratch scratch;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_ && !cancel_) {
        std::size_t index;
        switch (take_job(&index)) {
        case Job::Decode:
            decode(index, scratch, lock);
            break;
        case Job::Evenout:
            even_out(index, lock);
            break;
        case Job::None:
            // The loop ends once every picture is claimed and none is unfinished. Otherwise it
            // sleeps until a job finishes or a slot is released.
            if (claimed_ == pictures_.size() && unfinished_ == 0)
                return;
            changed_.wait(lock);
            continue;
        }
        // Each finished job may unblock an even-out, a free slot or the waiting consumer.
        changed_.notify_all();
    }
}

const MoviePicture* DecodeAhead::next(AVFrame** frame, bool* decoded) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (consumed_ == pictures_.size() || cancel_)
        return nullptr;
    Slot& slot = slot_of(consumed_);
    // Cancelling wakes nobody by itself; look again now and then.
    while (slot.state != State::Done && !cancel_)
        changed_.wait_for(lock, std::chrono::milliseconds(100));
    if (slot.state != State::Done || cancel_)
        return nullptr;
    *decoded = slot.decoded;
    *frame = slot.decoded ? slot.frame : nullptr;
    // The slot stays Done, and its frame untouched, until release() frees it.
    return &pictures_[consumed_];
}

void DecodeAhead::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Freeing the slot lets take_job claim the picture slots_.size() further on.
        slot_of(consumed_).state = State::Free;
        ++consumed_;
    }
    changed_.notify_all();
}
