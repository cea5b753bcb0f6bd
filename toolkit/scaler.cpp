#include "toolkit/scaler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace tk {

namespace {

// Weights are fixed point with this many fraction bits; a source row scaled
// across keeps kRowBits of them for the blend down the columns, which
// leaves room in 16 bits for the overshoot of Catmull-Rom at sharp edges.
constexpr int kWeightBits = 12;
constexpr int kOne = 1 << kWeightBits;
constexpr int kRowBits = 6;
constexpr int kAcrossShift = kWeightBits - kRowBits;
constexpr int kDownShift = kWeightBits + kRowBits;
constexpr std::uint32_t kOpaque = 0xff000000u;

// Across a row, red, green and blue are blended together, in fields of
// one 64-bit number: one multiplication per source pixel instead of three.
// A field's weighted sum stays within -0.13 .. 1.13 of kOne * 255 (the
// overshoot of Catmull-Rom), so with kFieldBias added it neither goes below
// zero nor carries into the next field.
constexpr int kFieldBits = 21;
constexpr std::uint64_t kFieldMask = (std::uint64_t(1) << kFieldBits) - 1;
constexpr std::int32_t kFieldBias = 1 << 18;
static_assert(kFieldBias > 0.13 * kOne * 255);
static_assert(kFieldBias + 1.13 * kOne * 255 < double(kFieldMask));
// The bias of each field, with half of the last fraction bit kept, to round.
constexpr std::uint64_t kFieldsStart =
    std::uint64_t(kFieldBias + (1 << (kAcrossShift - 1))) *
    (1 + (std::uint64_t(1) << kFieldBits) + (std::uint64_t(1) << (2 * kFieldBits)));

// Catmull-Rom's weights for the four source pixels around a position t
// (0 <= t < 1) past the second of them.
std::array<double, 4> catmullRom(double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    return {(-t3 + 2 * t2 - t) / 2, (3 * t3 - 5 * t2 + 2) / 2, (-3 * t3 + 4 * t2 + t) / 2,
            (t3 - t2) / 2};
}

// Red, green and blue of each of count pixels, in the fields of a number.
// The row helpers are kept out of line: a page's compiler speeds up a
// function between calls, so a picture's later rows get the fast code.
[[gnu::noinline]] void spreadChannels(const std::uint32_t* in, int count, std::uint64_t* out) {
    for (int i = 0; i < count; ++i) {
        const std::uint64_t p = in[i];
        out[i] = (p & 0xff0000u) << (2 * kFieldBits - 16) | (p & 0xff00u) << (kFieldBits - 8) |
                 (p & 0xffu);
    }
}

std::int16_t field(std::uint64_t sum, int index) {
    const auto value = std::int32_t((sum >> (index * kFieldBits)) & kFieldMask) - kFieldBias;
    return std::int16_t(value >> kAcrossShift);
}

// Each pixel x of a row from taps spread source pixels at starts[x],
// weighted; into red, green and blue planes of width, with kRowBits of
// fraction. Taps is N when that is not 0: a fixed count lets the compiler
// unroll the blend.
template <int N>
void blendAcrossBy(const std::uint64_t* spread, const int* starts, const std::int16_t* weights,
                   int taps, int width, std::int16_t* out) {
    const int n = N > 0 ? N : taps;
    for (int x = 0; x < width; ++x) {
        const std::uint64_t* p = spread + starts[x];
        const std::int16_t* w = weights + std::size_t(x) * n;
        // Unsigned, so that a negative weight wraps around exactly.
        std::uint64_t sum = kFieldsStart;
        for (int k = 0; k < n; ++k) sum += std::uint64_t(std::int64_t(w[k])) * p[k];
        out[x] = field(sum, 2);
        out[width + x] = field(sum, 1);
        out[2 * width + x] = field(sum, 0);
    }
}

[[gnu::noinline]] void blendAcross(const std::uint64_t* spread, const int* starts,
                                   const std::int16_t* weights, int taps, int width,
                                   std::int16_t* out) {
    switch (taps) {
        case 2:
            return blendAcrossBy<2>(spread, starts, weights, taps, width, out);
        case 3:
            return blendAcrossBy<3>(spread, starts, weights, taps, width, out);
        case 4:
            return blendAcrossBy<4>(spread, starts, weights, taps, width, out);
        default:
            return blendAcrossBy<0>(spread, starts, weights, taps, width, out);
    }
}

std::uint32_t clampedChannel(std::int32_t sum, int shift) {
    std::int32_t value = (sum + (1 << (kDownShift - 1))) >> kDownShift;
    value = value < 0 ? 0 : value;
    value = value > 255 ? 255 : value;
    return std::uint32_t(value) << shift;
}

// Output pixels from taps rows scaled across, weighted.
template <int N>
void blendDownBy(const std::int16_t* const* rows, const std::int16_t* weights, int taps, int width,
                 std::uint32_t* out) {
    constexpr int kMost = N > 0 ? N : 1;
    const int n = N > 0 ? N : taps;
    // Copied into locals, so that the compiler sees they stay the same.
    std::array<const std::int16_t*, kMost> row{};
    std::array<std::int32_t, kMost> w{};
    for (int k = 0; k < kMost; ++k) {
        row[std::size_t(k)] = rows[k];
        w[std::size_t(k)] = weights[k];
    }
    for (int x = 0; x < width; ++x) {
        std::int32_t red = 0, green = 0, blue = 0;
        for (int k = 0; k < n; ++k) {
            const std::int16_t* in = N > 0 ? row[std::size_t(k)] : rows[k];
            const std::int32_t weight = N > 0 ? w[std::size_t(k)] : weights[k];
            red += weight * in[x];
            green += weight * in[width + x];
            blue += weight * in[2 * width + x];
        }
        out[x] =
            kOpaque | clampedChannel(red, 16) | clampedChannel(green, 8) | clampedChannel(blue, 0);
    }
}

[[gnu::noinline]] void blendDown(const std::int16_t* const* rows, const std::int16_t* weights,
                                 int taps, int width, std::uint32_t* out) {
    switch (taps) {
        case 2:
            return blendDownBy<2>(rows, weights, taps, width, out);
        case 3:
            return blendDownBy<3>(rows, weights, taps, width, out);
        case 4:
            return blendDownBy<4>(rows, weights, taps, width, out);
        default:
            return blendDownBy<0>(rows, weights, taps, width, out);
    }
}

}  // namespace

