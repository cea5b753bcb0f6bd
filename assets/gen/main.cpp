// skyjump_assetgen: draws every picture of the game and writes the files
// that are built into the program.
//
//   skyjump_assetgen OUT_DIR [--preview PREVIEW_DIR]
//
// The preview folder receives PNG copies, enlarged sprite sheets and copies
// of the panels with the controls' rectangles drawn in.

#include "assets/gen/paint.h"
#include "assets/gen/scenes.h"
#include "assets/gen/sheets.h"
#include "assets/gen/writers.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

namespace {

using namespace assets::gen;

// The quality passed to writeQt for every JPEG written by run.
constexpr int kJpegQuality = 92;
const char* const kFontDir = "/usr/share/fonts/truetype/nanum/";

QString registerFont(const char* file) {
    // A negative id or a font file with no family both throw, so no picture is ever drawn without
    // the font; only the first family of the file is used.
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(kFontDir) + file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        throw std::runtime_error(std::string("font missing: ") + kFontDir + file +
                                 " (install fonts-nanum)");
    }
    return families.first();
}

// The sheets are checked here as well as by the tests, so a bad drawing never
// reaches the committed files.
void checkSheet(const QImage& sheet, QSize cell, int frames, const Extent* extents,
                const char* name) {
    // Each frame is one row of the sheet: the sprite cell at x = 0 and its mask cell directly to
    // its right. Masking with 0xffffff ignores alpha. Every mask pixel must be pure black or pure
    // white, and wherever the mask is white the sprite must be white too, because drawMasked gives
    // the background back only for a white sprite under a white mask.
    for (int f = 0; f < frames; ++f) {
        const QRect maskCell(cell.width(), f * cell.height(), cell.width(), cell.height());
        for (int y = 0; y < cell.height(); ++y) {
            for (int x = 0; x < cell.width(); ++x) {
                const QRgb m = sheet.pixel(maskCell.x() + x, maskCell.y() + y) & 0xffffffu;
                const QRgb s = sheet.pixel(x, maskCell.y() + y) & 0xffffffu;
                if (m != 0 && m != 0xffffffu)
                    throw std::runtime_error(std::string(name) + ": grey mask");
                if (m == 0xffffffu && s != 0xffffffu) {
                    throw std::runtime_error(std::string(name) + ": sprite not white outside mask");
                }
            }
        }
        // extents must hold one entry per frame; the mask's measured figure extent must equal that
        // entry.
        if (!(maskExtent(sheet, maskCell) == extents[f])) {
            throw std::runtime_error(std::string(name) + ": wrong figure extent in frame " +
                                     std::to_string(f));
        }
    }
}

