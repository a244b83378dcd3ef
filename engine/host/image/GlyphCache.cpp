// Text shaping with Pango on a scratch Cairo context; masks kept per font, size and text
// until the cache grows too large.
#include "GlyphCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QxHost {
namespace {

// Texts longer than any name of the source data (255 characters), or wider in pixels than
// any image, are not labelled: a damaged file's text of many thousand characters would
// take a drawing seconds to shape and rasterise, and could never be placed.
constexpr std::size_t kMaxTextBytes = 1024;
constexpr double kMaxTextWidth = 8192.0;

// Pango takes valid UTF-8 only (and warns about anything else): a damaged file's invalid
// bytes are shown as U+FFFD.
std::string ValidText(const std::string& text) {
  const gssize size = static_cast<gssize>(text.size());
  if (g_utf8_validate(text.data(), size, nullptr)) return text;
  gchar* valid = g_utf8_make_valid(text.data(), size);
  std::string out = valid != nullptr ? valid : "";
  g_free(valid);
  return out;
}

std::size_t BytesOf(cairo_surface_t* mask) {
  if (mask == nullptr) return 0;
  return static_cast<std::size_t>(cairo_image_surface_get_stride(mask)) *
         static_cast<std::size_t>(cairo_image_surface_get_height(mask));
}

// An alpha mask of an outline, filled or stroked `halo` pixels wide: the window of width
// `width` from `x0` and of the text's height, with `margin` pixels around it.
cairo_surface_t* Rasterise(const cairo_path_t* path, double x0, double width, double height,
                           double margin, double halo) {
  const int w = static_cast<int>(std::ceil(width + 2.0 * margin));
  const int h = static_cast<int>(std::ceil(height + 2.0 * margin));
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(1, w), std::max(1, h));
  cairo_t* cr = cairo_create(mask);
  cairo_translate(cr, margin - x0, margin);
  cairo_append_path(cr, path);
  if (halo > 0.0) {
    cairo_set_line_width(cr, halo);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return nullptr;
  }
  return mask;
}

}  // namespace

GlyphCache::~GlyphCache() {
  Clear();
  if (layout_ != nullptr) g_object_unref(layout_);
  if (pango_ != nullptr) g_object_unref(pango_);
  if (fontMap_ != nullptr) g_object_unref(fontMap_);
  if (context_ != nullptr) cairo_destroy(context_);
  if (scratch_ != nullptr) cairo_surface_destroy(scratch_);
}

void GlyphCache::Clear() {
  for (auto& entry : shapes_) {
    if (entry.second.textMask != nullptr) cairo_surface_destroy(entry.second.textMask);
    if (entry.second.haloMask != nullptr) cairo_surface_destroy(entry.second.haloMask);
    for (GlyphPiece& piece : entry.second.glyphs) {
      if (piece.font != nullptr) g_object_unref(piece.font);
      if (piece.textMask != nullptr) cairo_surface_destroy(piece.textMask);
      if (piece.haloMask != nullptr) cairo_surface_destroy(piece.haloMask);
    }
  }
  shapes_.clear();
  bytes_ = 0;
}

bool GlyphCache::Prepare() {
  if (layout_ != nullptr) return true;
  // An unbounded surface: Pango leaves out glyphs that fall outside a bounded target.
  scratch_ = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
  context_ = cairo_create(scratch_);
  if (cairo_status(context_) != CAIRO_STATUS_SUCCESS) return false;
  // A font map of the cache's own, not the calling thread's default one: an image may be
  // drawn on another thread later while its first thread goes on drawing others, and a
  // font map must not be used by two threads at once.
  if (fontMap_ == nullptr) fontMap_ = pango_cairo_font_map_new();
  if (fontMap_ == nullptr) return false;
  pango_ = pango_font_map_create_context(fontMap_);
  if (pango_ == nullptr) return false;
  pango_cairo_update_context(context_, pango_);
  // Outlines are drawn turned and moved: lay them out without hinting to the pixel grid.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(pango_, options);
  cairo_font_options_destroy(options);
  layout_ = pango_layout_new(pango_);
  return layout_ != nullptr;
}

