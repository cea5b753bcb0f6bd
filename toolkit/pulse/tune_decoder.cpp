#include "toolkit/pulse/tune_decoder.h"

#include <mpg123.h>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace tk {

namespace {

// mpg123 reads through the stream, so a test can hand it one that fails.
mpg123_ssize_t readInput(void* stream, void* buffer, size_t count) {
    auto* input = static_cast<std::istream*>(stream);
    input->read(static_cast<char*>(buffer), std::streamsize(count));
    const std::streamsize got = input->gcount();
    if (got == 0 && input->bad()) return -1;
    return mpg123_ssize_t(got);
}

off_t seekInput(void* stream, off_t offset, int whence) {
    auto* input = static_cast<std::istream*>(stream);
    input->clear();  // a read that reached the end leaves the stream unable to seek
    std::ios::seekdir from = std::ios::beg;
    if (whence == SEEK_CUR) from = std::ios::cur;
    if (whence == SEEK_END) from = std::ios::end;
    if (!input->seekg(offset, from)) return -1;
    const std::istream::pos_type at = input->tellg();
    return at < 0 ? off_t(-1) : off_t(at);
}

struct HandleCloser {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

}  // namespace

std::unique_ptr<TuneDecoder> TuneDecoder::openFile(const std::filesystem::path& nativePath) {
    std::error_code error;
    if (nativePath.empty() || !std::filesystem::is_regular_file(nativePath, error)) {
        return nullptr;
    }
    auto file = std::make_unique<std::ifstream>(nativePath, std::ios::binary);
    if (!*file) return nullptr;
    return open(std::move(file));
}

std::unique_ptr<TuneDecoder> TuneDecoder::open(std::unique_ptr<std::istream> input) {
    if (!input || !input->good() || input->tellg() < 0) return nullptr;
    mpg123_init();  // a no-op on current versions, required by older ones
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, &error));
    if (!handle) return nullptr;
    // Float stereo at the file's own rate, whatever the file holds: the sink
    // is opened once with this format and a mono tune is spread on both sides.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS,
                 MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT, 0.0);
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(handle.get(), rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    if (mpg123_replace_reader_handle(handle.get(), readInput, seekInput, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.get(), input.get()) != MPG123_OK) {
        return nullptr;
    }
    // Finding the first frame's format proves there is an MP3 stream at all.
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels != kChannels || encoding != MPG123_ENC_FLOAT_32) {
        return nullptr;
    }
    return std::unique_ptr<TuneDecoder>(
        new TuneDecoder(std::move(input), handle.release(), int(rate)));
}

TuneDecoder::TuneDecoder(std::unique_ptr<std::istream> input, mpg123_handle_struct* handle,
                         int rate)
    : input_(std::move(input)), handle_(handle), rate_(rate) {}

TuneDecoder::~TuneDecoder() { HandleCloser()(handle_); }

void TuneDecoder::rewind() {
    finished_ = mpg123_seek(handle_, 0, SEEK_SET) < 0;
    passBytes_ = 0;
    loops_ = 0;
}

std::int64_t TuneDecoder::read(char* out, std::int64_t maxBytes) {
    const std::int64_t wanted = maxBytes - maxBytes % kBytesPerFrame;
    std::int64_t total = 0;
    while (total < wanted && !finished_) {
        size_t done = 0;
        const int result = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out + total),
                                       size_t(wanted - total), &done);
        total += std::int64_t(done);
        passBytes_ += std::int64_t(done);
        if (result == MPG123_OK) {
            if (done == 0) finished_ = true;  // no progress: never spin on a stuck stream
            continue;
        }
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle_, &rate, &channels, &encoding);
            // The sink cannot change its format halfway: a tune that does ends there.
            if (rate != rate_ || channels != kChannels || encoding != MPG123_ENC_FLOAT_32) {
                finished_ = true;
            }
            continue;
        }
        // A pass without a single sample would loop for ever without a sound.
        if (result == MPG123_DONE && looping_ && passBytes_ > 0 &&
            mpg123_seek(handle_, 0, SEEK_SET) >= 0) {
            passBytes_ = 0;
            ++loops_;
            continue;
        }
        // The end without looping, or a damaged stream: quietly done.
        finished_ = true;
    }
    return total;
}

}  // namespace tk
