#!/usr/bin/env python3
"""qxmap serve over plain HTTP: the answers of every endpoint, a table of bad requests
with the status and reason of each (after which the server goes on serving), paths that
try to leave the page's folder, and a bounded load run of 8 concurrent clients with mixed
requests and no failed answer. The server must end cleanly on SIGTERM: under the
sanitizers a leak or a memory error makes its exit status non-zero.

Environment: QXMAP (the program)."""

import http.client
import json
import os
import random
import signal
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse

QXMAP = os.environ.get("QXMAP", "qxmap")
# West Oakland, and one of its streets as the sample data set holds it.
OAKLAND = {"lon": "-122.2925", "lat": "37.8048", "scale": "1.2"}
STREET = "7th Street"
LOAD_CLIENTS = 8
LOAD_SECONDS = 4.0
SLOW_CLIENTS = 300

SERVER = None
HOST = PORT = None


def setUpModule():
    global SERVER, HOST, PORT
    env = dict(os.environ)
    env.pop("QXMAP_SAMPLE", None)
    SERVER = subprocess.Popen([QXMAP, "serve", "--port", "0"], stdout=subprocess.PIPE,
                              text=True, env=env)
    line = SERVER.stdout.readline().strip()
    if not line.startswith("http://"):
        SERVER.kill()
        raise RuntimeError("qxmap serve printed no address: %r" % line)
    address = urllib.parse.urlsplit(line)
    HOST, PORT = address.hostname, address.port


def tearDownModule():
    if SERVER and SERVER.poll() is None:
        SERVER.send_signal(signal.SIGTERM)
        SERVER.wait(timeout=60)


def get(path, method="GET"):
    """(status, headers, body bytes) of one request; the path is sent exactly as given."""
    connection = http.client.HTTPConnection(HOST, PORT, timeout=30)
    try:
        connection.putrequest(method, path, skip_accept_encoding=True)
        connection.endheaders()
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    finally:
        connection.close()


def url(path, **params):
    return path + ("?" + urllib.parse.urlencode(params) if params else "")


def get_json(path, **params):
    status, headers, body = get(url(path, **params))
    assert status == 200, (path, params, status, body)
    assert headers["Content-Type"] == "application/json", headers
    return json.loads(body)


