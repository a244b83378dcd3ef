// The dispatch table of qxmap's subcommands with their help texts.
#include "Commands.h"

namespace QxMap {

// Holds the one table that ties each subcommand's name to its function, its summary line and its
// help text. The order of the entries is the order in which the help lists them. A new subcommand
// needs its Run function declared in Commands.h and an entry here. The help texts repeat defaults
// that are set as constants elsewhere, such as 100 features, 20 search results, 100000 exported
// features, and 50 metres and 10 results for nearest, so a changed constant needs its text changed
// too.
const std::vector<Command>& AllCommands() {
  // Built on the first call and kept until the program ends. Entries that leave out the last
  // member get printsLines = true from the struct; serve sets it to false. The serve entry depends
  // on QXMAP_WITH_SERVE although RunServe is declared regardless: without the macro nothing in
  // this table refers to the function, so a build can do without its definition.
  static const std::vector<Command> kCommands = {
      {"render", RunRender, "draw a map view into a PNG file",
       "qxmap render [--data DATA]\n"
       "       [--center LON,LAT | --area NAME | --bbox LON1,LAT1,LON2,LAT2 | --fit]\n"
       "       [--scale M_PER_PX | --level N] [--size WxH] [--bpp 16|32] [--rotate DEG]\n"
       "       [--3d] [--style NAME] [--route LON,LAT;LON,LAT;...] [--scale-bar]\n"
       "       [--no-attribution] -o OUT.png\n"
       "Draws the view through the map service. Without a frame the whole data set is\n"
       "shown; --center alone shows 2 m per pixel. Size 800x480, 16 bits, the style that\n"
       "the configuration names (`qxmap info` lists its styles). The picture credits\n"
       "OpenStreetMap's contributors, as the data's licence asks, unless --no-attribution.\n"},
      {"search", RunSearch, "find names: exact, --fuzzy, --prefix or --list TYPE",
       "qxmap search [--data DATA] [--fuzzy | --prefix | --list TYPE]\n"
       "       [--area NAME | --rect LON1,LAT1,LON2,LAT2] [--limit N] TEXT\n"
       "One result a line: name, longitude, latitude. At most 20 results unless --limit.\n"},
      {"cross", RunCross, "crossings of a street, or of two streets",
       "qxmap cross [--data DATA] STREET [STREET2]\n"
       "One crossing a line: the other street, longitude, latitude.\n"},
      {"number", RunNumber, "position of a house number",
       "qxmap number [--data DATA] STREET N\n"
       "One line: the address, longitude, latitude, and 'address' when an address point\n"
       "has the number or 'interpolated' when it lies between its neighbours.\n"},
      {"ranges", RunRanges, "house-number ranges of a street",
       "qxmap ranges [--data DATA] STREET\n"
       "One range a line: street, first number, last number, parity (all, odd, even).\n"},
      {"areas", RunAreas, "the hierarchy of administrative areas",
       "qxmap areas [--data DATA] [NAME | CODE]\n"
       "One area a line, indented by depth: name, code, level, bounds.\n"},
      {"features", RunFeatures, "features in a rectangle with their attributes",
       "qxmap features [--data DATA] --rect LON1,LAT1,LON2,LAT2 [--category C] [--limit N]\n"
       "One feature a line: id, category, name, longitude, latitude, then NAME=VALUE\n"
       "attributes. --category takes a category or a prefix such as 'highway.'.\n"
       "At most 100 features unless --limit; a listing that stopped at the limit ends\n"
       "with a line 'truncated' (\"truncated\": true in JSON).\n"},
      {"nearest", RunNearest, "features near a position",
       "qxmap nearest [--data DATA] LON,LAT [--distance M] [--limit N]\n"
       "Features within M metres (50 unless told), closest first, at most 10 unless\n"
       "--limit; lines as for features.\n"},
      {"export", RunExport, "features of a rectangle as a GeoJSON file",
       "qxmap export [--data DATA] --rect LON1,LAT1,LON2,LAT2 [--category C] [--limit N]\n"
       "       -o OUT.geojson\n"
       "Writes the features whose bounds meet the rectangle, with their whole geometry\n"
       "and their attributes as properties, as GeoJSON (RFC 7946) for GIS tools. At most\n"
       "100000 features unless --limit. An existing file is replaced only when it is a\n"
       "GeoJSON feature collection.\n"},
      {"info", RunInfo, "files, bounds, counts and draw levels of the data set",
       "qxmap info [--data DATA]\n"},
#ifdef QXMAP_WITH_SERVE
      {"serve", RunServe, "an interactive map viewer in the browser",
       "qxmap serve [--data DATA] [--port N] [--bind ADDR]\n"
       "Serves the viewer page on http://ADDR:N/ (127.0.0.1, port 8080 unless told;\n"
       "--port 0 takes a free port) and prints its address. Ctrl-C stops it.\n",
       false},
#endif
  };
  // The reference stays valid after the return because the table is static, so callers may keep
  // pointers to its entries.
  return kCommands;
}

}  // namespace QxMap
