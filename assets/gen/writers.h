#pragma once
// File writers for the formats Qt cannot write as the game needs them: an
// 8-bit GIF without a transparent colour, an 8-bit icon, and an icon of
// full-colour images.

#include <QImage>
#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

namespace assets::gen {

// A picture reduced to a 256-colour palette. Entry 0 is pure black and
// entry 1 pure white, so masks and white surrounds stay exact.
struct Indexed {
    int width = 0;
    int height = 0;
    QVector<QRgb> palette;             // always 256 entries
    std::vector<std::uint8_t> pixels;  // row by row, top first
};

// Median cut over the colours of the opaque pixels (alpha >= 128), then the
// nearest entry for each pixel; pure black and pure white map exactly.
Indexed quantise(const QImage& image);

// Throws std::runtime_error when the file cannot be written.
void writeGif(const QString& path, const Indexed& image);
// 8-bit icon with an AND mask: pixels with alpha < 128 are transparent.
void writeIco(const QString& path, const Indexed& image, const QImage& alphaSource);
// One icon file of several sizes, each image 32-bit BGRA with its alpha (and
// an AND mask, set where alpha < 128, for systems that draw without alpha).
void writeTrueColourIco(const QString& path, const std::vector<QImage>& images);
void writeQt(const QString& path, const QImage& image, const char* format, int quality = -1);

}  // namespace assets::gen