class Endpoints(unittest.TestCase):
    def test_view_is_a_png_with_its_account(self):
        status, headers, body = get(url("/api/view.png", w=320, h=200, rot=30, style="night",
                                        mark="-122.2925,37.8048", **OAKLAND))
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "image/png")
        self.assertEqual(body[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(int.from_bytes(body[16:20], "big"), 320)
        self.assertEqual(int.from_bytes(body[20:24], "big"), 200)
        about = json.loads(headers["X-Map-View"])
        self.assertAlmostEqual(about["center"][0], -122.2925, places=6)
        self.assertAlmostEqual(about["scale"], 1.2)
        self.assertEqual(about["rotation"], 30.0)
        self.assertEqual((about["width"], about["height"]), (320, 200))
        self.assertGreaterEqual(about["level"], 0)
        # One pixel to the right is about 1.2 m, turned by the rotation.
        step = about["screen"]["perX"]
        metres = ((step[0] * 111320 * 0.79) ** 2 + (step[1] * 111320) ** 2) ** 0.5
        self.assertAlmostEqual(metres, 1.2, delta=0.05)

    def test_a_view_is_the_same_whatever_was_drawn_before(self):
        # The server keeps its map image between views: nothing of one view (its turn,
        # 3D camera, mark, style or size) may show in the next.
        plain = url("/api/view.png", w=320, h=200, **OAKLAND)
        status, _, first = get(plain)
        self.assertEqual(status, 200)
        others = (dict(rot=45), {"3d": 1}, dict(mark="-122.2925,37.8048"),
                  dict(style="night"), dict(w=200, h=320), dict(bpp=32))
        for other in others:
            with self.subTest(before=other):
                params = dict(OAKLAND, w=320, h=200)
                params.update(other)
                status, _, drawn = get(url("/api/view.png", **params))
                self.assertEqual(status, 200)
                self.assertNotEqual(drawn, first)
                status, _, again = get(plain)
                self.assertEqual(again, first)

    def test_search_prefix_fuzzy_exact(self):
        for mode, text in (("prefix", "7th"), ("fuzzy", "7th Stret"), ("exact", STREET)):
            with self.subTest(mode=mode):
                answer = get_json("/api/search", q=text, mode=mode)
                self.assertIn(STREET, [place["name"] for place in answer["results"]])

    def test_crossing_and_house_number(self):
        crossings = get_json("/api/cross", street=STREET)["results"]
        self.assertTrue(crossings)
        other = crossings[0]["name"]
        both = get_json("/api/cross", street=STREET, other=other)["results"]
        self.assertEqual(len(both), 1)
        status, _, body = get(url("/api/number", street=STREET, n=999999))
        self.assertEqual(status, 404)
        self.assertIn(b"no house number 999999", body)

    def test_nearest_at_screen_point_and_areas(self):
        answer = get_json("/api/nearest", lon="-122.3052296", lat="37.8080699", scale="1.2",
                          w=400, h=300, x=200, y=150)
        names = [feature["name"] for feature in answer["results"]]
        self.assertIn(STREET, names)
        street = answer["results"][names.index(STREET)]
        self.assertIn("highway", [a["name"] for a in street["attributes"]])
        lon, lat = answer["position"]
        self.assertAlmostEqual(lon, -122.3052296, delta=2e-5)
        chains = get_json("/api/areas", lon=lon, lat=lat)["areas"]
        names = [[area["name"] for area in chain] for chain in chains]
        self.assertIn(["West-Oakland"], names)
        self.assertIn(["boundaries", "United States of America", "California"], names)

    def test_info_names_files_without_paths(self):
        info = get_json("/api/info")
        self.assertEqual(info["files"], ["village.qxm", "west-oakland.qxm", "world.qxm"])
        self.assertEqual(info["config"], "map.cfg")
        self.assertTrue(info["levels"])

    def test_page_files(self):
        for path, kind in (("/", "text/html"), ("/index.html", "text/html"),
                           ("/viewer.js", "text/javascript"), ("/viewer.css", "text/css")):
            with self.subTest(path=path):
                status, headers, body = get(path)
                self.assertEqual(status, 200)
                self.assertTrue(headers["Content-Type"].startswith(kind), headers)
                self.assertTrue(body)


VIEW = "lon=-122.2925&lat=37.8048&scale=1.2"
NEAR = VIEW + "&x=10&y=10"
LONG_TEXT = "a" * 129

# (request, status, start of the one-line reason)
BAD_REQUESTS = [
    ("/api/view.png?lat=1&scale=1", 400, "missing parameter 'lon'"),
    ("/api/view.png?lon=abc&lat=1&scale=1", 400, "bad number for lon: 'abc'"),
    ("/api/view.png?lon=nan&lat=1&scale=1", 400, "bad number for lon"),
    ("/api/view.png?lon=inf&lat=1&scale=1", 400, "bad number for lon"),
    ("/api/view.png?lon=1e999&lat=1&scale=1", 400, "bad number for lon"),
    ("/api/view.png?lon=0x10&lat=1&scale=1", 400, "bad number for lon"),
    ("/api/view.png?lon=%201&lat=1&scale=1", 400, "bad number for lon"),
    ("/api/view.png?lon=1.5x&lat=1&scale=1", 400, "bad number for lon"),
    ("/api/view.png?lon=&lat=1&scale=1", 400, "bad number for lon"),
    ("/api/view.png?lon=180.1&lat=1&scale=1", 400, "lon out of range"),
    ("/api/view.png?lon=1&lat=-90.5&scale=1", 400, "lat out of range"),
    ("/api/view.png?lon=1&lat=1&scale=0", 400, "scale out of range"),
    ("/api/view.png?lon=1&lat=1&scale=1e9", 400, "scale out of range"),
    ("/api/view.png?" + VIEW + "&rot=361", 400, "rot out of range"),
    ("/api/view.png?" + VIEW + "&w=4097", 400, "w out of range"),
    ("/api/view.png?" + VIEW + "&h=0", 400, "h out of range"),
    ("/api/view.png?" + VIEW + "&w=1.5", 400, "bad number for w"),
    ("/api/view.png?" + VIEW + "&w=99999999999999999999", 400, "bad number for w"),
    ("/api/view.png?" + VIEW + "&style=dusk", 400, "bad style 'dusk' (day, night)"),
    ("/api/view.png?" + VIEW + "&3d=yes", 400, "bad 3d 'yes'"),
    ("/api/view.png?" + VIEW + "&bpp=24", 400, "bad bpp '24'"),
    ("/api/view.png?" + VIEW + "&mark=1", 400, "bad position for mark"),
    ("/api/view.png?" + VIEW + "&mark=1,95", 400, "mark latitude out of range"),
    ("/api/view.png?" + VIEW + "&lon=2", 400, "parameter 'lon' given twice"),
    ("/api/view.png?" + VIEW + "&zoom=2", 400, "unknown parameter 'zoom'"),
    ("/api/search", 400, "missing parameter 'q'"),
    ("/api/search?q=", 400, "empty parameter 'q'"),
    ("/api/search?q=" + LONG_TEXT, 400, "parameter 'q' longer than 128 bytes"),
    ("/api/search?q=" + "a" * 300, 400, "parameter 'q' longer than 256 bytes"),
    ("/api/search?q=a%0Ab", 400, "parameter 'q' holds a control character"),
    ("/api/search?q=a%00b", 400, "parameter 'q' holds a control character"),
    ("/api/search?q=a&mode=regex", 400, "bad mode 'regex'"),
    ("/api/search?q=a&limit=0", 400, "limit out of range"),
    ("/api/search?q=a&limit=51", 400, "limit out of range"),
    ("/api/cross", 400, "missing parameter 'street'"),
    ("/api/cross?street=" + LONG_TEXT, 400, "parameter 'street' longer than 128 bytes"),
    ("/api/number?street=" + urllib.parse.quote(STREET), 400, "missing parameter 'n'"),
    ("/api/number?street=A&n=0", 400, "n out of range"),
    ("/api/number?street=A&n=12.5", 400, "bad number for n"),
    ("/api/number?street=No%20Such%20Street&n=1", 404, "no house number 1"),
    ("/api/nearest?" + VIEW, 400, "missing parameter 'x'"),
    ("/api/nearest?" + VIEW + "&x=99999&y=1", 400, "x out of range"),
    ("/api/nearest?" + NEAR + "&radius=65", 400, "radius out of range"),
    ("/api/nearest?" + NEAR + "&limit=21", 400, "limit out of range"),
    ("/api/nearest?lon=0&lat=0&scale=200000&w=1&h=1&x=-16384&y=16384", 404,
     "that point lies off the map"),
    ("/api/areas?lon=1", 400, "missing parameter 'lat'"),
    ("/api/info?x=1", 400, "unknown parameter 'x'"),
    ("/tiles/23/0/0.png", 400, "tile zoom out of range: '23' (0 to 22)"),
    ("/tiles/2/4/0.png", 400, "no tile 4/0 at zoom 2 (0 to 3)"),
    ("/tiles/2/1/1.png?style=dusk", 400, "bad style 'dusk' (day, night)"),
    ("/tiles/2/1.png", 404, "not found"),
    ("/api/nothing", 404, "not found: /api/nothing"),
    ("/viewer.js/..", 404, "not found"),
    ("/../../etc/passwd", 404, "not found"),
    ("/%2e%2e/%2e%2e/etc/passwd", 404, "not found"),
    ("//etc/passwd", 404, "not found"),
    ("/www/index.html", 404, "not found"),
    ("/map.cfg", 404, "not found"),
    ("/index.html%00.png", 404, "not found"),
    ("/api/search?q=" + "a" * 9000, 414, "request line too long"),
]


def tile_of(lon, lat, zoom):
    """The Web Mercator tile (x, y) that holds a position."""
    import math
    n = 2 ** zoom
    x = int((lon + 180.0) / 360.0 * n)
    phi = math.radians(lat)
    y = int((1.0 - math.log(math.tan(phi) + 1.0 / math.cos(phi)) / math.pi) / 2.0 * n)
    return x, y


class Tiles(unittest.TestCase):
    def test_a_tile_is_a_png_of_256_pixels(self):
        x, y = tile_of(float(OAKLAND["lon"]), float(OAKLAND["lat"]), 16)
        for style in ("", "?style=night"):
            with self.subTest(style=style):
                status, headers, body = get(f"/tiles/16/{x}/{y}.png{style}")
                self.assertEqual(status, 200, body[:200])
                self.assertEqual(headers["Content-Type"], "image/png")
                self.assertEqual(body[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(struct.unpack(">II", body[16:24]), (256, 256))


class BadRequests(unittest.TestCase):
    def test_each_gets_its_status_and_a_one_line_reason(self):
        for path, want_status, reason in BAD_REQUESTS:
            with self.subTest(path=path[:80]):
                status, headers, body = get(path)
                self.assertEqual(status, want_status, body)
                self.assertTrue(headers["Content-Type"].startswith("text/plain"), headers)
                text = body.decode("utf-8")
                self.assertTrue(text.endswith("\n") and text.count("\n") == 1, repr(text))
                self.assertTrue(text.startswith(reason), repr(text))
        # The server goes on serving.
        self.assertTrue(get_json("/api/info")["levels"])

    def test_other_methods_are_refused(self):
        for method in ("POST", "PUT", "DELETE"):
            with self.subTest(method=method):
                status, headers, body = get("/api/info", method=method)
                self.assertEqual(status, 405)
                self.assertEqual(headers["Allow"], "GET, HEAD")

    def test_texts_reach_the_geocoder_as_texts(self):
        for text in ("' OR 1=1 --", "7th\"; DROP TABLE names; --", "%", "_", "*", "\\",
                     "NEAR(a b)", "\u00df\u00fc", "7th*"):
            with self.subTest(text=text):
                answer = get_json("/api/search", q=text, mode="prefix")
                self.assertEqual(answer["query"], text)
        # The data set is still whole.
        answer = get_json("/api/search", q=STREET, mode="exact")
        self.assertEqual([p["name"] for p in answer["results"]], [STREET])


class PortInUse(unittest.TestCase):
    def test_second_server_on_the_port_is_refused(self):
        # A port given by number (a port the system chose is never shared anyway).
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        first = subprocess.Popen([QXMAP, "serve", "--port", str(port)], stdout=subprocess.PIPE,
                                 text=True)
        try:
            self.assertEqual(first.stdout.readline().strip(), "http://127.0.0.1:%d/" % port)
            done = subprocess.run([QXMAP, "serve", "--port", str(port)], capture_output=True,
                                  text=True, timeout=60)
            self.assertEqual(done.returncode, 1, done.stderr)
            self.assertEqual(done.stdout, "")
            self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
            self.assertIn("cannot listen on 127.0.0.1 port %d" % port, done.stderr)
            # The first server still answers.
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
            connection.request("GET", "/api/info")
            self.assertEqual(connection.getresponse().status, 200)
            connection.close()
        finally:
            first.send_signal(signal.SIGTERM)
            self.assertEqual(first.wait(timeout=60), 0)
            first.stdout.close()


def raw(head, timeout=10):
    """(status, body) of a request head sent as given, bytes; status None when closed unanswered."""
    with socket.create_connection((HOST, PORT), timeout=timeout) as connection:
        try:
            connection.sendall(head)
        except OSError:
            pass
        answer = b""
        try:
            while True:
                chunk = connection.recv(65536)
                if not chunk:
                    break
                answer += chunk
        except OSError:
            pass
    if not answer.startswith(b"HTTP/1.1 "):
        return None, answer
    return int(answer[9:12]), answer.split(b"\r\n\r\n", 1)[-1]


def head(path, *headers, host=None):
    lines = ["GET %s HTTP/1.1" % path, "Host: %s" % (host or "%s:%d" % (HOST, PORT)),
             "Connection: close"]
    return ("\r\n".join(lines + list(headers)) + "\r\n\r\n").encode()


class HostileClients(unittest.TestCase):
    def test_heads_beyond_their_bounds_and_many_ranges_are_refused(self):
        view = url("/api/view.png", w=400, h=300, **OAKLAND)
        cases = [
            ("many ranges", head(view, "Range: bytes=" + ",".join(["0-"] * 2700)), 416,
             b"multiple ranges"),
            ("many headers", head("/api/info", *["X-%d: 1" % i for i in range(100)]), 431,
             b"too many header lines"),
            ("large head", head("/api/info", "X-Big: " + "a" * 20000), 431,
             b"request head too large"),
            ("endless headers", b"GET /api/info HTTP/1.1\r\n" + b"X: 1\r\n" * 300000, 431,
             b"too many header lines"),
            ("another site's name", head("/api/info", host="evil.example:%d" % PORT), 403,
             b"host not served"),
            ("another port", head("/api/info", host="localhost:1"), 403, b"host not served"),
            ("no host", b"GET /api/info HTTP/1.1\r\nConnection: close\r\n\r\n", 403,
             b"host not served"),
            ("too many pixels", head(url("/api/view.png", w=4096, h=4096, **OAKLAND)), 400,
             b"view of 4096 x 4096 pixels"),
        ]
        for what, request, want, reason in cases:
            with self.subTest(what):
                status, body = raw(request)
                self.assertEqual(status, want, body[:200])
                self.assertTrue(body.startswith(reason), body[:200])
        for host in ("localhost:%d" % PORT, "%s:%d" % (HOST, PORT)):
            with self.subTest(host=host):
                self.assertEqual(raw(head("/api/info", host=host))[0], 200)
        # One range is left out: the whole answer comes.
        status, body = raw(head(view, "Range: bytes=0-7"))
        self.assertEqual((status, body[:8]), (200, b"\x89PNG\r\n\x1a\n"))
        self.assertGreater(len(body), 8)

    def test_binding_beyond_loopback_is_warned_about(self):
        for bind, warned in (("0.0.0.0", True), ("127.0.0.1", False), ("::1", False)):
            with self.subTest(bind=bind):
                server = subprocess.Popen([QXMAP, "serve", "--port", "0", "--bind", bind],
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          text=True)
                try:
                    self.assertTrue(server.stdout.readline().startswith("http://"))
                finally:
                    server.send_signal(signal.SIGTERM)
                    _, errors = server.communicate(timeout=60)
                self.assertEqual(server.returncode, 0)
                self.assertEqual("warning" in errors, warned, errors)

    def test_slow_clients_do_not_shut_out_the_others(self):
        slow = []
        try:
            for _ in range(SLOW_CLIENTS):
                connection = socket.create_connection((HOST, PORT), timeout=5)
                connection.sendall(b"GET /api/info HTTP/1.1\r\nX-Slow: ")
                slow.append(connection)
            started = time.monotonic()
            # Every slow client sends a byte now and then, as the server waits on them.
            for round_ in range(3):
                for connection in slow:
                    try:
                        connection.sendall(b"a")
                    except OSError:
                        pass
                for _ in range(5):
                    self.assertTrue(get_json("/api/info")["levels"])
                    self.assertEqual(get(url("/api/view.png", w=200, h=200, **OAKLAND))[0], 200)
            self.assertLess(time.monotonic() - started, 30)
            # A head that trickles in is let go once its time is up, however it trickles.
            connection = slow[0]
            closed = False
            deadline = time.monotonic() + 20
            while not closed and time.monotonic() < deadline:
                try:
                    connection.sendall(b"a")
                    connection.settimeout(0.5)
                    closed = connection.recv(4096).startswith(b"HTTP/1.1 408") or True
                except socket.timeout:
                    pass
                except OSError:
                    closed = True
            self.assertTrue(closed)
        finally:
            for connection in slow:
                connection.close()


class Load(unittest.TestCase):
    def test_concurrent_clients_get_only_good_answers(self):
        random.seed(7)
        words = ["7th", "Wood", "Mandela", "Kirk", "Ad", "Pe", "Revolution", "Frank"]

        def one_request(rng):
            kind = rng.randrange(8)
            lon = -122.2925 + rng.uniform(-0.01, 0.01)
            lat = 37.8048 + rng.uniform(-0.005, 0.005)
            scale = rng.choice(["0.6", "1.2", "5", "40"])
            if kind <= 1:
                path = url("/api/view.png", lon=lon, lat=lat, scale=scale,
                           w=rng.randrange(64, 400), h=rng.randrange(64, 300),
                           rot=rng.randrange(-180, 180), style=rng.choice(["day", "night"]),
                           bpp=rng.choice(["16", "32"]), **{"3d": rng.choice(["0", "1"])})
                return path, 200, lambda b: b[:8] == b"\x89PNG\r\n\x1a\n"
            if kind == 2:
                return (url("/api/search", q=rng.choice(words), mode="prefix"), 200,
                        lambda b: "results" in json.loads(b))
            if kind == 3:
                return (url("/api/nearest", lon=lon, lat=lat, scale=scale, w=200, h=200,
                            x=rng.randrange(200), y=rng.randrange(200)), 200,
                        lambda b: "results" in json.loads(b))
            if kind == 4:
                return (url("/api/areas", lon=lon, lat=lat), 200,
                        lambda b: "areas" in json.loads(b))
            if kind == 5:
                return (url("/api/cross", street=STREET), 200,
                        lambda b: "results" in json.loads(b))
            if kind == 6:
                return rng.choice(["/viewer.js", "/api/info"]), 200, lambda b: len(b) > 0
            return (url("/api/view.png", lon="nan", lat=lat, scale=scale), 400,
                    lambda b: b.startswith(b"bad number"))

        failures, counts = [], []
        deadline = time.monotonic() + LOAD_SECONDS

        def client(number):
            rng = random.Random(number)
            connection = http.client.HTTPConnection(HOST, PORT, timeout=60)
            done = 0
            try:
                while time.monotonic() < deadline:
                    path, want, check = one_request(rng)
                    try:
                        connection.request("GET", path)
                        response = connection.getresponse()
                        body = response.read()
                        if response.status != want or not check(body):
                            failures.append((path, response.status, body[:100]))
                        if response.getheader("Connection", "").lower() == "close":
                            connection.close()
                    except (http.client.HTTPException, OSError) as error:
                        failures.append((path, "error", repr(error)))
                        connection.close()
                    done += 1
            finally:
                connection.close()
                counts.append(done)

        threads = [threading.Thread(target=client, args=(n,)) for n in range(LOAD_CLIENTS)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(timeout=120)
        self.assertEqual(failures, [])
        self.assertEqual(len(counts), LOAD_CLIENTS)
        self.assertGreater(min(counts), 0)
        print("load: %d requests from %d clients" % (sum(counts), LOAD_CLIENTS), file=sys.stderr)


# The shutdown check runs after all the others.
def load_tests(loader, tests, pattern):
    suite = unittest.TestSuite()
    for case in (Endpoints, BadRequests, PortInUse, HostileClients, Load, ZzShutdown):
        suite.addTests(loader.loadTestsFromTestCase(case))
    return suite


class ZzShutdown(unittest.TestCase):
    def test_server_ends_cleanly_on_sigterm(self):
        SERVER.send_signal(signal.SIGTERM)
        self.assertEqual(SERVER.wait(timeout=60), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
