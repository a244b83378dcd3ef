#!/usr/bin/env python3
"""qxmap as a user runs it: each subcommand on the sample data set and on one compiled test
map, the JSON documents, the errors with their exit statuses, and the PNG files of render.

Environment: QXMAP (the program), QX_TEST_MAPS (the compiled test maps), QXMAP_TEST_WORK
(a scratch folder)."""

import json
import os
import shutil
import struct
import subprocess
import sys
import unittest
import zlib

QXMAP = os.environ.get("QXMAP", "qxmap")
TEST_MAPS = os.environ.get("QX_TEST_MAPS", "")
WORK = os.environ.get("QXMAP_TEST_WORK", "qxmap-test-work")
VILLAGE = os.path.join(TEST_MAPS, "village.qxm")

# The middle of West Oakland, and the village's bounds.
OAKLAND = "-122.3015,37.8085"
VILLAGE_RECT = "10.0680,48.1350,10.0710,48.1370"


def run(*args, env=None):
    """Runs qxmap; returns (status, stdout, stderr)."""
    full_env = dict(os.environ)
    full_env.pop("QXMAP_SAMPLE", None)
    if env:
        full_env.update(env)
    done = subprocess.run([QXMAP, *args], capture_output=True, text=True, env=full_env,
                          timeout=120)
    return done.returncode, done.stdout, done.stderr


def lines_of(out):
    return [line.split("\t") for line in out.splitlines() if line]


def decode_png(path):
    """Width, height and the set of (r, g, b) colours of an 8-bit RGB or RGBA PNG."""
    width, height, pixels = decode_pixels(path)
    return width, height, {colour for row in pixels for colour in row}


