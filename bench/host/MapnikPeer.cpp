// Mapnik beside the map image: the feature copy for its sqlite plug-in and one map per
// benchmarked view, styled from the same style entries as the engine's drawing.
#include "MapnikPeer.h"

#if defined(QX_HAVE_MAPNIK)

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <mapnik/agg_renderer.hpp>
#include <mapnik/datasource_cache.hpp>
#include <mapnik/font_engine_freetype.hpp>
#include <mapnik/image.hpp>
#include <mapnik/image_util.hpp>
#include <mapnik/load_map.hpp>
#include <mapnik/map.hpp>

#include "ConfigFile.h"
#include "GeometryCodec.h"
#include "MapFormat.h"
#include "Style.h"
#include "StyleConfig.h"

namespace QxHostBench {
namespace {

// Copies the features of a map file into a scratch SQLite file and has Mapnik draw them from
// there. Prepare does the one-time work: it reads the style, decodes and projects each feature,
// stores one row per feature with separate drawing columns for each view, and then loads one
// Mapnik map per view from generated XML. Draw renders one of those maps into a single shared
// image and WritePng saves whatever that image holds, so both need a Prepare that returned true.
// Without QX_HAVE_MAPNIK, stubs stand in whose Prepare fails.
constexpr double kPi = 3.14159265358979323846;
// Web Mercator's (EPSG:3857) sphere, as Mapnik projects: a definition of that projection,
// not the Earth the engine measures on.
constexpr double kWebMercatorRadius = 6378137.0;
// Upper limit of a line's width in pixels; the casing is added on top of it.
constexpr double kMaxLineWidth = 48.0;
// In the order of the feature kinds 1 to 3, because Prepare picks the table and its statements
// with kind - 1.
const char* const kTables[3] = {"points", "lines", "areas"};

// Degrees of longitude to projected metres; 180 gives about 20,037,508.
double MercX(double lon) { return kWebMercatorRadius * lon * kPi / 180.0; }
// Degrees of latitude to projected metres. Dividing by 360 halves the angle while turning it into
// radians. The equator gives 0, and the value grows without limit towards the poles.
double MercY(double lat) { return kWebMercatorRadius * std::log(std::tan(kPi / 4.0 + lat * kPi / 360.0)); }

// Takes channels from 0 to 1 and rounds them to bytes, so 0.5 becomes 127.5 and then 80 in
// hexadecimal.
std::string Hex(const QxHost::Color& c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(std::lround(c.r * 255)),
                static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
  return text;
}

// Appends the bytes as they lie in memory. Wkb marks its output as little-endian, so this relies
// on a host with that byte order.
void PutU32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutDouble(std::string& out, double v) { out.append(reinterpret_cast<const char*>(&v), 8); }

// WKB (little-endian) of a geometry in EPSG:3857: a point, a (multi)line or a
// (multi)polygon whose counter-clockwise rings begin polygons and clockwise ones are holes.
std::string Wkb(int kind, const QxHost::Geometry& g) {
  std::vector<std::vector<std::pair<double, double>>> rings;
  // Start of the current ring within g.points, where the rings lie end to end: with ring sizes 4
  // and 5 the second ring starts at point 4.
  std::size_t first = 0;
  for (std::uint32_t n : g.ringSizes) {
    std::vector<std::pair<double, double>> ring;
    for (std::uint32_t i = 0; i < n; ++i) {
      const QxHost::FixedPoint& p = g.points[first + i];
      ring.emplace_back(MercX(QxHost::ToDegrees(p.lon)), MercY(QxHost::ToDegrees(p.lat)));
    }
    first += n;
    rings.push_back(std::move(ring));
  }
  std::string out;
  auto ringBody = [&](const std::vector<std::pair<double, double>>& ring) {
    PutU32(out, static_cast<std::uint32_t>(ring.size()));
    for (const auto& p : ring) {
      PutDouble(out, p.first);
      PutDouble(out, p.second);
    }
  };
  // A point is written from the first vertex alone, so the geometry must hold a first ring with at
  // least one point.
  if (kind == QxHost::kKindPoint) {
    out.push_back(1);
    PutU32(out, 1);
    PutDouble(out, rings[0][0].first);
    PutDouble(out, rings[0][0].second);
  } else if (kind == QxHost::kKindLine) {
    out.push_back(1);
    // Type 5 is a multi-line, used even for a single line. Each part repeats the byte order mark
    // and its own type, 2.
    PutU32(out, 5);
    PutU32(out, static_cast<std::uint32_t>(rings.size()));
    for (const auto& ring : rings) {
      out.push_back(1);
      PutU32(out, 2);
      ringBody(ring);
    }
  } else {
    // Each entry lists the indexes of one polygon's rings, the outer ring first.
    std::vector<std::vector<std::size_t>> polygons;
    for (std::size_t r = 0; r < rings.size(); ++r) {
      // Twice the signed area by the shoelace sum, positive for counter-clockwise. The triangle
      // (0,0), (1,0), (1,1), (0,0) sums to 1. The closing edge counts only if the last point
      // repeats the first.
      double area = 0.0;
      const auto& ring = rings[r];
      for (std::size_t i = 1; i < ring.size(); ++i) {
        area += ring[i - 1].first * ring[i].second - ring[i].first * ring[i - 1].second;
      }
      // The first ring begins a polygon whatever its direction, so a hole always has one to join.
      // Rings with the signs +, -, -, + become {0, 1, 2} and {3}.
      if (area >= 0.0 || polygons.empty()) polygons.push_back({r});
      else polygons.back().push_back(r);
    }
    out.push_back(1);
    // Type 6 is a multi-polygon, and each part is a complete polygon of type 3 with its own ring
    // count.
    PutU32(out, 6);
    PutU32(out, static_cast<std::uint32_t>(polygons.size()));
    for (const auto& polygon : polygons) {
      out.push_back(1);
      PutU32(out, 3);
      PutU32(out, static_cast<std::uint32_t>(polygon.size()));
      for (std::size_t r : polygon) ringBody(rings[r]);
    }
  }
  return out;
}

// Runs one or more statements and changes error only on failure. The message belongs to SQLite's
// allocator, hence sqlite3_free, which accepts null.
bool Exec(sqlite3* db, const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message != nullptr ? message : "sqlite error";
  sqlite3_free(message);
  return false;
}

// Describes one table of the copy to Mapnik. The field names here must agree with the columns that
// Prepare creates, and extent is given in projected metres.
std::string Datasource(const std::string& file, const char* table, const std::string& extent) {
  std::ostringstream x;
  x << "<Datasource><Parameter name=\"type\">sqlite</Parameter>"
    << "<Parameter name=\"file\">" << file << "</Parameter>"
    << "<Parameter name=\"table\">" << table << "</Parameter>"
    << "<Parameter name=\"geometry_field\">geometry</Parameter>"
    << "<Parameter name=\"key_field\">id</Parameter>"
    << "<Parameter name=\"wkb_format\">generic</Parameter>"
    << "<Parameter name=\"use_spatial_index\">true</Parameter>"
    << "<Parameter name=\"extent\">" << extent << "</Parameter></Datasource>";
  return x.str();
}

}  // namespace

// What Prepare leaves for drawing: the maps in the order of the views, and one image that each
// Draw paints over.
struct MapnikPeer::State {
  int width = 0;
  int height = 0;
  std::vector<std::unique_ptr<mapnik::Map>> maps;
  std::vector<BenchView> views;
  std::unique_ptr<mapnik::image_rgba8> image;
};

// Defined here rather than in the header because destroying a State needs its full definition.
MapnikPeer::MapnikPeer() = default;
MapnikPeer::~MapnikPeer() = default;

// Lets a caller tell a failed Prepare from a build without Mapnik; Open reports the error text
// only in the first case.
bool HaveMapnik() { return true; }

// Works in two stages: copy the styled features in one transaction, then build the maps on the
// closed copy. On false, error says why. A failure while loading a map leaves state_ partly
// filled, so callers must go by the result.
bool MapnikPeer::Prepare(const std::string& mapFile, const std::string& copyFile,
                         const std::string& cfgFile, const std::string& styleName,
                         const std::vector<BenchView>& views, int width, int height,
                         std::string& error) {
  QxHost::ConfigFile cfg;
  QxHost::Style style;
  if (!cfg.Load(cfgFile, error) || !QxHost::StyleConfig::Load(cfg, styleName, style, error)) {
    return false;
  }
  sqlite3* in = nullptr;
  sqlite3* out = nullptr;
  // An earlier copy would make the CREATE TABLE statements fail.
  std::remove(copyFile.c_str());
  if (sqlite3_open_v2(mapFile.c_str(), &in, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_open(copyFile.c_str(), &out) != SQLITE_OK) {
    error = "cannot open " + mapFile + " or " + copyFile;
    // SQLite can hand back a handle even when opening fails, so both are closed; closing null does
    // nothing.
    sqlite3_close(in);
    sqlite3_close(out);
    return false;
  }
  std::ostringstream columns;
  columns << "id INTEGER PRIMARY KEY, name TEXT, fill TEXT, outline TEXT, ow REAL, line TEXT, "
             "casing TEXT, txt TEXT, halo TEXT, font REAL, sym TEXT, ss REAL, geometry BLOB";
  // Four columns per view: drawn flag, line width, casing width and label flag. With the 13 fixed
  // columns, three views make 25.
  for (std::size_t v = 0; v < views.size(); ++v) {
    columns << ", d" << v << " INTEGER, w" << v << " REAL, c" << v << " REAL, t" << v << " INTEGER";
  }
  // The copy can be rebuilt at any time, so it goes without a journal and disk syncs, and one
  // transaction spares a commit per row.
  bool ok = Exec(out, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", error);
  for (const char* table : kTables) {
    // The index name is built from the table and the geometry field that Datasource names, so
    // these must change together.
    ok = ok && Exec(out, std::string("CREATE TABLE ") + table + " (" + columns.str() + ")", error) &&
         Exec(out, std::string("CREATE VIRTUAL TABLE idx_") + table +
                       "_geometry USING rtree(pkid, xmin, xmax, ymin, ymax)", error);
  }
  // Category names by code, then every feature in the engine's drawing order.
  std::vector<std::string> categories;
  sqlite3_stmt* q = nullptr;
  if (ok && sqlite3_prepare_v2(in, "SELECT code, name FROM category", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW) {
      const int code = sqlite3_column_int(q, 0);
      // Bounds the resize below, as the code is used directly as an index. Unused codes in between
      // keep empty names.
      if (code < 0 || code > 65535) continue;
      if (categories.size() <= static_cast<std::size_t>(code)) categories.resize(code + 1);
      categories[code] = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
    }
  }
  // Also runs when nothing was prepared, as finalizing null does nothing. q is then reused for the
  // features.
  sqlite3_finalize(q);
  // Inverted limits, so that the first feature replaces all four.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  if (ok && sqlite3_prepare_v2(in,
                               "SELECT f.id, f.kind, f.category, f.priority, f.name, f.ref, f.geometry "
                               "FROM feature f ORDER BY f.priority, f.id",
                               -1, &q, nullptr) == SQLITE_OK) {
    sqlite3_stmt* inserts[3] = {};
    std::string marks = "?";
    // One mark is there already, so the loop adds the rest: 24 more for three views, 25 in all.
    for (int i = 1; i < 13 + 4 * static_cast<int>(views.size()); ++i) marks += ",?";
    for (int k = 0; k < 3; ++k) {
      // The column order must match the parameter numbers bound below, 1 to 13 and then four per
      // view.
      const std::string sql = std::string("INSERT INTO ") + kTables[k] + " (id, name, fill, outline, ow, line, casing, txt, halo, font, sym, ss, geometry" +
                              [&] {
                                std::string c;
                                for (std::size_t v = 0; v < views.size(); ++v) {
                                  c += ", d" + std::to_string(v) + ", w" + std::to_string(v) + ", c" +
                                       std::to_string(v) + ", t" + std::to_string(v);
                                }
                                return c;
                              }() + ") VALUES (" + marks + ")";
      // After a failure the remaining statements stay null, which the finalizing loop accepts.
      ok = ok && sqlite3_prepare_v2(out, sql.c_str(), -1, &inserts[k], nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* boxes[3] = {};
    for (int k = 0; k < 3; ++k) {
      const std::string sql = std::string("INSERT INTO idx_") + kTables[k] + "_geometry VALUES (?,?,?,?,?)";
      ok = ok && sqlite3_prepare_v2(out, sql.c_str(), -1, &boxes[k], nullptr) == SQLITE_OK;
    }
    QxHost::Geometry g;
    while (ok && sqlite3_step(q) == SQLITE_ROW) {
      const std::int64_t id = sqlite3_column_int64(q, 0);
      const int kind = sqlite3_column_int(q, 1);
      const int code = sqlite3_column_int(q, 2);
      const int priority = sqlite3_column_int(q, 3);
      std::string name = reinterpret_cast<const char*>(sqlite3_column_text(q, 4));
      // A feature without a name is labelled with its ref instead.
      if (name.empty()) name = reinterpret_cast<const char*>(sqlite3_column_text(q, 5));
      // Guards the indexing by kind - 1 and by category code.
      if (kind < 1 || kind > 3 || code < 0 || static_cast<std::size_t>(code) >= categories.size()) continue;
      const int index = style.Match(categories[code]);
      // No style entry matches this category, so the feature is left out of the copy.
      if (index < 0) continue;
      const QxHost::CategoryStyle& s = style.categories[static_cast<std::size_t>(index)];
      if (!QxHost::GeometryCodec::Decode(static_cast<const std::uint8_t*>(sqlite3_column_blob(q, 6)),
                                         static_cast<std::size_t>(sqlite3_column_bytes(q, 6)), g)) {
        continue;
      }
      const std::string wkb = Wkb(kind, g);
      sqlite3_stmt* ins = inserts[kind - 1];
      // A stepped statement must be reset before new values can be bound. Old bindings survive the
      // reset, so every parameter is bound again for each row.
      sqlite3_reset(ins);
      sqlite3_bind_int64(ins, 1, id);
      sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      auto bindColor = [&](int i, bool has, const QxHost::Color& c) {
        // Hex returns a temporary that is gone before the insert runs, so SQLITE_TRANSIENT makes
        // SQLite take its own copy.
        if (has) sqlite3_bind_text(ins, i, Hex(c).c_str(), -1, SQLITE_TRANSIENT);
        else sqlite3_bind_text(ins, i, "", 0, SQLITE_STATIC);
      };
      bindColor(3, s.hasFill, s.fill);
      bindColor(4, s.hasOutline, s.outline);
      // Zero without an outline, which the areas style filters out with ow > 0.
      sqlite3_bind_double(ins, 5, s.hasOutline ? s.outlineWidth : 0.0);
      bindColor(6, s.hasLine, s.line);
      bindColor(7, s.hasCasing, s.casing);
      bindColor(8, s.hasText, s.text);
      bindColor(9, true, s.halo);
      sqlite3_bind_double(ins, 10, s.fontSize);
      bindColor(11, s.hasSymbol, s.symbol);
      sqlite3_bind_double(ins, 12, s.symbolSize);
      sqlite3_bind_blob(ins, 13, wkb.data(), static_cast<int>(wkb.size()), SQLITE_TRANSIENT);
      const bool ada = categories[code].compare(0, 9, "boundary.") == 0;
      for (std::size_t v = 0; v < views.size(); ++v) {
        const QxHost::LevelSettings level = style.LevelFor(views[v].scale);
        const int layer = kind == QxHost::kKindPoint ? QxHost::kLayerPoints
                          : kind == QxHost::kKindLine ? QxHost::kLayerLines
                                                      : QxHost::kLayerAreas;
        // The view must pass the style's scale limit, the level's priority and the layer bit of
        // this kind; light and boundary features need a further bit each. The result is fixed
        // here, so Mapnik only tests a flag.
        const bool drawn = views[v].scale <= s.maxScale && priority >= level.minPriority &&
                           (level.layers & layer) && (!s.light || (level.layers & QxHost::kLayerLight)) &&
                           (!ada || (level.layers & QxHost::kLayerAda));
        // The wider of the pixel width and the ground width at this scale, up to the limit. With 2
        // pixels and 12 metres, 1 m/px gives 12 and 10 m/px gives 2.
        const double width = std::min(kMaxLineWidth, std::max(s.width, s.widthMetres / views[v].scale));
        // Only a drawn feature can carry a label, under scale and priority limits of its own.
        const bool labelled = drawn && s.hasText && !name.empty() && views[v].scale <= s.labelMaxScale &&
                              priority >= level.labelPriority && (level.layers & QxHost::kLayerLabels);
        // The views follow the 13 fixed parameters: view 0 takes 14 to 17, view 2 takes 22 to 25.
        const int base = 14 + static_cast<int>(v) * 4;
        sqlite3_bind_int(ins, base, drawn ? 1 : 0);
        sqlite3_bind_double(ins, base + 1, width);
        // The casing shows on both sides: width 6 with a casing of 1 gives 8. The line is later
        // painted over its middle.
        sqlite3_bind_double(ins, base + 2, s.hasCasing ? width + 2.0 * s.casingWidth : 0.0);
        sqlite3_bind_int(ins, base + 3, labelled ? 1 : 0);
      }
      // The loop condition has already tested ok, so overwriting it loses no earlier failure.
      ok = sqlite3_step(ins) == SQLITE_DONE;
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (const QxHost::FixedPoint& p : g.points) {
        const double x = MercX(QxHost::ToDegrees(p.lon));
        const double y = MercY(QxHost::ToDegrees(p.lat));
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
      minX = std::min(minX, x0);
      minY = std::min(minY, y0);
      maxX = std::max(maxX, x1);
      maxY = std::max(maxY, y1);
      sqlite3_stmt* box = boxes[kind - 1];
      // The box shares the feature's id, which ties the index to the row. The order is both x
      // limits, then both y limits.
      sqlite3_reset(box);
      sqlite3_bind_int64(box, 1, id);
      sqlite3_bind_double(box, 2, x0);
      sqlite3_bind_double(box, 3, x1);
      sqlite3_bind_double(box, 4, y0);
      sqlite3_bind_double(box, 5, y1);
      ok = ok && sqlite3_step(box) == SQLITE_DONE;
    }
    // A connection with open statements refuses to close, so these go first.
    for (int k = 0; k < 3; ++k) {
      sqlite3_finalize(inserts[k]);
      sqlite3_finalize(boxes[k]);
    }
  }
  sqlite3_finalize(q);
  ok = ok && Exec(out, "COMMIT", error);
  sqlite3_close(in);
  sqlite3_close(out);
  if (!ok) {
    // A failed step or prepare sets no message of its own.
    if (error.empty()) error = "copying the features failed";
    return false;
  }

  // Plug-ins and fonts must be registered before any map is loaded, since the XML names both.
  mapnik::datasource_cache::instance().register_datasources(QX_MAPNIK_INPUT_PLUGINS);
  mapnik::freetype_engine::register_fonts(QX_MAPNIK_FONTS, true);
  char extent[160];
  std::snprintf(extent, sizeof extent, "%.3f,%.3f,%.3f,%.3f", minX, minY, maxX, maxY);
  state_ = std::make_unique<State>();
  state_->width = width;
  state_->height = height;
  state_->views = views;
  for (std::size_t v = 0; v < views.size(); ++v) {
    // Filter and width expressions for this view's own columns; view 1 reads d1, w1, c1 and t1.
    const std::string d = "[d" + std::to_string(v) + "] = 1";
    const std::string w = "[w" + std::to_string(v) + "]";
    const std::string c = "[c" + std::to_string(v) + "]";
    const std::string t = "[t" + std::to_string(v) + "] = 1";
    const std::string text =
        "face-name=\"DejaVu Sans Book\" size=\"[font]\" fill=\"[txt]\" halo-fill=\"[halo]\" "
        "halo-radius=\"1.5\"";
    std::ostringstream x;
    // The style names must match the StyleName entries of the layers below. Colours and sizes come
    // from each row, so one rule serves all categories.
    x << "<Map srs=\"epsg:3857\" background-color=\"" << Hex(style.background) << "\">"
      << "<Style name=\"areas\"><Rule><Filter>" << d << " and [fill] != ''</Filter>"
      << "<PolygonSymbolizer fill=\"[fill]\"/></Rule>"
      << "<Rule><Filter>" << d << " and [ow] &gt; 0</Filter>"
      << "<LineSymbolizer stroke=\"[outline]\" stroke-width=\"[ow]\"/></Rule></Style>"
      << "<Style name=\"casings\"><Rule><Filter>" << d << " and [casing] != ''</Filter>"
      << "<LineSymbolizer stroke=\"[casing]\" stroke-width=\"" << c
      << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/></Rule></Style>"
      << "<Style name=\"lines\"><Rule><Filter>" << d << " and [line] != ''</Filter>"
      << "<LineSymbolizer stroke=\"[line]\" stroke-width=\"" << w
      << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/></Rule></Style>"
      << "<Style name=\"points\"><Rule><Filter>" << d << " and [sym] != ''</Filter>"
      << "<MarkersSymbolizer fill=\"[sym]\" width=\"[ss]\" height=\"[ss]\" stroke=\"#ffffff\" "
         "stroke-width=\"1\" allow-overlap=\"true\"/></Rule></Style>"
      << "<Style name=\"line-labels\"><Rule><Filter>" << t << "</Filter><TextSymbolizer " << text
      << " placement=\"line\">[name]</TextSymbolizer></Rule></Style>"
      << "<Style name=\"point-labels\"><Rule><Filter>" << t << "</Filter><TextSymbolizer " << text
      << " placement=\"point\" dx=\"5\">[name]</TextSymbolizer></Rule></Style>"
      << "<Style name=\"area-labels\"><Rule><Filter>" << t << "</Filter><TextSymbolizer " << text
      << " placement=\"interior\">[name]</TextSymbolizer></Rule></Style>";
    auto layer = [&](const char* layerName, const char* table, const char* styles) {
      x << "<Layer name=\"" << layerName << "\" srs=\"epsg:3857\">" << styles
        << Datasource(copyFile, table, extent) << "</Layer>";
    };
    // Layers are painted in this order. All casings come before all lines, so crossing roads join
    // without a casing cutting through them, and labels come last.
    layer("areas", "areas", "<StyleName>areas</StyleName>");
    layer("casings", "lines", "<StyleName>casings</StyleName>");
    layer("lines", "lines", "<StyleName>lines</StyleName>");
    layer("points", "points", "<StyleName>points</StyleName>");
    layer("point-labels", "points", "<StyleName>point-labels</StyleName>");
    layer("line-labels", "lines", "<StyleName>line-labels</StyleName>");
    layer("area-labels", "areas", "<StyleName>area-labels</StyleName>");
    x << "</Map>";
    auto map = std::make_unique<mapnik::Map>(width, height);
    try {
      mapnik::load_map_string(*map, x.str());
    } catch (const std::exception& e) {
      // load_map_string reports bad XML, a missing plug-in or an unreadable table by throwing.
      error = e.what();
      return false;
    }
    // Mercator stretches lengths by 1 / cos(latitude), so ground metres per pixel become projected
    // ones. At 60 degrees 1 m/px becomes 2, and an 800-pixel view spans 1,600 projected metres.
    const double k = views[v].scale / std::cos(views[v].lat * kPi / 180.0);
    const double cx = MercX(views[v].lon);
    const double cy = MercY(views[v].lat);
    // The box has the image's own proportions, so Mapnik need not widen it and the scale stays
    // exact.
    map->zoom_to_box(mapnik::box2d<double>(cx - width / 2.0 * k, cy - height / 2.0 * k,
                                           cx + width / 2.0 * k, cy + height / 2.0 * k));
    state_->maps.push_back(std::move(map));
  }
  state_->image = std::make_unique<mapnik::image_rgba8>(width, height);
  return true;
}

// index is not checked and must be below the number of views given to Prepare. The opaque
// background is painted first, so nothing of the previous view remains.
void MapnikPeer::Draw(std::size_t index) {
  mapnik::agg_renderer<mapnik::image_rgba8> renderer(*state_->maps[index], *state_->image);
  renderer.apply();
}

// Saves the view drawn last, and turns an exception from Mapnik into false.
bool MapnikPeer::WritePng(const std::string& path) {
  try {
    mapnik::save_to_file(*state_->image, path, "png");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace QxHostBench

#else  // no Mapnik

namespace QxHostBench {

struct MapnikPeer::State {};
MapnikPeer::MapnikPeer() = default;
MapnikPeer::~MapnikPeer() = default;
// Failing here leaves haveMapnik false in Open, so the Mapnik benchmarks are skipped while the
// engine's still run.
bool MapnikPeer::Prepare(const std::string&, const std::string&, const std::string&,
                         const std::string&, const std::vector<BenchView>&, int, int,
                         std::string& error) {
  error = "built without Mapnik";
  return false;
}
void MapnikPeer::Draw(std::size_t) {}
bool MapnikPeer::WritePng(const std::string&) { return false; }
bool HaveMapnik() { return false; }

}  // namespace QxHostBench

#endif
