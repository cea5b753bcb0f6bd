/*
 * Paints a form's client area and finds what lies under the pointer. The client is an Area of
 * Nodes: each area keeps drawn nodes (labels, shapes, lines) and windowed nodes (picture boxes,
 * frames, native controls), and picture boxes and frames own nested areas of their own.
 * Canvas::paint draws into an output buffer through a Mapping from client pixels onto the view's
 * picture rectangle, then presents the buffer to the window. layOut has to run before painting so
 * that the view, the buffer size and the native controls' places match the window. Scalers are
 * cached by source and output size and dropped whenever the view's factor changes.
 */
#include "toolkit/form_core.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "toolkit/application.h"
#include "toolkit/painter.h"
#include "toolkit/scaler.h"
#include "toolkit/typeface.h"

namespace tk::core {

namespace {

// Classic 3D edge colours.
constexpr Color kShadow{128, 128, 128};
constexpr Color kDarkShadow{64, 64, 64};
constexpr Color kHighlight{255, 255, 255};
constexpr Color kLight{212, 208, 200};
constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{255, 255, 255};

// A form's picture is made in bands of rows: a part and its decoding
// buffers stay small, so a whole-window repaint does not raise the peak memory.
constexpr int kBandRows = 192;
// A rounded rectangle's corner radius is this fraction of its shorter side.
constexpr int kCornerDivisor = 6;
// Points are 1/72 inch; the client's pixels are 1/96 inch.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// Output pixels repainted around a changed client rectangle: a scaled
// picture blends two source pixels beyond a change, antialiased edges one.
constexpr int kRepaintMargin = 3;

// Children of a picture box sit inside its border at innerRect; children of a frame are placed
// from the frame's full rect.
Rect innerOf(const Node& node) {
    return node.kind == Kind::PictureBox ? node.innerRect() : node.rect;
}

}  // namespace

// An empty function does nothing. A std::exception thrown by a handler is reported through the
// backend and stops there, so it never unwinds through the window's event code; exceptions of
// other types pass on.
void runHandler(const std::function<void()>& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& e) {
        backend::reportHandlerError(e.what());
    }
}

// A text box takes precedence over a button. The result is null for nodes the canvas draws itself.
backend::NativeControl* Node::native() const {
    if (textBox) return textBox.get();
    return button.get();
}

// Client pixels in a target drawn at a factor: client pixel edges x map to
// offset + round(x * factor), so neighbouring rectangles stay neighbours.
struct Mapping {
    // Output pixels per client pixel on each axis, plus where client (0,0) lands; the defaults map
    // one to one, which is what grab uses.
    double fx = 1;
    double fy = 1;
    Point offset;

    // The mapping of a client of the given size onto picture.
    static Mapping onto(Size client, const Rect& picture) {
        // An empty client gets the identity mapping, which keeps the division below from dividing
        // by zero.
        if (client.isEmpty()) return {};
        return {double(picture.width()) / client.width, double(picture.height()) / client.height,
                picture.topLeft()};
    }
    // Each edge is rounded on its own rather than each width. At fx 1.5, a rect at x 1 with width
    // 1 maps to 2..3 and its neighbour at x 2 maps to 3..5, so the widths differ but the edges
    // still meet.
    int outX(int x) const { return offset.x + int(std::lround(x * fx)); }
    int outY(int y) const { return offset.y + int(std::lround(y * fy)); }
    Rect out(const Rect& r) const {
        const int l = outX(r.left());
        const int t = outY(r.top());
        return Rect(l, t, outX(r.left() + r.width()) - l, outY(r.top() + r.height()) - t);
    }
};

// Draws an area and its controls into a target through a mapping.
struct Canvas::Painter : Mapping {
    Painter(Canvas& c, Picture& t, const Mapping& m) : Mapping(m), canvas(c), target(t) {}

    Canvas& canvas;
    Picture& target;

    // Borders of one client pixel stay at least one output pixel wide.
    int lineWidth() const { return std::max(1, int(std::lround(std::min(fx, fy)))); }