def decode_pixels(path):
    """Width, height and the rows of (r, g, b) pixels of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG signature"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, "bad CRC in " + str(kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    assert depth == 8 and colour_type in (2, 6) and interlace == 0, header
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        prev = line
    pixels = [[tuple(line[x * channels:x * channels + 3]) for x in range(width)]
              for line in rows]
    return width, height, pixels


class SubcommandsOnSampleData(unittest.TestCase):
    """Each subcommand on the sample data set (no --data): its first result."""

    def first(self, *args):
        status, out, err = run(*args)
        self.assertEqual(status, 0, f"qxmap {' '.join(args)}: {err}")
        rows = lines_of(out)
        self.assertTrue(rows, f"qxmap {' '.join(args)} printed nothing")
        return rows[0], rows

    def assertNear(self, row, lon, lat, tolerance=0.002):
        self.assertAlmostEqual(float(row[1]), lon, delta=tolerance, msg=row)
        self.assertAlmostEqual(float(row[2]), lat, delta=tolerance, msg=row)

    def test_search_modes(self):
        cases = [
            (["search", "Haydnstraße"], "Haydnstraße", 10.0701, 48.1356),
            (["search", "--fuzzy", "Wilow Stret"], "Willow Street", -122.2981, 37.8107),
            (["search", "--fuzzy", "goethestrasse"], "Goethestraße", 10.0707, 48.1356),
            (["search", "--prefix", "Richard-Wag"], "Richard-Wagner-Straße", 10.0707, 48.1361),
            (["search", "--list", "street", "--rect", VILLAGE_RECT, "haydn"],
             "Haydnstraße", 10.0701, 48.1356),
            (["search", "--area", "West-Oakland", "Wood Street"], "Wood Street",
             -122.3002, 37.8103),
        ]
        for args, name, lon, lat in cases:
            with self.subTest(args=args):
                row, _ = self.first(*args)
                self.assertEqual(row[0], name)
                self.assertNear(row, lon, lat)

    def test_features_say_when_they_stop_at_the_limit(self):
        status, out, err = run("features", "--rect", VILLAGE_RECT, "--limit", "5")
        self.assertEqual(status, 0, err)
        rows = lines_of(out)
        self.assertEqual(len(rows), 6)
        self.assertEqual(rows[-1][0], "truncated")
        status, out, err = run("features", "--rect", VILLAGE_RECT, "--limit", "5", "--json")
        document = json.loads(out)
        self.assertEqual((len(document["results"]), document["truncated"]), (5, True))
        status, out, err = run("features", "--rect", VILLAGE_RECT, "--limit", "10000", "--json")
        document = json.loads(out)
        self.assertFalse(document["truncated"])
        _, lines, _ = run("features", "--rect", VILLAGE_RECT, "--limit", "10000")
        self.assertEqual(len(lines_of(lines)), len(document["results"]))

    def test_version(self):
        for program in (QXMAP, os.path.join(os.path.dirname(QXMAP), "..", "mapc", "mapc"),
                        os.path.join(os.path.dirname(QXMAP), "..", "citygen", "citygen")):
            with self.subTest(program=os.path.basename(program)):
                done = subprocess.run([program, "--version"], capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stderr)
                name, version = done.stdout.split()[:2]
                self.assertEqual(name, os.path.basename(program))
                self.assertRegex(version, r"^\d+\.\d+\.\d+$")

    def test_listing_in_name_order_and_limited(self):
        _, rows = self.first("search", "--list", "street", "--limit", "3")
        self.assertEqual([r[0] for r in rows], ["7th Street", "8th Street", "9th Street"])
        _, rows = self.first("search", "--list", "street", "--rect", VILLAGE_RECT)
        self.assertEqual([r[0] for r in rows],
                         ["Goethestraße", "Haydnstraße", "Richard-Wagner-Straße"])

    def test_scope_keeps_other_files_out(self):
        status, _, err = run("search", "--area", "West-Oakland", "Haydnstraße")
        self.assertEqual(status, 1, err)

    def test_crossings(self):
        row, _ = self.first("cross", "7th Street", "Wood Street")
        self.assertEqual(row[0], "Wood Street")
        self.assertNear(row, -122.3023, 37.8071)
        _, rows = self.first("cross", "7th Street")
        self.assertIn("Wood Street", [r[0] for r in rows])

    def test_house_number_and_ranges(self):
        row, _ = self.first("number", "Haydnstraße", "5")
        self.assertEqual(row[0], "Haydnstraße 5")
        self.assertNear(row, 10.06947, 48.13568, tolerance=0.0002)
        _, rows = self.first("ranges", "Haydnstraße")
        self.assertEqual({r[0] for r in rows}, {"Haydnstraße"})
        # The even and the odd side, each from its first to its last number.
        self.assertEqual(sorted(r[3] for r in rows), ["even", "odd"])
        for r in rows:
            numbers = sorted((int(r[1]), int(r[2])))
            self.assertEqual(numbers[0] % 2, 0 if r[3] == "even" else 1)

    def test_areas(self):
        status, out, err = run("areas")
        self.assertEqual(status, 0, err)
        self.assertIn("Germany", out)
        row, _ = self.first("areas", "Germany")
        self.assertEqual(row[0], "Germany")
        self.assertEqual(row[2], "2")  # a country's admin level
        code = int(row[1])
        for text in (str(code), hex(code), "0" + str(code)):
            with self.subTest(code=text):
                self.assertEqual(self.first("areas", text)[0][0], "Germany")

    def test_features_and_nearest(self):
        _, rows = self.first("features", "--rect", VILLAGE_RECT, "--category", "highway.")
        self.assertTrue(all(r[1].startswith("highway.") for r in rows), rows)
        self.assertIn("Haydnstraße", [r[2] for r in rows])
        self.assertIn("highway=residential", [a for r in rows for a in r[5:]])
        _, rows = self.first("features", "--rect", VILLAGE_RECT, "--limit", "5")
        self.assertEqual(len([r for r in rows if r[0] != "truncated"]), 5)
        _, rows = self.first("nearest", OAKLAND, "--distance", "30")
        buildings = [r for r in rows if r[1] == "building"]
        self.assertTrue(buildings, rows)
        self.assertNear(buildings[0][2:], -122.3015, 37.8085, tolerance=0.0005)
        # A feature near the edge of a wide circle keeps its texts: 1999.5 m north of the
        # café (on the engine's Earth, 111,195 m per degree), within 2000 m.
        _, rows = self.first("nearest", "-122.2984609,%.7f" % (37.8062641 - 1999.5 / 111195.0),
                             "--distance", "2000", "--limit", "100")
        cafe = [r for r in rows if r[0] == "2:6"]
        self.assertEqual([r[1:3] for r in cafe], [["amenity.cafe", "Revolution Cafe"]], rows)

    def test_info(self):
        status, out, err = run("info")
        self.assertEqual(status, 0, err)
        rows = lines_of(out)
        files = [r[1] for r in rows if r[0] == "file"]
        self.assertEqual([os.path.basename(f) for f in files],
                         ["village.qxm", "west-oakland.qxm", "world.qxm"])
        counts = {r[0]: r[1] for r in rows if r[0] in ("features", "areas")}
        self.assertGreater(int(counts["features"]), 100)
        self.assertGreater(int(counts["areas"]), 200)
        self.assertTrue([r for r in rows if r[0] == "level"])


class OtherDataSets(unittest.TestCase):
    """--data with one map file uses the sample configuration and that file only; with a
    folder, that folder's map.cfg and every map file in it."""

    def test_folder_of_its_own(self):
        folder = os.path.join(WORK, "own-data")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(VILLAGE, folder)
        status, out, err = run("info")
        config = [r[1] for r in lines_of(out) if r[0] == "config"][0]
        shutil.copy(config, folder)
        status, out, err = run("info", "--data", folder)
        self.assertEqual(status, 0, err)
        rows = lines_of(out)
        self.assertEqual([r[1] for r in rows if r[0] == "file"],
                         [os.path.join(folder, "village.qxm")])
        self.assertEqual([r[1] for r in rows if r[0] == "config"],
                         [os.path.join(folder, "map.cfg")])
        status, out, err = run("search", "--data", folder, "--fuzzy", "haydnstr")
        self.assertEqual(status, 0, err)
        self.assertEqual(lines_of(out)[0][0], "Haydnstraße")

    def test_map_files_below_the_configured_path(self):
        folder = os.path.join(WORK, "with-path")
        os.makedirs(os.path.join(folder, "maps"), exist_ok=True)
        shutil.copy(VILLAGE, os.path.join(folder, "maps"))
        _, out, _ = run("info")
        config = [r[1] for r in lines_of(out) if r[0] == "config"][0]
        with open(config, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("\npath = .\n", text)
        with open(os.path.join(folder, "map.cfg"), "w", encoding="utf-8") as f:
            f.write(text.replace("\npath = .\n", "\npath = maps\n"))
        status, out, err = run("info", "--data", folder)
        self.assertEqual(status, 0, err)
        self.assertEqual([r[1] for r in lines_of(out) if r[0] == "file"],
                         [os.path.join(folder, "maps", "village.qxm")])

    def sample_config(self):
        _, out, _ = run("info")
        return [r[1] for r in lines_of(out) if r[0] == "config"][0]

    def test_files_that_do_not_open_are_named_with_their_reason(self):
        folder = os.path.join(WORK, "damaged")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(self.sample_config(), folder)
        shutil.copy(VILLAGE, os.path.join(folder, "a-village.qxm"))
        with open(VILLAGE, "rb") as f:
            village = f.read()
        newer = bytearray(village)
        newer[60:64] = (4).to_bytes(4, "big")  # SQLite's user_version: the format version
        older = bytearray(village)
        older[60:64] = (2).to_bytes(4, "big")
        files = {
            "b-truncated.qxm": (village[:len(village) // 2], "truncated or not a map file"),
            "c-version4.qxm": (bytes(newer), "map format version 4, this engine reads 3"),
            "c-version2.qxm": (bytes(older), "map format version 2, older than this engine's 3: "
                                             "compile it again with mapc"),
            "d-extract.qxm": (b"<?xml version='1.0'?>\n<osm version='0.6'>\n</osm>\n",
                              "OpenStreetMap data: compile it with mapc"),
        }
        for name, (content, _) in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        status, out, err = run("info", "--data", folder)
        self.assertEqual(status, 0, err)
        rows = lines_of(out)
        self.assertEqual([r[1] for r in rows if r[0] == "file"],
                         [os.path.join(folder, "a-village.qxm")])
        unopened = {os.path.basename(r[1]): r[2] for r in rows if r[0] == "unopened"}
        self.assertEqual(unopened, {name: reason for name, (_, reason) in files.items()})
        for name, (_, reason) in files.items():
            self.assertIn(f"{os.path.join(folder, name)}: {reason}", err)
        # The counts are the one good file's.
        _, village_out, _ = run("info", "--data", VILLAGE)
        count = [r for r in lines_of(village_out) if r[0] == "features"]
        self.assertEqual([r for r in rows if r[0] == "features"], count)
        status, out, _ = run("info", "--data", folder, "--json")
        self.assertEqual({os.path.basename(u["file"]): u["reason"]
                          for u in json.loads(out)["info"]["unopened"]},
                         {name: reason for name, (_, reason) in files.items()})
        # One file given alone fails with its reason.
        for name, (_, reason) in files.items():
            with self.subTest(name=name):
                path = os.path.join(folder, name)
                status, out, err = run("info", "--data", path)
                self.assertEqual(status, 1, err)
                self.assertEqual(err.strip(), f"qxmap info: {path}: {reason}")

    def test_info_lists_the_categories_the_style_does_not_draw(self):
        folder = os.path.join(WORK, "no-buildings")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(VILLAGE, folder)
        with open(self.sample_config(), encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(folder, "map.cfg"), "w", encoding="utf-8") as f:
            f.write(text)
        _, out, _ = run("info", "--data", folder)
        drawn = [r for r in lines_of(out) if r[0] == "undrawn"]
        self.assertNotIn(["undrawn", "building", "day"], drawn)
        # Without the style's building entry, the buildings are listed.
        with open(os.path.join(folder, "map.cfg"), "w", encoding="utf-8") as f:
            f.write("\n".join(line for line in text.split("\n")
                              if not line.startswith("building =")))
        status, out, err = run("info", "--data", folder)
        self.assertEqual(status, 0, err)
        self.assertIn(["undrawn", "building", "day"], lines_of(out))
        self.assertIn(["style", "day", "default"], lines_of(out))
        status, out, err = run("info", "--data", folder, "--json")
        self.assertIn("building", json.loads(out)["info"]["undrawn"])

    def test_minimal_configuration_and_errors_that_name_the_line(self):
        folder = os.path.join(WORK, "minimal")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(VILLAGE, folder)
        config = os.path.join(folder, "map.cfg")
        with open(config, "w", encoding="utf-8") as f:
            f.write("[dataset]\npath = .\n")
        # Reading needs [dataset] alone; drawing says what it lacks.
        status, out, err = run("info", "--data", folder)
        self.assertEqual(status, 0, err)
        self.assertIn(["drawing", config + ": no section [image.levels] (the draw levels)"],
                      lines_of(out))
        status, out, err = run("search", "--data", folder, "Haydnstraße")
        self.assertEqual(status, 0, err)
        with open(self.sample_config(), encoding="utf-8") as f:
            sample = f.read().split("\n")
        level = next(i for i, line in enumerate(sample) if line.startswith("level = 5,"))
        building = next(i for i, line in enumerate(sample) if line.startswith("building ="))
        cases = [
            (level, sample[level].replace("level = 5,", "level = 5x,"),
             f"{config} line {level + 1}: bad level: 5x,"),
            (building, "building = fill #d9d0c9, outline grey",
             f"{config} line {building + 1}: bad value of building in [image.day]: fill"),
        ]
        for index, replacement, message in cases:
            with self.subTest(line=replacement):
                lines = list(sample)
                lines[index] = replacement
                with open(config, "w", encoding="utf-8") as f:
                    f.write("\n".join(lines))
                status, out, err = run("render", "--data", folder, "-o",
                                       os.path.join(WORK, "minimal.png"))
                self.assertEqual(status, 1, err)
                self.assertIn(message, err)
                self.assertEqual(len(err.splitlines()), 1, err)

    def test_a_data_set_holds_255_map_files(self):
        folder = os.path.join(WORK, "many")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(self.sample_config(), folder)
        for i in range(1, 256):
            os.link(VILLAGE, os.path.join(folder, f"germany-baden-wuerttemberg-{i:03}.qxm"))
        status, out, err = run("info", "--data", folder)
        self.assertEqual(status, 0, err)
        self.assertEqual(len([r for r in lines_of(out) if r[0] == "file"]), 255)
        os.link(VILLAGE, os.path.join(folder, "germany-baden-wuerttemberg-256.qxm"))
        status, out, err = run("info", "--data", folder)
        self.assertEqual(status, 1, err)
        self.assertIn("256 map files in", err)
        self.assertIn("a data set holds 255 at most", err)

    def test_a_name_of_several_areas_lists_their_codes(self):
        # Two map files of one region: their roots bear one name.
        folder = os.path.join(WORK, "twice")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(self.sample_config(), folder)
        for name in ("a.qxm", "b.qxm"):
            shutil.copy(VILLAGE, os.path.join(folder, name))
        status, out, _ = run("areas", "--data", folder, "--json")
        roots = json.loads(out)["results"]
        self.assertEqual(len(roots), 2)
        name = roots[0]["name"]
        for args in (["areas", name], ["render", "--area", name, "-o",
                                        os.path.join(WORK, "twice.png")]):
            with self.subTest(args=args[0]):
                status, out, err = run(args[0], "--data", folder, *args[1:])
                self.assertEqual(status, 1, err)
                self.assertIn(f"area name '{name}' names 2 areas: give one of the codes", err)
                for root in roots:
                    self.assertIn(str(root["code"]), err)
        status, out, err = run("areas", "--data", folder, str(roots[1]["code"]))
        self.assertEqual(status, 0, err)

    def test_house_numbers_as_written(self):
        # A street with the address points 5, 5a and 12-14.
        folder = os.path.join(WORK, "numbers")
        os.makedirs(folder, exist_ok=True)
        osm = os.path.join(folder, "numbers.osm")
        with open(osm, "w", encoding="utf-8") as f:
            f.write("""<osm version="0.6">
<node id="1" lat="48.0000" lon="10.0000"/><node id="2" lat="48.0000" lon="10.0100"/>
<node id="3" lat="48.0001" lon="10.0010"><tag k="addr:street" v="Teststraße"/><tag k="addr:housenumber" v="5"/></node>
<node id="4" lat="48.0001" lon="10.0020"><tag k="addr:street" v="Teststraße"/><tag k="addr:housenumber" v="5a"/></node>
<node id="5" lat="48.0001" lon="10.0050"><tag k="addr:street" v="Teststraße"/><tag k="addr:housenumber" v="12-14"/></node>
<way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="residential"/><tag k="name" v="Teststraße"/></way>
</osm>
""")
        mapc = os.path.join(os.path.dirname(QXMAP), "..", "mapc", "mapc")
        done = subprocess.run([mapc, "-o", os.path.join(folder, "numbers.qxm"), osm],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        data = os.path.join(folder, "numbers.qxm")
        cases = [("5a", "Teststraße 5a", 10.0020), ("12-14", "Teststraße 12-14", 10.0050),
                 ("5", "Teststraße 5", 10.0010), ("5b", "Teststraße 5", 10.0010)]
        for written, name, lon in cases:
            with self.subTest(number=written):
                status, out, err = run("number", "--data", data, "Teststraße", written)
                self.assertEqual(status, 0, err)
                row = lines_of(out)[0]
                self.assertEqual((row[0], row[3]), (name, "address"))
                self.assertAlmostEqual(float(row[1]), lon, places=5)
        status, _, err = run("number", "--data", data, "Teststraße", "a5")
        self.assertEqual(status, 2, err)
        self.assertIn("bad house number: 'a5'", err)

    def test_search_in_one_file(self):
        status, out, err = run("search", "--data", VILLAGE, "Haydnstraße")
        self.assertEqual(status, 0, err)
        self.assertEqual(lines_of(out)[0][0], "Haydnstraße")
        status, out, err = run("search", "--data", VILLAGE, "Wood Street")
        self.assertEqual(status, 1)

    def test_info_names_the_file(self):
        status, out, err = run("info", "--data", VILLAGE)
        self.assertEqual(status, 0, err)
        files = [r[1] for r in lines_of(out) if r[0] == "file"]
        self.assertEqual(files, [VILLAGE])


def ring_area(ring):
    """Twice the signed area of a GeoJSON ring: positive when it runs counter-clockwise."""
    return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:]))


class Export(unittest.TestCase):
    """export writes GeoJSON (RFC 7946) with each feature's whole geometry."""

    def export(self, *args, data=None):
        path = os.path.join(WORK, "export.geojson")
        status, out, err = run("export", *(["--data", data] if data else []), *args, "-o", path)
        self.assertEqual(status, 0, err)
        with open(path, encoding="utf-8") as f:
            return json.load(f), out

    def test_features_with_their_geometry_and_tags(self):
        document, out = self.export("--rect", VILLAGE_RECT, data=VILLAGE)
        self.assertEqual(document["type"], "FeatureCollection")
        features = document["features"]
        self.assertIn(f"{len(features)} features", out)
        for feature in features:
            geometry = feature["geometry"]
            for lon, lat in ([geometry["coordinates"]] if geometry["type"] == "Point" else
                             geometry["coordinates"] if geometry["type"] == "LineString" else
                             [p for ring in geometry["coordinates"] for p in ring]):
                self.assertTrue(-180 <= lon <= 180 and -90 <= lat <= 90)
            if geometry["type"] == "Polygon":
                outer = geometry["coordinates"][0]
                self.assertEqual(outer[0], outer[-1])
                self.assertGreater(ring_area(outer), 0)
        street = [f for f in features if f["properties"]["name"] == "Haydnstraße"]
        self.assertTrue(street)
        self.assertEqual(street[0]["geometry"]["type"], "LineString")
        self.assertEqual(street[0]["properties"]["highway"], "residential")
        # The same features as the listing, by identifier.
        _, listing, _ = run("features", "--data", VILLAGE, "--rect", VILLAGE_RECT, "--limit",
                            "100000")
        self.assertEqual(sorted(f["id"] for f in features),
                         sorted(r[0] for r in lines_of(listing) if r[0] != "truncated"))
        buildings, _ = self.export("--rect", VILLAGE_RECT, "--category", "building", data=VILLAGE)
        self.assertTrue(buildings["features"])
        self.assertEqual({f["properties"]["category"] for f in buildings["features"]},
                         {"building"})

    def test_area_with_a_hole(self):
        folder = os.path.join(WORK, "lake")
        os.makedirs(folder, exist_ok=True)
        osm = os.path.join(folder, "lake.osm")
        square = lambda first, lo, hi: "".join(
            f'<node id="{first + i}" lat="{lat}" lon="{lon}"/>'
            for i, (lon, lat) in enumerate([(lo, lo), (hi, lo), (hi, hi), (lo, hi)]))
        with open(osm, "w", encoding="utf-8") as f:
            f.write(f"""<osm version="0.6">{square(1, 10.0, 10.1)}{square(11, 10.04, 10.06)}
<way id="1"><nd ref="1"/><nd ref="2"/><nd ref="3"/><nd ref="4"/><nd ref="1"/></way>
<way id="2"><nd ref="11"/><nd ref="12"/><nd ref="13"/><nd ref="14"/><nd ref="11"/></way>
<relation id="1"><member type="way" ref="1" role="outer"/><member type="way" ref="2" role="inner"/>
<tag k="type" v="multipolygon"/><tag k="natural" v="water"/><tag k="name" v="Ringsee"/></relation>
</osm>
""")
        mapc = os.path.join(os.path.dirname(QXMAP), "..", "mapc", "mapc")
        data = os.path.join(folder, "lake.qxm")
        done = subprocess.run([mapc, "-o", data, osm], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        document, _ = self.export("--rect", "9.9,9.9,10.2,10.2", data=data)
        lake = [f for f in document["features"] if f["properties"]["name"] == "Ringsee"][0]
        self.assertEqual(lake["geometry"]["type"], "Polygon")
        outer, hole = lake["geometry"]["coordinates"]
        self.assertGreater(ring_area(outer), 0)
        self.assertLess(ring_area(hole), 0)
        self.assertEqual(len(hole), 5)

    def test_only_an_export_is_replaced(self):
        path = os.path.join(WORK, "notes.geojson")
        with open(path, "w", encoding="utf-8") as f:
            f.write("my notes\n")
        status, _, err = run("export", "--data", VILLAGE, "--rect", VILLAGE_RECT, "-o", path)
        self.assertEqual(status, 1, err)
        self.assertIn("exists and is not a GeoJSON file", err)
        with open(path, encoding="utf-8") as f:
            self.assertEqual(f.read(), "my notes\n")
        self.export("--rect", VILLAGE_RECT, data=VILLAGE)
        self.export("--rect", VILLAGE_RECT, "--limit", "3", data=VILLAGE)


class JsonOutput(unittest.TestCase):
    """--json gives one document that a JSON parser reads, with the same results."""

    CASES = [
        (["search", "--fuzzy", "Wilow Stret"], "search"),
        (["cross", "7th Street", "Wood Street"], "cross"),
        (["number", "Haydnstraße", "5"], "number"),
        (["ranges", "Haydnstraße"], "ranges"),
        (["areas", "Germany"], "areas"),
        (["features", "--rect", VILLAGE_RECT], "features"),
        (["nearest", OAKLAND, "--distance", "100"], "nearest"),
        (["info"], "info"),
    ]

    def test_every_subcommand(self):
        for args, command in self.CASES:
            with self.subTest(args=args):
                status, out, err = run(*args, "--json")
                self.assertEqual(status, 0, err)
                document = json.loads(out)
                self.assertEqual(document["command"], command)
                status, lines, _ = run(*args)
                if command == "info":
                    self.assertEqual(len(document["info"]["files"]), 3)
                    continue
                self.assertTrue(document["results"])
                if command in ("search", "cross", "number"):
                    first = document["results"][0]
                    self.assertEqual(first["name"], lines_of(lines)[0][0])
                    self.assertAlmostEqual(first["lon"], float(lines_of(lines)[0][1]), places=6)

    def test_areas_nest(self):
        status, out, err = run("areas", "--json")
        self.assertEqual(status, 0, err)
        roots = json.loads(out)["results"]
        world = [r for r in roots if any(c["name"] == "Germany" for c in r["children"])]
        self.assertTrue(world)
        germany = [c for c in world[0]["children"] if c["name"] == "Germany"][0]
        west, south, east, north = germany["bounds"]
        self.assertTrue(west < 10.07 < east and south < 48.14 < north)


class Errors(unittest.TestCase):
    """Every error is one line on standard error that names the problem, with status 2
    for bad usage and 1 for a job that could not be done."""

    def test_table(self):
        missing = os.path.join(WORK, "no-such-data")
        cases = [
            (["frobnicate"], 2, "unknown command 'frobnicate'"),
            ([], 2, "qxmap: missing command"),
            (["search", "--bogus", "x"], 2, "unknown option --bogus"),
            (["search"], 2, "missing search text"),
            (["search", "--fuzzy", "--prefix", "x"], 2, "exclude each other"),
            (["search", "--limit", "0", "x"], 2, "--limit out of range: '0' (1 to "),
            (["search", "--limit", "12abc", "x"], 2, "bad number for --limit: '12abc'"),
            (["render", "--scale", "nan", "-o", "x.png"], 2, "bad number for --scale"),
            (["render", "--scale", "1e999", "-o", "x.png"], 2, "bad number for --scale"),
            (["render", "--center", "200,10", "-o", "x.png"], 2,
             "--center longitude out of range: '200' (-180 to 180)"),
            (["render", "--center", "1,2,3", "-o", "x.png"], 2, "bad position for --center"),
            (["render", "--size", "0x10", "-o", "x.png"], 2, "width out of range"),
            (["render", "--bpp", "24", "-o", "x.png"], 2, "bad --bpp '24'"),
            (["render", "--style", "dusk", "-o", "x.png"], 2, "bad --style 'dusk'"),
            (["render", "--route", "1,2", "-o", "x.png"], 2, "bad route"),
            (["render"], 2, "missing -o OUT.png"),
            (["render", "-o"], 2, "option -o needs a value"),
            (["render", "-o", "a.png", "-o", "b.png"], 2, "option -o given twice"),
            (["render", "--output", "a.png"], 2, "unknown option --output"),
            (["search", "--fuzzy=yes", "x"], 2, "option --fuzzy takes no value"),
            (["search", "--limit"], 2, "option --limit needs a value"),
            (["render", "--scale", "2", "--level", "3", "-o", "x.png"], 2, "exclude each other"),
            (["number", "Haydnstraße", "five"], 2, "bad house number: 'five'"),
            (["features"], 2, "missing --rect"),
            (["nearest", "--distance", "-1", OAKLAND], 2, "--distance out of range: '-1' (0 to "),
            (["info", "--data", missing], 1, "no data set at " + missing),
            (["search", "Nowhere Street Xyz"], 1, "no result for 'Nowhere Street Xyz'"),
            (["number", "Haydnstraße", "999"], 1, "no house number 999 on 'Haydnstraße'"),
            (["cross", "Haydnstraße", "Wood Street"], 1,
             "no crossing of 'Haydnstraße' and 'Wood Street'"),
            (["ranges", "Wood Street"], 1, "no house numbers on 'Wood Street'"),
            (["areas", "4294967200"], 1, "no area with code 4294967200"),
            (["search", "--list", "lakes"], 2, "unknown search type 'lakes'"),
            (["render", "--level", "40", "-o", os.path.join(WORK, "l.png")], 2,
             "--level out of range: '40'"),
            (["info", "--data", os.path.abspath(__file__)], 1,
             os.path.abspath(__file__) + ": truncated or not a map file"),
            (["areas", "Atlantis"], 1, "no area named 'Atlantis'"),
            (["render", "--area", "Atlantis", "-o", os.path.join(WORK, "a.png")], 1,
             "no area named 'Atlantis'"),
            (["render", "-o", os.path.join(missing, "x.png")], 1, "cannot write"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                got, out, err = run(*args)
                self.assertEqual(got, status, err)
                self.assertEqual(out, "")
                self.assertIn(message, err)
                self.assertEqual(len(err.splitlines()), 1, err)

    def test_sample_variable_naming_nothing(self):
        got, _, err = run("info", env={"QXMAP_SAMPLE": os.path.join(WORK, "nothing")})
        self.assertEqual(got, 1)
        self.assertIn("QXMAP_SAMPLE names no data set", err)

    def test_data_folder_without_config(self):
        folder = os.path.join(WORK, "bare")
        os.makedirs(folder, exist_ok=True)
        got, _, err = run("info", "--data", folder)
        self.assertEqual(got, 1)
        self.assertIn("has no map.cfg", err)

    def test_help(self):
        got, out, _ = run("--help")
        self.assertEqual(got, 0)
        for command in ("render", "search", "cross", "number", "ranges", "areas", "features",
                        "nearest", "info"):
            self.assertIn(command, out)
            got, sub, _ = run(command, "--help")
            self.assertEqual(got, 0)
            self.assertIn("usage: qxmap " + command, sub)


class Render(unittest.TestCase):
    """render writes a PNG of the requested size with the map's colours in it, and never
    leaves a half-written file behind."""

    def render(self, name, *args):
        path = os.path.join(WORK, name)
        status, out, err = run("render", *args, "-o", path)
        self.assertEqual(status, 0, err)
        return path, decode_png(path)

    def test_sizes_and_depths(self):
        for size, bpp in (("320x200", "16"), ("257x131", "32")):
            with self.subTest(size=size, bpp=bpp):
                path, (w, h, colours) = self.render(f"map-{size}-{bpp}.png", "--center", OAKLAND,
                                                    "--size", size, "--bpp", bpp)
                self.assertEqual(f"{w}x{h}", size)
                # Streets, buildings, background and labels: more than a blank picture.
                self.assertGreater(len(colours), 8)

    def test_style_colours(self):
        # The open sea shows the style's background alone; streets are white by day.
        sea = ["--center", "-20,-30", "--scale", "1000", "--no-attribution", "--size", "64x48",
               "--bpp", "32"]
        _, (_, _, day) = self.render("sea-day.png", *sea)
        _, (_, _, night) = self.render("sea-night.png", *sea, "--style", "night")
        self.assertEqual(day, {(0xF2, 0xEF, 0xE9)})
        self.assertEqual(night, {(0x1F, 0x24, 0x30)})
        _, (_, _, streets) = self.render("streets.png", "--center", OAKLAND, "--bpp", "32",
                                         "--size", "200x120")
        self.assertIn((0xFF, 0xFF, 0xFF), streets)
        # 16 bits keep the nearest of 32, 64 and 32 levels of red, green and blue, widened
        # again to the nearest 8-bit value in the PNG: #f2efe9 stays beige, not pink.
        _, (_, _, day16) = self.render("sea-day16.png", *sea[:-2])
        self.assertEqual(day16, {(239, 239, 230)})

    def test_any_configured_style(self):
        folder = os.path.join(WORK, "dusk")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(VILLAGE, folder)
        _, out, _ = run("info")
        config = [r[1] for r in lines_of(out) if r[0] == "config"][0]
        with open(config, encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(folder, "map.cfg"), "w", encoding="utf-8") as f:
            f.write(text + "\n[image.dusk]\nbase = night\nbackground = #204060\n")
        path = os.path.join(WORK, "dusk.png")
        status, _, err = run("render", "--data", folder, "--style", "dusk", "--center", "-20,-30",
                             "--size", "16x16", "--bpp", "32", "--no-attribution", "-o", path)
        self.assertEqual(status, 0, err)
        self.assertEqual(decode_png(path)[2], {(0x20, 0x40, 0x60)})
        status, _, err = run("render", "--data", folder, "--style", "dawn", "-o", path)
        self.assertEqual(status, 2, err)
        self.assertIn("bad --style 'dawn' (" + os.path.join(folder, "map.cfg") +
                      " defines day, night, dusk)", err)

    def test_credit_and_scale_bar(self):
        # Over the open sea: whatever is not the background is the credit or the bar.
        sea = ["--center", "-20,-30", "--scale", "10", "--size", "400x60", "--bpp", "32"]
        background = (0xF2, 0xEF, 0xE9)

        def marked(name, *args):
            path, _ = self.render(name, *sea, *args)
            _, _, rows = decode_pixels(path)
            left = any(p != background for row in rows for p in row[:110])
            right = any(p != background for row in rows for p in row[200:])
            return left, right

        self.assertEqual(marked("credit.png"), (False, True))
        self.assertEqual(marked("bare.png", "--no-attribution"), (False, False))
        self.assertEqual(marked("bar.png", "--scale-bar", "--no-attribution"), (True, False))

    def test_every_day_category_has_a_night_look(self):
        _, out, _ = run("info")
        config = [r[1] for r in lines_of(out) if r[0] == "config"][0]
        sections, current = {}, None
        with open(config, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.startswith("["):
                    current = sections.setdefault(line[1:line.index("]")], {})
                elif current is not None and "=" in line and line[0] not in ";#":
                    key, value = (part.strip() for part in line.split("=", 1))
                    current[key] = value
        style_keys = {"base", "background", "sky", "font", "ada_fill_alpha", "ada_width"}
        day, night = sections["image.day"], sections["image.night"]
        self.assertEqual(sorted(k for k in day if k not in style_keys and k not in night), [])

        def lightness(colour):
            return sum(int(colour[i:i + 2], 16) for i in (1, 3, 5))

        for key, value in night.items():
            props = dict(p.strip().split(" ", 1) for p in value.split(",") if " " in p.strip())
            if "text" in props:
                with self.subTest(category=key):
                    halo = props.get("halo", "#ffffff")
                    self.assertGreater(lightness(props["text"]), lightness(halo))

    def test_route_is_drawn_over_the_map(self):
        args = ["--center", OAKLAND, "--bpp", "32", "--size", "200x120"]
        _, (_, _, plain) = self.render("plain.png", *args)
        _, (_, _, route) = self.render("route-colour.png", *args, "--route",
                                       "-122.3050,37.8080;-122.3000,37.8100")
        self.assertNotIn((0x10, 0x40, 0xD0), plain)
        self.assertIn((0x10, 0x40, 0xD0), route)

    def test_views(self):
        for name, args in (("fit.png", ["--fit"]), ("area.png", ["--area", "Germany"]),
                           ("level.png", ["--center", OAKLAND, "--level", "0"]),
                           ("rotated.png", ["--center", OAKLAND, "--rotate", "30", "--3d"]),
                           ("route.png", ["--center", OAKLAND, "--route",
                                          "-122.2950,37.8040;-122.2900,37.8060"])):
            with self.subTest(view=name):
                _, (w, h, colours) = self.render(name, *args, "--size", "160x100")
                self.assertEqual((w, h), (160, 100))
                self.assertGreater(len(colours), 2)

    def test_bbox_shows_the_box(self):
        path = os.path.join(WORK, "bbox.png")
        status, out, err = run("render", "--bbox", VILLAGE_RECT, "--size", "300x200", "--json",
                               "-o", path)
        self.assertEqual(status, 0, err)
        west, south, east, north = json.loads(out)["bounds"]
        lon1, lat1, lon2, lat2 = (float(v) for v in VILLAGE_RECT.split(","))
        # The whole box is in view, and it fills the view one way.
        self.assertTrue(west <= lon1 and east >= lon2 and south <= lat1 and north >= lat2)
        self.assertGreater(max((lon2 - lon1) / (east - west), (lat2 - lat1) / (north - south)),
                           0.95, (west, south, east, north))
        status, _, err = run("render", "--bbox", "10,48,10,49", "-o", path)
        self.assertEqual(status, 2, err)
        self.assertIn("empty box for --bbox", err)

    def test_json_describes_the_view(self):
        path = os.path.join(WORK, "json.png")
        status, out, err = run("render", "--center", OAKLAND, "--scale", "3", "--json", "-o", path)
        self.assertEqual(status, 0, err)
        document = json.loads(out)
        self.assertEqual(document["output"], path)
        self.assertAlmostEqual(document["scale"], 3.0, places=3)
        lon, lat = (float(v) for v in OAKLAND.split(","))
        self.assertAlmostEqual(document["center"][0], lon, places=6)
        self.assertAlmostEqual(document["center"][1], lat, places=6)
        west, south, east, north = document["bounds"]
        self.assertTrue(west < lon < east and south < lat < north)
        # 800 pixels at 3 m per pixel, about 2.4 km across.
        self.assertAlmostEqual((east - west) * 111320 * 0.79, 2400, delta=200)

    def test_only_a_picture_is_replaced(self):
        # A PNG is drawn again; any other file, or a folder, stays as it was.
        picture = os.path.join(WORK, "again.png")
        self.render("again.png", "--center", OAKLAND, "--size", "32x32")
        self.render("again.png", "--center", OAKLAND, "--size", "48x32")
        self.assertEqual(decode_png(picture)[:2], (48, 32))
        for name, content in (("notes.png", b"my notes\n"), ("empty.png", b"")):
            with self.subTest(name=name):
                path = os.path.join(WORK, name)
                with open(path, "wb") as f:
                    f.write(content)
                status, out, err = run("render", "--size", "32x32", "-o", path)
                self.assertEqual(status, 1, err)
                self.assertIn(path + " exists and is not a PNG file", err)
                self.assertEqual(len(err.splitlines()), 1, err)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), content)
        status, _, err = run("render", "--size", "32x32", "-o", WORK)
        self.assertEqual(status, 1, err)
        self.assertIn("it is a folder", err)

    def test_no_temporary_left(self):
        self.render("clean.png", "--center", OAKLAND, "--size", "64x64")
        leftovers = [f for f in os.listdir(WORK) if ".tmp-" in f]
        self.assertEqual(leftovers, [])


if __name__ == "__main__":
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    unittest.main(argv=[sys.argv[0], "-v"])