QImage enlarged(const QImage& img, int factor) {
    // FastTransformation is nearest-neighbour scaling, so each source pixel becomes a hard square
    // and single pixels stay visible in the preview.
    return img.scaled(img.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The two raster passes of the game (erase with the mask, invert with the
// sprite), to see the figures over the field as a child will.
void drawMasked(QImage& dst, const QImage& sheet, QRect cell, QPoint at) {
    // Pixels falling outside dst are skipped, so a figure may hang over the edge of the scene.
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QPoint d = at + QPoint(x, y);
            if (!dst.rect().contains(d)) continue;
            const QRgb m = sheet.pixel(cell.right() + 1 + x, cell.y() + y);
            const QRgb s = sheet.pixel(cell.x() + x, cell.y() + y);
            // Where the mask is black, erased is 0 and the result is the sprite; where the mask
            // and the sprite are both white, white ^ ~dst gives dst back, so the background shows
            // through.
            const QRgb erased = m & ~dst.pixel(d);
            dst.setPixel(d, ((s ^ erased) & 0xffffffu) | 0xff000000u);
        }
    }
}

QImage fieldScene(const QImage& field, const QImage& apple, const QImage* runners) {
    // Converting to RGB32 gives pixel and setPixel 32-bit values with alpha, which drawMasked then
    // forces to ff.
    QImage scene = field.convertToFormat(QImage::Format_RGB32);
    const QPoint apples[] = {{50, 20},  {130, 45}, {205, 69}, {290, 30},
                             {370, 55}, {450, 20}, {530, 60}, {604, 35}};
    // Apple cells are 68×71; runner cells are 70×121, stacked downwards, so frame f starts at y =
    // f × 121.
    for (QPoint a : apples) drawMasked(scene, apple, QRect(0, 0, 68, 71), a);
    for (int f = 0; f < 4; ++f) {
        drawMasked(scene, runners[0], QRect(0, f * 121, 70, 121), QPoint(20 + f * 80, 426));
        drawMasked(scene, runners[1], QRect(0, f * 121, 70, 121), QPoint(340 + f * 80, 426));
        // runners follows the order of run: 0 faces right, 1 faces left, 2 faces front; the front
        // frames go along y 250, 160 apart.
        drawMasked(scene, runners[2], QRect(0, f * 121, 70, 121), QPoint(60 + f * 160, 250));
    }
    return scene;
}

QImage onBackdrop(const QImage& img, QColor backdrop) {
    QImage out(img.size(), QImage::Format_RGB32);
    // The fill comes first so that see-through parts of img show the backdrop colour in the opaque
    // result.
    out.fill(backdrop);
    QPainter p(&out);
    p.drawImage(0, 0, img);
    return out;
}

void run(const QString& outDir, const QString& previewDir) {
    // Fonts are registered before any drawing, since the drawing functions take them. Any
    // exception abandons the run, and files already written stay where they are.
    Fonts fonts;
    fonts.round = registerFont("NanumSquareRoundB.ttf");
    fonts.square = registerFont("NanumSquareB.ttf");
    fonts.gothic = registerFont("NanumGothicBold.ttf");

    // mkpath also makes any missing parent folders.
    QDir().mkpath(outDir);
    const QDir out(outDir);
    auto path = [&](const char* name) { return out.filePath(QString::fromUtf8(name)); };

    struct Picture {
        const char* name;
        QImage image;
        QImage overlay;
    };
    const QImage mainBg = drawMainBackground(fonts);
    const QImage answer = drawAnswerPanel(fonts);
    const QImage score = drawScorePanel(fonts);
    const QImage hint = drawHintPanel(fonts);
    // jpegs[1] must stay the field: fieldScene reads it by that index further down.
    const Picture jpegs[] = {
        {"bg_main", mainBg, overlayMainBackground(mainBg)},
        {"field", drawField(), {}},
        {"panel_answer", answer, overlayAnswerPanel(answer)},
        {"panel_score", score, overlayScorePanel(score)},
        {"panel_hint", hint, overlayHintPanel(hint)},
        {"title", drawTitle(fonts), {}},
    };
    for (const Picture& pic : jpegs) {
        writeQt(path((std::string(pic.name) + ".jpg").c_str()), pic.image, "JPEG", kJpegQuality);
    }

    const char* const runnerNames[3] = {"run_right", "run_left", "run_front"};
    QImage runners[3];
    for (int s = 0; s < 3; ++s) {
        // Each sheet is checked before it is written, so a sheet that fails leaves only the sheets
        // before it on disk.
        runners[s] = buildRunnerSheet(s);
        checkSheet(runners[s], kRunnerCell, kRunnerFrames, kRunnerExtents[std::size_t(s)].data(),
                   runnerNames[s]);
        writeQt(path((std::string(runnerNames[s]) + ".bmp").c_str()), runners[s], "BMP");
    }

    // The apple is checked after quantising, so the check sees the palette colours the GIF stores;
    // pixels are palette indices laid out row by row, at y × width + x.
    const Indexed apple = quantise(buildAppleSheet());
    QImage appleCheck(apple.width, apple.height, QImage::Format_RGB32);
    for (int y = 0; y < apple.height; ++y) {
        for (int x = 0; x < apple.width; ++x) {
            appleCheck.setPixel(x, y,
                                apple.palette[apple.pixels[std::size_t(y * apple.width + x)]]);
        }
    }
    checkSheet(appleCheck, kAppleCell, 1, &kAppleExtent, "apple");
    writeGif(path("apple.gif"), apple);

    const HandPointer hand = buildHandPointer();
    writeQt(path("hand_bitmap.xbm"), hand.bitmap, "XBM");
    writeQt(path("hand_mask.xbm"), hand.mask, "XBM");

    const QImage face32 = buildFace(32);
    // icon.ico receives the quantised 32-pixel face together with the full-colour one;
    // icon_small.ico holds four full-colour faces.
    writeIco(path("icon.ico"), quantise(face32), face32);
    // The sizes Windows draws captions, the taskbar and Explorer's lists
    // from, each drawn at its own size in full colour.
    std::vector<QImage> smallFaces;
    for (int size : {16, 24, 32, 48}) smallFaces.push_back(buildFace(size));
    writeTrueColourIco(path("icon_small.ico"), smallFaces);
    for (int size : {64, 128, 256}) {
        writeQt(path(("icon_" + std::to_string(size) + ".png").c_str()), buildFace(size), "PNG");
    }

    // Everything below writes only the preview folder.
    if (previewDir.isEmpty()) return;
    QDir().mkpath(previewDir);
    const QDir prev(previewDir);
    auto prevPath = [&](const QString& name) { return prev.filePath(name); };
    for (const Picture& pic : jpegs) {
        writeQt(prevPath(QString::fromUtf8(pic.name) + ".png"), pic.image, "PNG");
        if (!pic.overlay.isNull()) {
            writeQt(prevPath(QString::fromUtf8(pic.name) + "_spots.png"), pic.overlay, "PNG");
        }
    }
    for (int s = 0; s < 3; ++s) {
        writeQt(prevPath(QString::fromUtf8(runnerNames[s]) + "_x3.png"), enlarged(runners[s], 3),
                "PNG");
    }
    writeQt(prevPath("apple_x4.png"), enlarged(appleCheck, 4), "PNG");
    writeQt(prevPath("field_scene.png"), fieldScene(jpegs[1].image, appleCheck, runners), "PNG");
    // the hand as the pointer shows it: black, white, and grey for see-through
    QImage handView(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Index 1 in the mask means shown and index 1 in the bitmap means black; the grey-blue
            // colour stands for see-through pixels.
            const bool shown = hand.mask.pixelIndex(x, y) == 1;
            const bool black = hand.bitmap.pixelIndex(x, y) == 1;
            handView.setPixel(x, y,
                              !shown  ? qRgb(150, 170, 190)
                              : black ? qRgb(0, 0, 0)
                                      : qRgb(255, 255, 255));
        }
    }
    writeQt(prevPath("hand_x8.png"), enlarged(handView, 8), "PNG");
    writeQt(prevPath("icon32_x8.png"), enlarged(onBackdrop(face32, QColor(90, 120, 160)), 8),
            "PNG");
    writeQt(prevPath("icon_256.png"), onBackdrop(buildFace(256), QColor(90, 120, 160)), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // fonts can only be registered once this exists
    const QStringList args = app.arguments();
    QString outDir, previewDir;
    // The first argument not consumed by --preview becomes OUT_DIR, and a second loose argument is
    // a usage error; a trailing --preview with no value after it is taken as OUT_DIR when none is
    // set yet.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--preview" && i + 1 < args.size()) {
            previewDir = args[++i];
        } else if (outDir.isEmpty()) {
            outDir = args[i];
        } else {
            std::fprintf(stderr, "usage: skyjump_assetgen OUT_DIR [--preview DIR]\n");
            return 2;
        }
    }
    // Exit codes: 2 for usage errors, 1 for any exception from run, 0 when every file was written.
    if (outDir.isEmpty()) {
        std::fprintf(stderr, "usage: skyjump_assetgen OUT_DIR [--preview DIR]\n");
        return 2;
    }
    try {
        run(outDir, previewDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skyjump_assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