TextShape* GlyphCache::Get(const std::string& font, double size, bool bold, double haloWidth,
                                 const std::string& text) {
  if (text.empty() || text.size() > kMaxTextBytes || !(size > 0.0) || size > 500.0) return nullptr;
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%.2f|%d|%.2f|", size, bold ? 1 : 0, haloWidth);
  std::string key = prefix + font + '|' + text;
  auto found = shapes_.find(key);
  if (found != shapes_.end()) return &found->second;
  if (!Prepare()) return nullptr;
  if (shapes_.size() >= maxShapes_ || bytes_ >= maxBytes_) Clear();

  const std::string shown = ValidText(text);
  SetLayout(font, size, bold, shown);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  if (logical.width / static_cast<double>(PANGO_SCALE) > kMaxTextWidth) return nullptr;

  TextShape shape;
  shape.width = logical.width / static_cast<double>(PANGO_SCALE);
  shape.height = logical.height / static_cast<double>(PANGO_SCALE);
  // Glyphs may reach a little beyond their logical box (italics, accents).
  shape.maskMargin = std::ceil(haloWidth) + 2.0;
  shape.haloWidth = haloWidth;
  shape.font = font;
  shape.size = size;
  shape.bold = bold;
  shape.shown = shown;
  // Each glyph where the whole layout put it; its outline is made when the text first
  // follows a curve, as most texts never do.
  PangoLayoutIter* iter = pango_layout_get_iter(layout_);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (run == nullptr) continue;
    PangoRectangle runLogical;
    pango_layout_iter_get_run_extents(iter, nullptr, &runLogical);
    double x = (runLogical.x - logical.x) / static_cast<double>(PANGO_SCALE);
    const double y = (pango_layout_iter_get_baseline(iter) - logical.y) / static_cast<double>(PANGO_SCALE);
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      GlyphPiece piece;
      piece.font = PANGO_FONT(g_object_ref(run->item->analysis.font));
      piece.glyph = run->glyphs->glyphs[i];
      piece.x = x;
      piece.y = y;
      piece.advance = piece.glyph.geometry.width / static_cast<double>(PANGO_SCALE);
      shape.glyphs.push_back(piece);
      x += piece.advance;
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  bytes_ += key.size() + sizeof shape + shape.font.size() + shape.shown.size() +
            shape.glyphs.size() * sizeof(GlyphPiece);
  auto inserted = shapes_.emplace(std::move(key), shape);
  return &inserted.first->second;
}

// Lays the text out again as Get did and rasterises the outline of the whole of it.
bool GlyphCache::PrepareTextMasks(TextShape& shape) {
  if (shape.textMask != nullptr && shape.haloMask != nullptr) return true;
  if (!Prepare()) return false;
  SetLayout(shape.font, shape.size, shape.bold, shape.shown);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  cairo_new_path(context_);
  cairo_move_to(context_, -logical.x / static_cast<double>(PANGO_SCALE),
                -logical.y / static_cast<double>(PANGO_SCALE));
  pango_cairo_layout_path(context_, layout_);
  cairo_path_t* outline = cairo_copy_path(context_);
  cairo_new_path(context_);
  if (outline == nullptr || outline->status != CAIRO_STATUS_SUCCESS) {
    if (outline != nullptr) cairo_path_destroy(outline);
    return false;
  }
  for (cairo_surface_t** mask : {&shape.textMask, &shape.haloMask}) {
    if (*mask == nullptr) continue;
    bytes_ -= std::min(bytes_, BytesOf(*mask));
    cairo_surface_destroy(*mask);
    *mask = nullptr;
  }
  shape.textMask = Rasterise(outline, 0.0, shape.width, shape.height, shape.maskMargin, 0.0);
  shape.haloMask =
      Rasterise(outline, 0.0, shape.width, shape.height, shape.maskMargin, shape.haloWidth);
  cairo_path_destroy(outline);
  bytes_ += BytesOf(shape.textMask) + BytesOf(shape.haloMask);
  return shape.textMask != nullptr && shape.haloMask != nullptr;
}

void GlyphCache::SetLayout(const std::string& font, double size, bool bold,
                           const std::string& shown) {
  PangoFontDescription* description = pango_font_description_from_string(font.c_str());
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout_, description);
  pango_font_description_free(description);
  pango_layout_set_text(layout_, shown.c_str(), static_cast<int>(shown.size()));
}

bool GlyphCache::PrepareGlyphMasks(TextShape& shape, double haloWidth) {
  if (!Prepare()) return false;
  PangoGlyphString* one = pango_glyph_string_new();
  pango_glyph_string_set_size(one, 1);
  bool made = true;
  for (GlyphPiece& piece : shape.glyphs) {
    if (piece.textMask != nullptr && piece.haloMask != nullptr) continue;
    one->glyphs[0] = piece.glyph;
    one->log_clusters[0] = 0;
    cairo_new_path(context_);
    cairo_move_to(context_, piece.x, piece.y);
    pango_cairo_glyph_string_path(context_, piece.font, one);
    cairo_path_t* outline = cairo_copy_path(context_);
    cairo_new_path(context_);
    if (outline == nullptr || outline->status != CAIRO_STATUS_SUCCESS) {
      if (outline != nullptr) cairo_path_destroy(outline);
      made = false;
      break;
    }
    for (cairo_surface_t** mask : {&piece.textMask, &piece.haloMask}) {
      if (*mask == nullptr) continue;
      bytes_ -= std::min(bytes_, BytesOf(*mask));
      cairo_surface_destroy(*mask);
      *mask = nullptr;
    }
    piece.textMask = Rasterise(outline, piece.x, piece.advance, shape.height, shape.maskMargin, 0.0);
    piece.haloMask =
        Rasterise(outline, piece.x, piece.advance, shape.height, shape.maskMargin, haloWidth);
    cairo_path_destroy(outline);
    bytes_ += BytesOf(piece.textMask) + BytesOf(piece.haloMask);
    if (piece.textMask == nullptr || piece.haloMask == nullptr) {
      made = false;
      break;
    }
  }
  pango_glyph_string_free(one);
  return made;
}

}  // namespace QxHost
