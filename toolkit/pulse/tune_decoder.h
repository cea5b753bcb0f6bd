#pragma once
// The tune's MP3 decoder: reads the file as a stream, a few frames at a time,
// and gives 32-bit float stereo samples. While looping is on it starts again
// from the first sample at each end; with gapless decoding the encoder's delay
// and padding are cut, so a tune made to loop joins without a gap.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>

struct mpg123_handle_struct;

namespace tk {

class TuneDecoder {
  public:
    static constexpr int kChannels = 2;
    static constexpr int kBytesPerFrame = kChannels * int(sizeof(float));

    // A decoder for the file, or nothing when it is no regular file or no MP3
    // stream can be found in it. Only a regular file: a FIFO would block.
    static std::unique_ptr<TuneDecoder> openFile(const std::filesystem::path& nativePath);
    // The same over any good, seekable stream open for binary reading. A read
    // that fails (the stream's bad bit) counts as a damaged file.
    static std::unique_ptr<TuneDecoder> open(std::unique_ptr<std::istream> input);

    ~TuneDecoder();
    TuneDecoder(const TuneDecoder&) = delete;
    TuneDecoder& operator=(const TuneDecoder&) = delete;

    int sampleRate() const { return rate_; }

    void setLooping(bool looping) { looping_ = looping; }
    bool looping() const { return looping_; }

    // Back to the first sample; a decoder that had finished plays again.
    void rewind();

    // Up to maxBytes of samples (whole frames). 0 only once it has finished:
    // the end of the tune without looping, or a damaged stream.
    std::int64_t read(char* out, std::int64_t maxBytes);
    bool finished() const { return finished_; }

    // Passes begun again at the end of the tune since the last rewind.
    int loopsDone() const { return loops_; }

  private:
    TuneDecoder(std::unique_ptr<std::istream> input, mpg123_handle_struct* handle, int rate);

    std::unique_ptr<std::istream> input_;
    mpg123_handle_struct* handle_;
    int rate_;
    bool looping_ = false;
    bool finished_ = false;
    std::int64_t passBytes_ = 0;
    int loops_ = 0;
};

}  // namespace tk
