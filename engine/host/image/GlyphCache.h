// Label texts laid out once: Pango shapes a text in the label font (so that ß, Ü, É and
// every other script come out right) and measures it, which is all that placing a label
// needs; its outlines are rasterised into masks only when a label of it is drawn, once,
// and each later drawing of the same text only lays them onto the image.
#ifndef QX_HOST_GLYPH_CACHE_H
#define QX_HOST_GLYPH_CACHE_H

#include <string>
#include <unordered_map>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

namespace QxHost {

// One glyph of a text, placed in the text's layout: it covers [x, x + advance) along the
// line of text, its baseline at y. Its outline is made only for its masks.
struct GlyphPiece {
  PangoFont* font = nullptr;  // a reference held by the cache
  PangoGlyphInfo glyph{};
  double x = 0.0;
  double y = 0.0;
  double advance = 0.0;
  // Masks of the glyph alone, made when the text first follows a curve; their top left
  // corner lies the text's mask margin up and left of (x, 0).
  cairo_surface_t* textMask = nullptr;
  cairo_surface_t* haloMask = nullptr;
};

// One laid-out text, with its top left corner at (0, 0): its extents, and once a label of
// it is drawn, the text and its halo rasterised as alpha masks of the text's box plus a
// margin (the outline itself is not kept).
struct TextShape {
  double width = 0.0;   // logical extents, pixels
  double height = 0.0;
  // Null until PrepareTextMasks.
  cairo_surface_t* textMask = nullptr;
  cairo_surface_t* haloMask = nullptr;
  double maskMargin = 0.0;  // the masks' top left corner lies this far up and left of (0, 0)
  double haloWidth = 0.0;
  std::vector<GlyphPiece> glyphs;  // in visual order, for a text that follows a curve
  // What the text is laid out again from when its masks are made.
  std::string font;
  double size = 0.0;
  bool bold = false;
  std::string shown;  // the text as Pango takes it
};

class GlyphCache {
 public:
  GlyphCache() = default;
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The shape of `text` in the font family `font` at `size` pixels, measured, for a halo
  // of `haloWidth` pixels; null for an empty text or when Pango cannot lay it out. The
  // shape lives until the next Get or Clear.
  TextShape* Get(const std::string& font, double size, bool bold, double haloWidth,
                 const std::string& text);
  // Makes the masks of the whole text of a shape from this cache, unless it has them;
  // false when Pango or Cairo cannot.
  bool PrepareTextMasks(TextShape& shape);
  // Makes the masks of each glyph of a shape from this cache; false when Cairo cannot.
  bool PrepareGlyphMasks(TextShape& shape, double haloWidth);
  void Clear();

  // The most shapes and bytes the cache holds. A map shows a few hundred distinct texts
  // among many thousand candidates; past either limit the cache starts afresh before the
  // next shape is made, so that panning across a large data set does not keep the shapes
  // of every name it has passed. A shape that was only measured is small: the count
  // allows the candidates of several drawings.
  static constexpr std::size_t kMaxShapes = 65536;
  static constexpr std::size_t kMaxShapeBytes = 16u << 20;
  void SetLimits(std::size_t shapes, std::size_t bytes) {
    maxShapes_ = shapes;
    maxBytes_ = bytes;
  }
  std::size_t Count() const { return shapes_.size(); }
  std::size_t Bytes() const { return bytes_; }

 private:
  bool Prepare();
  // Sets the layout's font and text.
  void SetLayout(const std::string& font, double size, bool bold, const std::string& shown);

  cairo_surface_t* scratch_ = nullptr;
  cairo_t* context_ = nullptr;
  PangoFontMap* fontMap_ = nullptr;  // owned by this cache, used by one thread at a time
  PangoContext* pango_ = nullptr;
  PangoLayout* layout_ = nullptr;
  std::unordered_map<std::string, TextShape> shapes_;
  std::size_t bytes_ = 0;  // held by the shapes: outlines, masks and keys
  std::size_t maxShapes_ = kMaxShapes;
  std::size_t maxBytes_ = kMaxShapeBytes;
};

}  // namespace QxHost

#endif  // QX_HOST_GLYPH_CACHE_H