    // The area's opaque windowed nodes are searched front to back for the frontmost one whose
    // output rect covers the whole clip. Painting starts at that node, so nothing beneath it is
    // drawn at all.
    void area(const Area& a, Point at, const Rect& clip) {
        // Picture boxes and frames are opaque: what lies under the frontmost
        // one that covers the whole clip need not be drawn (the play field's
        // tick repaints then skip the window's picture under it).
        std::size_t from = a.windowed.size();
        while (from > 0) {
            const Node* n = a.windowed[from - 1];
            if (n->visible && !n->native() &&
                out(n->rect.translated(at.x, at.y)).intersected(clip) == clip) {
                break;
            }
            --from;
        }
        // When nothing covers the clip, the area's own pixels go first, then its drawn nodes. As a
        // result, labels, shapes and lines always lie under every windowed node of the same area.
        if (from == 0) {
            ownPixels(a, at, clip);
            for (const Node* n : a.drawn) {
                if (n->visible) drawn(*n, at, clip);
            }
        } else {
            // Here from points one past the covering node; decrementing it makes that node the
            // first one drawn.
            --from;
        }
        for (std::size_t i = from; i < a.windowed.size(); ++i) {
            if (a.windowed[i]->visible) windowed(*a.windowed[i], at, clip);
        }
    }

    // The client area, which has no owner, shows the form's back colour and picture. A picture box
    // is filled white and then shows its surface picture; a frame shows its back colour and edge.
    void ownPixels(const Area& a, Point at, const Rect& clip) {
        if (!a.owner) return background(clip);
        Node& owner = *a.owner;
        if (owner.kind == Kind::PictureBox) {
            // The box's picture is made on demand, and only while the box is shown.
            canvas.prepare(owner);
            const Rect inner = out(Rect(at, owner.innerRect().size())).intersected(clip);
            paint::fillRect(target, inner, inner, kWhite);
            const Picture& picture = owner.surface.picture();
            if (picture.isNull()) return;
            // The picture keeps its own size times the factor, anchored at the inner top left. A
            // smaller picture leaves white around it; a larger one is cut off by inner.
            const Rect placed = out(Rect(at, picture.size()));
            canvas.scalerFor(picture.size(), placed.size())
                .scaleInto(target, inner, picture, placed.topLeft());
        } else if (owner.kind == Kind::GroupFrame) {
            const Rect r = out(Rect(at, owner.rect.size()));
            paint::fillRect(target, clip, r, owner.backColor);
            const int w = lineWidth();
            if (owner.frameBorder == FrameBorder::Flat) {
                paint::edge(target, clip, r, w, kShadow, kShadow);
            } else {
                // Etched: a shadow line with a highlight line just inside it.
                paint::edge(target, clip, r.adjusted(0, 0, -w, -w), w, kShadow, kShadow);
                paint::edge(target, clip, r.adjusted(w, w, 0, 0), w, kHighlight, kHighlight);
            }
        }
    }

    // The form's picture is fetched and scaled band by band. For example, output rows 0 to 499 are
    // done as rows 0–191, 192–383 and 384–499 (116 rows), each band pulling only the source rows
    // its scaler needs.
    void background(const Rect& clip) {
        paint::fillRect(target, clip, clip, canvas.backColor_);
        const PartialPicture& picture = canvas.picture_;
        if (!picture.part || picture.size.isEmpty()) return;
        const Rect placed = out(Rect(Point{0, 0}, picture.size));
        const Scaler& scaler = canvas.scalerFor(picture.size, placed.size());
        const Rect need = clip.intersected(placed);
        for (int top = need.top(); top <= need.bottom(); top += kBandRows) {
            const Rect band(need.left(), top, need.width(),
                            std::min(kBandRows, need.bottom() + 1 - top));
            const Rect source = scaler.neededFor(band.translated(-placed.left(), -placed.top()))
                                    .intersected(Rect(Point{0, 0}, picture.size));
            if (source.isEmpty()) continue;
            const Picture part = picture.part(source);
            // A part that comes back at the wrong size, for instance because the picture could not
            // be made, is skipped and leaves the back colour showing.
            if (part.size() != source.size()) continue;
            scaler.scalePartInto(target, band, part, source.topLeft(), placed.topLeft());
        }
    }

    // A picture box draws its border here and then its area, clipped to the box's inner output
    // rect. A frame's edge is drawn by ownPixels when its area paints. Native controls are not
    // drawn at all, because the platform draws them.
    void windowed(const Node& node, Point at, const Rect& clip) {
        const Rect outer = out(node.rect.translated(at.x, at.y));
        const Rect c = clip.intersected(outer);
        if (c.isEmpty()) return;
        if (node.kind == Kind::PictureBox) {
            const int w = lineWidth();
            if (node.boxBorder == Border::Flat) {
                paint::edge(target, c, outer, w, kBlack, kBlack);
            } else if (node.boxBorder == Border::Sunken) {
                paint::edge(target, c, outer, w, kShadow, kHighlight);
                paint::edge(target, c, outer.adjusted(w, w, -w, -w), w, kDarkShadow, kLight);
            }
            const Rect inner = node.innerRect().translated(at.x, at.y);
            area(node.area, inner.topLeft(), c.intersected(out(inner)));
        } else if (node.kind == Kind::GroupFrame) {
            area(node.area, Point{at.x + node.rect.left(), at.y + node.rect.top()}, c);
        }
    }

