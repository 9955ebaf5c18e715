#pragma once

#include "app/FrameSink.h"
#include "viewer/ChildProcess.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvo {

// Offline frames and the soundtrack straight into a video file: ffmpeg
// reads the frames as raw RGB on its standard input and the soundtrack as
// raw 16-bit stereo on a second pipe (descriptor 3), written by a thread of
// its own so that neither pipe waits for the other. By default the video
// is H.264 (4:2:0) and the sound AAC; outputOptions replace those.
//
// A failing ffmpeg is an error, never a hang: writes fail as soon as it
// ends or stops reading, and a file it did not finish is removed.
class VideoRecorder : public FrameSink {
public:
    VideoRecorder(std::string file, double fps, std::vector<std::string> outputOptions = defaultOutputOptions());
    ~VideoRecorder() override;

    static std::vector<std::string> defaultOutputOptions();
    // Why recording cannot work here (no ffmpeg on PATH), in one line that
    // names the PNG capture instead; empty when it can.
    static std::string unavailableReason();

    // The whole ffmpeg command line for frames of width × height.
    std::vector<std::string> commandLine(int width, int height, int sampleRate) const;

    bool prepare(std::string* error) override;
    bool begin(int width, int height, const AudioSpan& planned, std::string* error) override;
    bool writeFrame(const uint8_t* rgb, std::string* error) override;
    bool end(const AudioSpan& covered, bool complete, std::string* error) override;

    static constexpr int kAudioDescriptor = 3;

private:
    void stopAudio();
    void removeUnfinishedFile();

    std::string file_;
    double fps_;
    std::vector<std::string> outputOptions_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> flipped_;
    std::unique_ptr<ChildProcess> ffmpeg_;
    std::thread audioWriter_;
    std::atomic<bool> audioFailed_{false};
    std::string audioError_;
};

} // namespace orvo
