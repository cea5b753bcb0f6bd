/*
 * Turns rendered images into files. quantise reduces a picture to one index per pixel with a
 * 256-entry palette whose first two entries are black and white, and writeGif and writeIco
 * serialise that result. writeTrueColourIco and writeQt take QImages directly. When there are too
 * many colours, quantise builds the palette by median cut over a pixel-count histogram, then maps
 * each pixel to its nearest entry. The ICO writers assemble the header, directory and bottom-up
 * bitmap bytes by hand in little-endian order.
 */
#include "assets/gen/writers.h"

#include <gif_lib.h>
#include <QFile>
#include <QImageWriter>
#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>

namespace assets::gen {

namespace {

constexpr int kPaletteSize = 256;
constexpr QRgb kBlack = 0xff000000u;
constexpr QRgb kWhite = 0xffffffffu;

struct Weighted {
    QRgb colour;
    long count;
};

int channel(QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); }

struct Box {
    std::vector<Weighted> colours;
    // Picks the channel with the largest max-min spread. On a tie the earlier channel wins: red,
    // then green, then blue.
    int widestChannel() const {
        int best = 0, bestRange = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (const Weighted& w : colours) {
                lo = std::min(lo, channel(w.colour, k));
                hi = std::max(hi, channel(w.colour, k));
            }
            if (hi - lo > bestRange) bestRange = hi - lo, best = k;
        }
        return best;
    }
    int range() const {
        const int k = widestChannel();
        int lo = 255, hi = 0;
        for (const Weighted& w : colours) {
            lo = std::min(lo, channel(w.colour, k));
            hi = std::max(hi, channel(w.colour, k));
        }
        return hi - lo;
    }
    // The average is weighted by pixel count and rounded to nearest. Every box holds at least one
    // colour, because each split leaves both halves non-empty.
    QRgb mean() const {
        double sum[3] = {0, 0, 0};
        double n = 0;
        for (const Weighted& w : colours) {
            for (int k = 0; k < 3; ++k) sum[k] += double(channel(w.colour, k)) * double(w.count);
            n += double(w.count);
        }
        return qRgb(int(sum[0] / n + 0.5), int(sum[1] / n + 0.5), int(sum[2] / n + 0.5));
    }
};

// Squared channel differences are weighted 3, 4 and 2, so a green error counts twice a blue one;
// (10, 0, 0) against black scores 300.
long distance(QRgb a, QRgb b) {
    const long dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// Writes little-endian, as the ICO fields need; put32 writes the low half first.
void put16(QByteArray& out, int v) {
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}
void put32(QByteArray& out, quint32 v) {
    put16(out, int(v & 0xffff));
    put16(out, int(v >> 16));
}

}  // namespace