    void drawn(const Node& node, Point at, const Rect& clip) {
        const Rect client = node.rect.translated(at.x, at.y);
        const Rect r = out(client);
        switch (node.kind) {
            case Kind::Label: {
                if (node.caption.empty()) return;
                const Rect c = clip.intersected(r);
                if (c.isEmpty()) return;
                // A label without its own font uses the application's default.
                const Font font = node.font.value_or(canvas.defaultFont());
                // Text is sized by the smaller factor so that it fits on both axes.
                const TextStyle style = canvas.textStyle(font, std::min(fx, fy));
                // When fitLeast is positive, the caption goes through drawTextOnOneLine inside the
                // rect, narrowed by fitInset client pixels on the left and the right.
                if (node.fitLeast > 0) {
                    const Rect inset = out(client.adjusted(node.fitInset, 0, -node.fitInset, 0));
                    drawTextOnOneLine(target, inset, c, node.caption, style, node.fitLeast,
                                      node.foreColor, node.align);
                    return;
                }
                drawText(target, r, c, node.caption, style, node.foreColor, node.align);
                return;
            }
            case Kind::Shape: {
                const Rect c = clip.intersected(r);
                if (c.isEmpty()) return;
                // The radius is worked out in whole client pixels and then scaled by fx only. For
                // example, a 40×25 shape gets 25/6 = 4, which at factor 2 is 8 output pixels.
                const double radius =
                    double(std::min(client.width(), client.height()) / kCornerDivisor) * fx;
                const paint::RectF outer{double(r.left()), double(r.top()),
                                         double(r.left() + r.width()),
                                         double(r.top() + r.height())};
                // A negative border width counts as none. Otherwise the border colour fills the
                // whole outer shape and the fill is drawn over it, inset by bw, leaving a ring.
                const double bw = std::max(0, node.borderWidth) * fx;
                if (bw > 0) paint::roundRect(target, c, outer, radius, node.borderColor);
                const paint::RectF inner{outer.left + bw, outer.top + bw, outer.right - bw,
                                         outer.bottom - bw};
                paint::roundRect(target, c, inner, std::max(0.0, radius - bw), node.fillColor);
                return;
            }
            case Kind::Line: {
                // Pixel centres of the line's ends, in output pixels.
                const auto centre = [&](Point p) {
                    return paint::PointF{offset.x + (client.left() + p.x + 0.5) * fx,
                                         offset.y + (client.top() + p.y + 0.5) * fy};
                };
                // The line is never narrower than one output pixel; above factor 1 it is as wide
                // as the smaller factor.
                paint::line(target, clip, centre(node.from), centre(node.to),
                            std::min(fx, fy) < 1 ? 1.0 : std::min(fx, fy), node.lineColor);
                return;
            }
            default:
                return;
        }
    }
};

Canvas::Canvas(backend::Window& window, Size clientSize)
    : window_(window), clientSize_(clientSize) {}

// Without an Application the result is a default Font, which is 9 point with an empty face.
Font Canvas::defaultFont() const {
    const Application* app = Application::instance();
    return app ? app->defaultFont() : Font{};
}

// For example, 9 points at factor 1 gives 9 × 96/72 = 12 pixels, and at factor 2 it gives 24.
// Without an Application the style is default-built.
TextStyle Canvas::textStyle(const Font& font, double factor) const {
    Application* app = Application::instance();
    const double pixels = font.pointSize * kPixelsPerPoint * factor;
    if (!app) return {};
    return app->textStyle(font, pixels);
}

// The lookup is a linear search keyed by source and output size. A returned reference stays valid
// until layOut clears the cache.
const Scaler& Canvas::scalerFor(Size source, Size scaled) {
    for (const auto& s : scalers_) {
        if (s->source() == source && s->scaled() == scaled) return *s;
    }
    scalers_.push_back(std::make_unique<Scaler>(source, scaled));
    return *scalers_.back();
}

void Canvas::setClientSize(Size size) {
    clientSize_ = size;
    invalidateAll();
}

