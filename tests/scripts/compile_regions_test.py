#!/usr/bin/env python3
"""scripts/compile-regions as a user runs it: a generated city cut into regions and
compiled into one data set that qxmap opens whole, and the refusals that keep what a user
has.

Environment: COMPILE_REGIONS (the script), MAPC, CITYGEN, QXMAP (the programs) and
WORK (a scratch folder)."""

import os
import shutil
import subprocess
import unittest

SCRIPT = os.environ["COMPILE_REGIONS"]
MAPC = os.environ["MAPC"]
CITYGEN = os.environ["CITYGEN"]
QXMAP = os.environ["QXMAP"]
WORK = os.environ["WORK"]


def run(*args):
    done = subprocess.run(list(args), capture_output=True, text=True, timeout=300)
    return done.returncode, done.stdout, done.stderr


def street_names(data):
    status, out, err = run(QXMAP, "search", "--list", "street", "--limit", "100000",
                           "--data", data)
    assert status == 0, err
    return {line.split("\t")[0] for line in out.splitlines() if line}


def info(data):
    status, out, err = run(QXMAP, "info", "--data", data)
    assert status == 0, err
    return [line.split("\t") for line in out.splitlines() if line]


class CompileRegionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        cls.city = os.path.join(WORK, "city.osm.pbf")
        status, _, err = run(CITYGEN, "--streets", "300", "--seed", "7", "-o", cls.city)
        assert status == 0, err
        # The same city compiled whole into one map file, which qxmap reads with the
        # sample data set's configuration.
        cls.whole = os.path.join(WORK, "city.qxm")
        status, _, err = run(MAPC, "--no-progress", "-o", cls.whole, cls.city)
        assert status == 0, err
        cls.regions = os.path.join(WORK, "regions")
        cls.result = run(SCRIPT, "--regions", "6", "--jobs", "3", "--mapc", MAPC,
                         "-o", cls.regions, cls.city)

    def test_regions_make_one_data_set_with_everything_of_the_whole(self):
        status, _, err = self.result
        self.assertEqual(status, 0, err)
        files = sorted(f for f in os.listdir(self.regions) if f.endswith(".qxm"))
        self.assertEqual(len(files), 6)
        with open(os.path.join(self.regions, "map.cfg")) as cfg:
            self.assertIn("maps = " + ", ".join(files) + "\n", cfg.read())
        rows = info(self.regions)
        self.assertEqual(sorted(os.path.basename(r[1]) for r in rows if r[0] == "file"), files)
        count = {r[0]: int(r[1]) for r in rows if r[0] in ("features", "areas")}
        whole = {r[0]: int(r[1]) for r in info(self.whole) if r[0] in ("features", "areas")}
        # A way across an edge is kept whole in each region it touches: nothing is lost.
        self.assertGreaterEqual(count["features"], whole["features"])
        self.assertEqual(street_names(self.regions), street_names(self.whole))
        self.assertFalse([f for f in os.listdir(WORK) if ".tmp-" in f])

    def test_refusals_keep_what_the_user_has(self):
        existing = os.path.join(WORK, "existing")
        os.makedirs(existing, exist_ok=True)
        marker = os.path.join(existing, "mine.txt")
        with open(marker, "w") as f:
            f.write("keep")
        cases = [
            # (arguments, status, words of the message)
            (["-o", existing, self.city], 1, "exists"),
            (["--regions", "0", "-o", os.path.join(WORK, "a"), self.city], 2, "1 to 1024"),
            (["--regions", "x", "-o", os.path.join(WORK, "a"), self.city], 2, "1 to 1024"),
            (["-o", os.path.join(WORK, "a"), os.path.join(WORK, "none.osm.pbf")], 1,
             "no such file"),
            # A region that fails to compile leaves no data set and no work folder.
            (["--mapc", "/bin/false", "-o", os.path.join(WORK, "b"), self.city], 1,
             "did not compile"),
        ]
        for args, want_status, words in cases:
            status, _, err = run(SCRIPT, *args)
            self.assertEqual(status, want_status, (args, err))
            self.assertIn(words, err, args)
        with open(marker) as f:
            self.assertEqual(f.read(), "keep")
        self.assertFalse(os.path.exists(os.path.join(WORK, "b")))
        self.assertFalse([f for f in os.listdir(WORK) if ".tmp-" in f])


if __name__ == "__main__":
    unittest.main()