// --- Axis ---

Scaler::Axis::Axis(int source, int scaled) {
    if (source <= 0 || scaled <= 0) return;
    identity = source == scaled;
    // Weights per source pixel, before rounding; beyond the edges the edge
    // pixel takes the weight.
    std::vector<std::vector<std::pair<int, double>>> all(static_cast<std::size_t>(scaled));
    for (int i = 0; i < scaled; ++i) {
        auto& taps = all[std::size_t(i)];
        const auto add = [&](int j, double weight) {
            j = std::clamp(j, 0, source - 1);
            if (!taps.empty() && taps.back().first == j) {
                taps.back().second += weight;
            } else {
                taps.emplace_back(j, weight);
            }
        };
        if (identity) {
            add(i, 1.0);
        } else if (scaled > source) {
            // The centre of scaled pixel i, in source pixels.
            const double centre = (i + 0.5) * source / scaled - 0.5;
            const double base = std::floor(centre);
            const auto w = catmullRom(centre - base);
            for (int k = 0; k < 4; ++k) add(int(base) - 1 + k, w[std::size_t(k)]);
        } else {
            // Scaled pixel i covers [i * source, (i + 1) * source) and source
            // pixel j covers [j * scaled, (j + 1) * scaled), in units of
            // 1 / scaled of a source pixel: whole numbers.
            const long long from = (long long)i * source;
            const long long to = from + source;
            for (long long j = from / scaled; j * scaled < to; ++j) {
                const long long overlap =
                    std::min(to, (j + 1) * scaled) - std::max(from, j * scaled);
                add(int(j), double(overlap) / source);
            }
        }
    }

    // Rounded so that they add up to exactly one: a plain colour stays
    // exactly that colour. The pixels that weigh nothing are left out.
    for (auto& t : all) {
        std::vector<int> q;
        int sum = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < t.size(); ++k) {
            q.push_back(int(std::lround(t[k].second * kOne)));
            sum += q.back();
            if (std::abs(t[k].second) > std::abs(t[largest].second)) largest = k;
        }
        q[largest] += kOne - sum;
        std::size_t lo = 0;
        std::size_t hi = q.size();
        while (q[lo] == 0) ++lo;
        while (q[hi - 1] == 0) --hi;
        t.erase(t.begin() + std::ptrdiff_t(hi), t.end());
        for (std::size_t k = 0; k < t.size(); ++k) t[k].second = q[k];
        t.erase(t.begin(), t.begin() + std::ptrdiff_t(lo));
        taps = std::max(taps, int(t.size()));
    }
    weights.assign(std::size_t(scaled) * taps, 0);
    for (int i = 0; i < scaled; ++i) {
        const auto& t = all[std::size_t(i)];
        first.push_back(t.front().first);
        count.push_back(int(t.size()));
        for (std::size_t k = 0; k < t.size(); ++k) {
            weights[std::size_t(i) * taps + k] = std::int16_t(t[k].second);
        }
    }
}

std::pair<int, int> Scaler::Axis::reach(int a, int b, int from, int to) const {
    int lo = to;
    int hi = from;
    for (int i = from; i < to; ++i) {
        const int f = first[std::size_t(i)];
        if (f < b && f + count[std::size_t(i)] > a) {
            lo = std::min(lo, i);
            hi = i + 1;
        }
    }
    return {lo, hi};
}

// --- Scaler ---

Scaler::Scaler(Size source, Size scaled)
    : source_(source),
      scaled_(scaled),
      x_(source.width, scaled.width),
      y_(source.height, scaled.height) {
    if (source.isEmpty() || scaled.isEmpty()) source_ = scaled_ = Size{};
}