// Pixels below half alpha stay out of the histogram and later map to index 1, white. Black and
// white are also left out because they already hold entries 0 and 1, so the other 254 entries go
// to the remaining colours.
Indexed quantise(const QImage& source) {
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, long> histogram;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qAlpha(c) < 128) continue;
            const QRgb opaque = c | 0xff000000u;
            if (opaque != kBlack && opaque != kWhite) ++histogram[opaque];
        }
    }
    Indexed out;
    out.width = img.width();
    out.height = img.height();
    out.palette = {kBlack, kWhite};
    const int free = kPaletteSize - 2;
    // With 254 or fewer distinct colours, each one gets its own entry and the mapping below is
    // exact.
    if (int(histogram.size()) <= free) {
        for (const auto& [colour, count] : histogram) out.palette.push_back(colour);
    } else {
        std::vector<Box> boxes(1);
        for (const auto& [colour, count] : histogram) boxes[0].colours.push_back({colour, count});
        while (int(boxes.size()) < free) {
            // Split the box with the widest spread of colour.
            int pick = -1, pickRange = 0;
            for (int i = 0; i < int(boxes.size()); ++i) {
                // Only a box with a positive spread is picked, so single-colour boxes are never
                // split. When none is left, the loop ends with fewer than 254 boxes.
                if (boxes[i].colours.size() < 2) continue;
                const int r = boxes[i].range();
                if (r > pickRange) pickRange = r, pick = i;
            }
            if (pick < 0) break;
            Box& box = boxes[pick];
            const int k = box.widestChannel();
            std::stable_sort(box.colours.begin(), box.colours.end(),
                             [k](const Weighted& a, const Weighted& b) {
                                 return channel(a.colour, k) < channel(b.colour, k);
                             });
            long total = 0;
            for (const Weighted& w : box.colours) total += w.count;
            long acc = 0;
            // cut is the first index where the counts before it reach half the total, held between
            // 1 and size - 1. Counts 5, 1, 1, 1 give cut 1, which splits {5} from the other three.
            std::size_t cut = 1;
            for (; cut < box.colours.size() - 1; ++cut) {
                acc += box.colours[cut - 1].count;
                if (acc * 2 >= total) break;
            }
            Box upper{std::vector<Weighted>(box.colours.begin() + long(cut), box.colours.end())};
            box.colours.resize(cut);
            boxes.push_back(std::move(upper));
        }
        for (const Box& b : boxes) out.palette.push_back(b.mean());
    }
    // Unused entries: a grey ramp, never chosen before an exact match.
    for (int i = int(out.palette.size()); i < kPaletteSize; ++i)
        out.palette.push_back(qRgb(i / 2, i / 2, i / 2));

    // Caches the chosen index per distinct colour, so the nearest-entry search runs once per
    // colour rather than once per pixel.
    std::map<QRgb, std::uint8_t> nearest;
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            std::uint8_t index = 1;
            if (qAlpha(c) >= 128) {
                const QRgb opaque = c | 0xff000000u;
                auto it = nearest.find(opaque);
                if (it == nearest.end()) {
                    int best = 0;
                    long bestDist = distance(opaque, out.palette[0]);
                    // The search stops at an exact match, and the strict less-than keeps the
                    // lowest index on ties.
                    for (int i = 1; i < kPaletteSize && bestDist > 0; ++i) {
                        const long d = distance(opaque, out.palette[i]);
                        if (d < bestDist) bestDist = d, best = i;
                    }
                    it = nearest.emplace(opaque, std::uint8_t(best)).first;
                }
                index = it->second;
            }
            out.pixels[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = index;
        }
    }
    return out;
}

