// Drawing the credit and the scale bar with Cairo's image surface over the view's pixels.
#include "MapMarks.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace QxMap {
namespace {

// Paints the credit and the scale bar straight into a drawn view's pixel buffer. Each Draw call
// makes its own Canvas, sets the font, measures or computes its layout, and paints translucent
// boxes with dark marks on top. Both must run before EncodeView, which empties the pixels; with no
// pixels, or a row layout Cairo does not share, they return without drawing.
constexpr const char* kFont = "DejaVu Sans";
constexpr double kFontPixels = 11.0;
constexpr double kMargin = 4.0;
constexpr double kPadding = 3.0;
constexpr double kBarHeight = 4.0;

// Owns a Cairo surface and context over the view's pixels; null when the layout is not
// one Cairo draws into.
class Canvas {
 public:
  explicit Canvas(RenderResult& view) {
    cairo_format_t format = view.bitsPerPixel == 16 ? CAIRO_FORMAT_RGB16_565 : CAIRO_FORMAT_RGB24;
    // Cairo needs its own row length: at 16 bits a row of 101 pixels takes 202 bytes, padded to
    // 204. Depths other than 16 are treated as RGB24, which uses four bytes a pixel.
    if (view.pixels.empty() || cairo_format_stride_for_width(format, view.width) != view.stride) {
      return;
    }
    // The surface borrows the view's buffer and does not copy it, so the pixel vector must not be
    // resized or moved while the Canvas lives.
    surface_ = cairo_image_surface_create_for_data(view.pixels.data(), format, view.width,
                                                   view.height, view.stride);
    context_ = cairo_create(surface_);
    // A context made on a failed surface carries the error too, so this one check covers both
    // calls.
    if (cairo_status(context_) != CAIRO_STATUS_SUCCESS) Release();
  }
  ~Canvas() {
    if (context_ != nullptr) cairo_surface_flush(surface_);
    Release();
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* Get() const { return context_; }

 private:
  // Clearing the pointers makes Get return null after a failure and lets the destructor call this
  // again without harm.
  void Release() {
    if (context_ != nullptr) cairo_destroy(context_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    context_ = nullptr;
    surface_ = nullptr;
  }
  cairo_surface_t* surface_ = nullptr;
  cairo_t* context_ = nullptr;
};

void SetFont(cairo_t* cr) {
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontPixels);
}

// A text on a light box, its left edge at x and its baseline at y.
void BoxedText(cairo_t* cr, const char* text, double x, double y) {
  // Uses the font already set on the context, so SetFont must come first. The box runs from 11
  // pixels above the baseline to 4 below it.
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.8);
  cairo_rectangle(cr, x - kPadding, y - kFontPixels, extents.x_advance + 2 * kPadding,
                  kFontPixels + kPadding + 1);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text);
}

}  // namespace

const char MapMarks::kAttribution[] = "\xC2\xA9 OpenStreetMap contributors";

double MapMarks::BarMetres(double metresPerPixel, double maxPixels) {
  // Written as negated comparisons so that NaN is refused as well.
  if (!(metresPerPixel > 0) || !(maxPixels > 0)) return 0;
  double most = metresPerPixel * maxPixels;
  if (most < 1) return 0;
  // With 2 metres per pixel and 200 pixels, at most 400 metres fit: the power is 100, 500 is too
  // long, and 200 is returned.
  double power = std::pow(10.0, std::floor(std::log10(most)));
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= most) return step * power;
  }
  // Reached only if rounding in the logarithm leaves the power just above the limit.
  return power;
}

std::string MapMarks::LengthText(double metres) {
  char text[32];
  if (metres >= 1000) {
    std::snprintf(text, sizeof text, "%g km", metres / 1000);
  } else {
    std::snprintf(text, sizeof text, "%g m", metres);
  }
  return text;
}

void MapMarks::DrawAttribution(RenderResult& view) {
  Canvas canvas(view);
  cairo_t* cr = canvas.Get();
  if (cr == nullptr) return;
  SetFont(cr);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, kAttribution, &extents);
  // Subtracting the text's advance and the padding leaves the box's right edge exactly kMargin
  // from the view's edge.
  double x = view.width - kMargin - kPadding - extents.x_advance;
  double y = view.height - kMargin - kPadding;
  BoxedText(cr, kAttribution, x, y);
}

void MapMarks::DrawScaleBar(RenderResult& view) {
  double metres = BarMetres(view.scale, view.width / 4.0);
  if (metres <= 0) return;
  Canvas canvas(view);
  cairo_t* cr = canvas.Get();
  if (cr == nullptr) return;
  SetFont(cr);
  // A positive length implies a positive scale, so the division is sound. A view 800 pixels wide
  // at 2 metres per pixel gets a 200 metre bar, 100 pixels long.
  double pixels = std::round(metres / view.scale);
  double x = kMargin + kPadding;
  double bottom = view.height - kMargin - kPadding;
  std::string text = LengthText(metres);
  // The bar with its end ticks, white under black so that it shows on any map.
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.8);
  cairo_rectangle(cr, x - kPadding, bottom - kBarHeight - kPadding, pixels + 2 * kPadding,
                  kBarHeight + 2 * kPadding);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_rectangle(cr, x, bottom - kBarHeight, pixels, kBarHeight);
  cairo_fill(cr);
  // The baseline lies 11 pixels above the bar's bottom, so the label's box ends where the bar's
  // box begins and the translucent whites do not overlap.
  BoxedText(cr, text.c_str(), x, bottom - kBarHeight - 2 * kPadding - 1);
}

}  // namespace QxMap