Rect Scaler::affectedBy(const Rect& sourceRect) const {
    const Rect r = sourceRect.intersected(Rect(Point{}, source_));
    if (r.isEmpty()) return {};
    const auto [left, right] = x_.reach(r.left(), r.left() + r.width(), 0, scaled_.width);
    const auto [top, bottom] = y_.reach(r.top(), r.top() + r.height(), 0, scaled_.height);
    return Rect(left, top, right - left, bottom - top).intersected(Rect(Point{}, scaled_));
}

Rect Scaler::neededFor(const Rect& scaledRect) const {
    const Rect r = scaledRect.intersected(Rect(Point{}, scaled_));
    if (r.isEmpty()) return {};
    const auto span = [](const Axis& axis, int from, int to) {
        int lo = axis.first[std::size_t(from)];
        int hi = lo;
        for (int i = from; i < to; ++i) {
            lo = std::min(lo, axis.first[std::size_t(i)]);
            hi = std::max(hi, axis.first[std::size_t(i)] + axis.count[std::size_t(i)]);
        }
        return std::pair{lo, hi};
    };
    const auto [left, right] = span(x_, r.left(), r.left() + r.width());
    const auto [top, bottom] = span(y_, r.top(), r.top() + r.height());
    return Rect(left, top, right - left, bottom - top);
}

void Scaler::scaleInto(Picture& dst, const Rect& dstRect, const Picture& src, Point origin) const {
    if (src.size() != source_) return;
    scalePartInto(dst, dstRect, src, Point{}, origin);
}

void Scaler::scalePartInto(Picture& dst, const Rect& dstRect, const Picture& part, Point partOrigin,
                           Point origin) const {
    if (scaled_.isEmpty()) return;
    // Source row y, column x, as the part holds it.
    const auto sourceAt = [&](int y, int x) {
        return part.row(y - partOrigin.y) + (x - partOrigin.x);
    };
    const Rect r = dstRect.intersected(dst.rect()).intersected(Rect(origin, scaled_));
    if (r.isEmpty()) return;
    const int x0 = r.left() - origin.x;
    const int y0 = r.top() - origin.y;
    const int width = r.width();

    if (x_.identity && y_.identity) {
        for (int y = 0; y < r.height(); ++y) {
            const std::uint32_t* in = sourceAt(y0 + y, x0);
            std::uint32_t* out = dst.row(r.top() + y) + r.left();
            for (int x = 0; x < width; ++x) out[x] = in[x] | kOpaque;
        }
        return;
    }

    // The source columns these pixels read, spread; the room past them lets
    // every pixel take x_.taps of them, the ones it does not need at weight zero.
    const Rect needed = neededFor(Rect(x0, y0, width, r.height()));
    const int sourceLeft = needed.left();
    const int sourceWidth = needed.width();
    std::vector<std::uint64_t> spread(static_cast<std::size_t>(sourceWidth + x_.taps), 0);
    std::vector<int> starts(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        starts[std::size_t(x)] = x_.first[std::size_t(x0 + x)] - sourceLeft;
    const std::int16_t* across = x_.weightsOf(x0);

    // Source rows scaled across, as red, green and blue planes, in a ring:
    // the rows of the next output row are mostly these again.
    const int ringRows = 2 * y_.taps + 2;
    const std::size_t rowSize = std::size_t(width) * 3;
    std::vector<std::int16_t> ring(std::size_t(ringRows) * rowSize);
    std::vector<int> held(std::size_t(ringRows), -1);
    std::vector<const std::int16_t*> rows(std::size_t(y_.taps));

    for (int y = 0; y < r.height(); ++y) {
        const int row = y0 + y;
        const int from = y_.first[std::size_t(row)];
        const int count = y_.count[std::size_t(row)];
        for (int k = 0; k < y_.taps; ++k) {
            // Past count the weight is zero: any row held will do.
            const int sourceRow = from + std::min(k, count - 1);
            const int slot = sourceRow % ringRows;
            std::int16_t* scaledRow = ring.data() + std::size_t(slot) * rowSize;
            if (held[std::size_t(slot)] != sourceRow) {
                spreadChannels(sourceAt(sourceRow, sourceLeft), sourceWidth, spread.data());
                blendAcross(spread.data(), starts.data(), across, x_.taps, width, scaledRow);
                held[std::size_t(slot)] = sourceRow;
            }
            rows[std::size_t(k)] = scaledRow;
        }
        blendDown(rows.data(), y_.weightsOf(row), y_.taps, width, dst.row(r.top() + y) + r.left());
    }
}

Picture Scaler::scale(const Picture& src) const {
    Picture out(scaled_.width, scaled_.height);
    scaleInto(out, out.rect(), src, Point{});
    return out;
}

void scaleInto(Picture& dst, const Rect& dstRect, const Picture& src, Size scaledSize,
               Point scaledOrigin) {
    Scaler(src.size(), scaledSize).scaleInto(dst, dstRect, src, scaledOrigin);
}

Picture scaled(const Picture& src, Size size) { return Scaler(src.size(), size).scale(src); }

}  // namespace tk