// The canvas owns every node. A new node joins the end of its parent area's list, which makes it
// frontmost: painting runs from the start of the list and hit testing from the end.
Node& Canvas::add(std::unique_ptr<Node> node) {
    Node& ref = *node;
    nodes_.push_back(std::move(node));
    Area& area = *ref.parent;
    (ref.isDrawn() ? area.drawn : area.windowed).push_back(&ref);
    placeNative(ref);
    invalidateNode(ref);
    return ref;
}

// Bringing a node to the front moves it to the list's end, so it is painted last and hit first;
// sending it to the back puts it at the start.
void Canvas::restack(Node& node, bool front) {
    std::vector<Node*>& list = node.isDrawn() ? node.parent->drawn : node.parent->windowed;
    list.erase(std::remove(list.begin(), list.end(), &node), list.end());
    if (front) {
        list.push_back(&node);
    } else {
        list.insert(list.begin(), &node);
    }
    invalidateNode(node);
}

void Canvas::setBackColor(Color color) {
    backColor_ = color;
    invalidateAll();
}

void Canvas::setPicture(PartialPicture picture) {
    picture_ = std::move(picture);
    invalidateAll();
}

// This adds up the inner top lefts of every owner up to the client. For example, a node at (3,4)
// inside a frame whose rect is at (10,20) lies at (13,24) in the client.
Point Canvas::origin(const Area& area) const {
    if (!area.owner) return {0, 0};
    const Node& owner = *area.owner;
    const Point outer = origin(*owner.parent);
    const Rect inner = innerOf(owner);
    return {outer.x + inner.left(), outer.y + inner.top()};
}

Rect Canvas::clientRect(const Node& node) const {
    const Point at = origin(*node.parent);
    return node.rect.translated(at.x, at.y);
}

// A node counts as shown only when it and every owner above it are visible.
bool Canvas::shown(const Node& node) const {
    for (const Node* n = &node; n; n = n->parent->owner) {
        if (!n->visible) return false;
    }
    return true;
}

// Each enclosing owner's inner rect and the client bounds cut the result, so a child sticking out
// of its box is not counted.
Rect Canvas::visibleRect(const Node& node) const {
    Rect r = clientRect(node);
    for (const Area* area = node.parent; area->owner; area = area->owner->parent) {
        const Node& owner = *area->owner;
        const Point at = origin(*owner.parent);
        r = r.intersected(innerOf(owner).translated(at.x, at.y));
    }
    return r.intersected(Rect(Point{0, 0}, clientSize_));
}

// In full screen the client is letterboxed into the window's whole output. Otherwise it fills the
// client size times the window scale; 320×240 at scale 1.25 becomes 400×300.
void Canvas::layOut(bool fullScreen) {
    if (fullScreen) {
        view_ = Letterbox(clientSize_, window_.outputSize());
    } else {
        const double scale = window_.scale();
        view_ = Letterbox(clientSize_, Size{int(std::lround(clientSize_.width * scale)),
                                            int(std::lround(clientSize_.height * scale))});
    }
    // Every cached scaler is tied to an output size, so a new factor makes them all stale.
    if (factor_ != view_.factor()) scalers_.clear();
    factor_ = view_.factor();
    const Size output = fullScreen ? window_.outputSize() : view_.screen();
    if (buffer_.size() != output) buffer_ = Picture(output.width, output.height);
    placeAllNative();
    window_.invalidate(Rect(Point{0, 0}, output));
}

Rect Canvas::toOutput(const Rect& r) const {
    const Rect picture = view_.picture();
    if (clientSize_.isEmpty()) return {};
    return Mapping::onto(clientSize_, picture).out(r);
}

// The rect is clipped to the client and mapped to output. When scaled, it is widened by the margin
// and clipped to the picture, so the letterbox bands are never repainted for it.
Rect Canvas::outputToRepaint(const Rect& r) const {
    const Rect c = r.intersected(Rect(Point{0, 0}, clientSize_));
    if (c.isEmpty()) return {};
    // Unscaled, every control paints inside its own pixels.
    const int margin = view_.unscaled() ? 0 : kRepaintMargin;
    return toOutput(c).adjusted(-margin, -margin, margin, margin).intersected(view_.picture());
}

void Canvas::invalidate(const Rect& r) {
    const Rect o = outputToRepaint(r);
    if (!o.isEmpty()) window_.invalidate(o);
}

// This covers the whole buffer, the letterbox bands included.
void Canvas::invalidateAll() { window_.invalidate(Rect(Point{0, 0}, buffer_.size())); }

void Canvas::repaintNow(const Rect& r) {
    const Rect o = outputToRepaint(r);
    if (!o.isEmpty()) window_.repaintNow(o);
}