// Writes a single frame that uses the whole palette as its global colour table, with background
// index 1 and no local table. Rows go out top to bottom, uninterlaced.
void writeGif(const QString& path, const Indexed& image) {
    int error = 0;
    const QByteArray name = QFile::encodeName(path);
    GifFileType* gif = EGifOpenFileName(name.constData(), false, &error);
    if (!gif) throw std::runtime_error("cannot open " + path.toStdString());
    std::array<GifColorType, kPaletteSize> colours{};
    for (int i = 0; i < kPaletteSize; ++i) {
        colours[std::size_t(i)] = {GifByteType(qRed(image.palette[i])),
                                   GifByteType(qGreen(image.palette[i])),
                                   GifByteType(qBlue(image.palette[i]))};
    }
    ColorMapObject* map = GifMakeMapObject(kPaletteSize, colours.data());
    // No graphics control extension: the picture has no transparent colour.
    bool ok = map && EGifPutScreenDesc(gif, image.width, image.height, 8, 1, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(std::size_t(image.width));
    for (int y = 0; ok && y < image.height; ++y) {
        std::copy_n(image.pixels.begin() + long(y) * image.width, image.width, line.begin());
        ok = EGifPutLine(gif, line.data(), image.width) == GIF_OK;
    }
    // The file is closed even after a failed step, and a failed close also counts as failure. The
    // colour map is freed only after closing.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("cannot write " + path.toStdString());
}

// Layout is a 6-byte header, one 16-byte entry, then the bitmap at offset 22. Colour rows are
// padded to 4 bytes and AND rows hold one bit per pixel padded to 32 bits. A 32 x 32 icon takes 40
// + 1024 + 1024 + 128 = 2216 bytes. alphaSource is read at the same coordinates, so it needs at
// least the indexed image's size.
void writeIco(const QString& path, const Indexed& image, const QImage& alphaSource) {
    const int w = image.width, h = image.height;
    const int xorStride = (w + 3) / 4 * 4;
    const int andStride = ((w + 31) / 32) * 4;
    const int imageBytes = 40 + kPaletteSize * 4 + xorStride * h + andStride * h;
    QByteArray out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    // Width and height take one byte each, followed by a zero colour count and a zero reserved
    // byte.
    out.append(char(w)).append(char(h)).append(char(0)).append(char(0));
    put16(out, 1);  // planes
    put16(out, 8);  // bits per pixel
    put32(out, quint32(imageBytes));
    put32(out, 6 + 16);
    // BITMAPINFOHEADER: the height counts the colour and the AND rows.
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(2 * h));
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);  // BI_RGB
    put32(out, quint32(xorStride * h + andStride * h));
    put32(out, 0);
    put32(out, 0);
    put32(out, kPaletteSize);
    put32(out, 0);
    // Each palette entry is stored as blue, green, red and a zero byte. quantise always supplies
    // 256 entries, which matches the count written above.
    for (QRgb c : image.palette) {
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    }
    const QImage alpha = alphaSource.convertToFormat(QImage::Format_ARGB32);
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(xorStride, 0);
        for (int x = 0; x < w; ++x) {
            // transparent pixels hold black, so the AND/XOR pair shows the desktop
            const bool shown = qAlpha(alpha.pixel(x, y)) >= 128;
            row[x] = shown ? char(image.pixels[std::size_t(y * w + x)]) : char(0);
        }
        out.append(row);
    }
    // AND rows also run bottom-up; a set bit, most significant first, marks a transparent pixel.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(andStride, 0);
        for (int x = 0; x < w; ++x) {
            if (qAlpha(alpha.pixel(x, y)) < 128) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// The directory is built while the images are encoded, and each entry points at dataStart plus the
// bytes encoded so far. With three images the first one starts at 6 + 3 * 16 = 54. Each image
// stores BGRA pixels with its own alpha and also gets an AND mask made with the same 128 cut.
void writeTrueColourIco(const QString& path, const std::vector<QImage>& images) {
    constexpr int kHeaderBytes = 6;
    constexpr int kEntryBytes = 16;
    constexpr int kInfoBytes = 40;
    constexpr int kMostSide = 255;  // larger sides do not fit the entry's byte
    QByteArray directory;
    QByteArray data;
    put16(directory, 0);  // reserved
    put16(directory, 1);  // icon
    put16(directory, quint16(images.size()));
    const int dataStart = kHeaderBytes + kEntryBytes * int(images.size());
    for (const QImage& source : images) {
        const QImage image = source.convertToFormat(QImage::Format_ARGB32);
        const int w = image.width(), h = image.height();
        if (w > kMostSide || h > kMostSide) throw std::runtime_error("icon image too large");
        const int andStride = ((w + 31) / 32) * 4;
        QByteArray bytes;
        // BITMAPINFOHEADER: the height counts the colour and the AND rows.
        put32(bytes, kInfoBytes);
        put32(bytes, quint32(w));
        put32(bytes, quint32(2 * h));
        put16(bytes, 1);
        put16(bytes, 32);
        put32(bytes, 0);  // BI_RGB
        put32(bytes, quint32(w * h * 4 + andStride * h));
        put32(bytes, 0);
        put32(bytes, 0);
        put32(bytes, 0);
        put32(bytes, 0);
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = image.pixel(x, y);
                bytes.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
                bytes.append(char(qAlpha(c)));
            }
        }
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(andStride, 0);
            for (int x = 0; x < w; ++x) {
                if (qAlpha(image.pixel(x, y)) < 128) {
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
                }
            }
            bytes.append(row);
        }
        directory.append(char(w)).append(char(h)).append(char(0)).append(char(0));
        put16(directory, 1);   // planes
        put16(directory, 32);  // bits per pixel
        put32(directory, quint32(bytes.size()));
        put32(directory, quint32(dataStart + data.size()));
        data.append(bytes);
    }
    QFile file(path);
    const QByteArray out = directory + data;
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// A negative quality keeps the writer's default. Any failure is rethrown with the writer's error
// text.
void writeQt(const QString& path, const QImage& image, const char* format, int quality) {
    QImageWriter writer(path, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 writer.errorString().toStdString());
    }
}

}  // namespace assets::gen
