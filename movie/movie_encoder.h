// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

// The encoder settings every movie is made with: H.264 by libx264, yuv420p.
struct MovieEncoderSettings {
    const char* preset;
    int crf;
    const char* x264Params;
};
const MovieEncoderSettings& movie_encoder_settings();

// libavformat's name for the container that a movie file's extension asks for: .mp4, .mkv or
// .mov, in any case. Null for any other name.
const char* movie_container(const std::string& path);

// Writes yuv420p frames of one size into an H.264 movie file, one frame per 1/fps second.
// Every call returns 0 or a negative libav error code.
class MovieEncoder {
  public:
    MovieEncoder() = default;
    // Without finish() the file is left incomplete; the caller removes it.
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // Creates or truncates the file at path, in the container movie_container() names.
    int open(const std::string& path, const char* container, int width, int height, int fps);
    int add(AVFrame* frame);
    // Drains the encoder, writes the index and closes the file; `written` is called after each
    // frame that reaches the file meanwhile.
    int finish(const std::function<void()>& written = nullptr);
    // Frames that reached the file so far: the encoder holds some back to look ahead.
    int frames_written() const { return framesWritten_; }
    // After a failed open(): whether the encoder would not take the frame size.
    bool size_refused() const { return sizeRefused_; }

  private:
    int drain(bool flushing, const std::function<void()>& written = nullptr);

    AVCodecContext* codec_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVPacket* packet_ = nullptr;
    long long nextPts_ = 0;
    int framesWritten_ = 0;
    bool sizeRefused_ = false;
};

// A libav error code as a sentence fragment, e.g. "No space left on device".
std::string libav_error_text(int code);