// If making the picture throws, the surface stays null, so the next paint of the shown box tries
// to make it again.
void Canvas::prepare(Node& node) {
    if (!node.makePicture || !node.surface.isNull() || !shown(node)) return;
    try {
        node.surface = Surface(node.makePicture());
    } catch (const std::exception&) {
        // A picture that cannot be made leaves the box white.
    }
}

void Canvas::invalidateNode(const Node& node) { invalidate(visibleRect(node)); }

// Native controls are placed in output pixels, their fonts are sized for the current factor, and
// they are hidden while any owner is hidden. The same is then done for the node's windowed
// children.
void Canvas::placeNative(Node& node) {
    if (backend::NativeControl* native = node.native()) {
        native->setGeometry(toOutput(clientRect(node)));
        if (node.font)
            native->setFont(*node.font, node.font->pointSize * kPixelsPerPoint * factor_);
        native->setVisible(shown(node));
    }
    for (Node* child : node.area.windowed) placeNative(*child);
}

void Canvas::placeAllNative() {
    for (Node* node : client_.windowed) placeNative(*node);
}

// The whole clip is filled black first; then only its part inside the picture is drawn, with the
// client mapped onto that picture rect.
void Canvas::paint(const Rect& part) {
    const Rect all(Point{0, 0}, buffer_.size());
    const Rect clip = part.intersected(all);
    if (clip.isEmpty()) return;
    const Rect picture = view_.picture();
    // Black bands around the picture in full screen.
    paint::fillRect(buffer_, clip, clip, kBlack);
    const Rect inside = clip.intersected(picture);
    if (!inside.isEmpty() && !clientSize_.isEmpty()) {
        Painter painter(*this, buffer_, Mapping::onto(clientSize_, picture));
        painter.area(client_, Point{0, 0}, inside);
    }
    window_.present(buffer_, clip);
}

// The client is drawn at its own size on white. Each shown native control's own grab is then
// copied into its visible rect, scaled first when that grab's size differs from the control's
// client rect.
Picture Canvas::grab() {
    Picture out(clientSize_.width, clientSize_.height, kWhite.pixel());
    Painter painter(*this, out, Mapping{});
    painter.area(client_, Point{0, 0}, out.rect());
    // The native controls draw themselves where they lie.
    for (const auto& node : nodes_) {
        backend::NativeControl* native = node->native();
        if (!native || !shown(*node)) continue;
        const Rect r = visibleRect(*node);
        const Rect whole = clientRect(*node);
        Picture pixels = native->grab();
        if (pixels.size() != whole.size() && !pixels.isNull()) {
            pixels = scaled(pixels, whole.size());
        }
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int sy = y - whole.top();
            if (sy < 0 || sy >= pixels.height()) continue;
            for (int x = r.left(); x <= r.right(); ++x) {
                const int sx = x - whole.left();
                if (sx >= 0 && sx < pixels.width()) out.setPixel(x, y, pixels.pixel(sx, sy));
            }
        }
    }
    for (int y = 0; y < out.height(); ++y) {
        std::uint32_t* row = out.row(y);
        for (int x = 0; x < out.width(); ++x) row[x] |= 0xff000000u;
    }
    return out;
}

// With natives false, native controls are passed over, which is how the form's own mouse handling
// sees the canvas; controlAt passes true.
Node* Canvas::hitTest(Point p, bool natives) {
    return hitTestArea(client_, Point{0, 0}, p, natives);
}

// Window kinds first, front to back, then labels; shapes and lines take no clicks.
Node* Canvas::hitTestArea(const Area& area, Point at, Point p, bool natives) {
    for (auto it = area.windowed.rbegin(); it != area.windowed.rend(); ++it) {
        Node* node = *it;
        // A hidden node is skipped along with all its children.
        if (!node->visible || (node->native() && !natives)) continue;
        if (!node->rect.translated(at.x, at.y).contains(p)) continue;
        const Rect inner = innerOf(*node).translated(at.x, at.y);
        // A point on a box's border returns the box itself. A point inside returns the child there
        // if there is one, and otherwise the box.
        if (inner.contains(p)) {
            if (Node* hit = hitTestArea(node->area, inner.topLeft(), p, natives)) return hit;
        }
        return node;
    }
    for (auto it = area.drawn.rbegin(); it != area.drawn.rend(); ++it) {
        Node* node = *it;
        if (node->visible && node->kind == Kind::Label &&
            node->rect.translated(at.x, at.y).contains(p)) {
            return node;
        }
    }
    return nullptr;
}

}  // namespace tk::core
